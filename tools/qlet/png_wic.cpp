// PNG decoding on Windows: the Windows Imaging Component, reading from memory.
#include <windows.h>
#include <wincodec.h>

#include <cstring>

#include "capture/patterns/patterns_error.h"
#include "tools/qlet/image_file.h"

namespace {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T** out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

[[noreturn]] void bad() {
  throw patterns::Error(patterns::kBadPngFormat);
}

}  // namespace

void decodePng(const std::vector<std::uint8_t>& file, QBitmap& bitmap) {
  if (file.size() > 0x7FFFFFFF) bad();
  ComScope com;
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.out()))))
    bad();
  ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(file.data()), DWORD(file.size()))))
    bad();
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.get(), &GUID_ContainerFormatPng,
                                              WICDecodeMetadataCacheOnLoad, decoder.out())))
    bad();
  ComPtr<IWICBitmapFrameDecode> frame;
  UINT width = 0, height = 0;
  if (FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&width, &height))) bad();
  if (width == 0 || height == 0 || width > 0x1FFFFFFF ||
      std::size_t(width) * 3 * height > QBitmap::kMaxPixelBytes)
    throw patterns::Error(patterns::kBitmapTooLarge);
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.out())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                   nullptr, 0, WICBitmapPaletteTypeCustom)))
    bad();
  std::vector<BYTE> pixels(std::size_t(width) * 4 * height);
  if (FAILED(converter->CopyPixels(nullptr, width * 4, UINT(pixels.size()), pixels.data()))) bad();
  QBitmap out;
  out.create(3, int(width), int(height));
  composeOverWhite(pixels.data(), out);
  bitmap.moveFrom(out);
}
