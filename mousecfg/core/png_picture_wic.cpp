// The Windows decoder: the Windows Imaging Component, reading from memory.
#include "mousecfg/core/png_picture.h"

#include <windows.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <cstring>

namespace tarn {

namespace {
// Releases a COM interface at the end of its scope.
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

// COM for the current thread for the decoder's lifetime, if the caller has not set it up.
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

int indexedDepth(const WICPixelFormatGUID& format) {
  if (IsEqualGUID(format, GUID_WICPixelFormat1bppIndexed)) return 1;
  if (IsEqualGUID(format, GUID_WICPixelFormat2bppIndexed)) return 2;
  if (IsEqualGUID(format, GUID_WICPixelFormat4bppIndexed)) return 4;
  if (IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed)) return 8;
  return 0;
}
}  // namespace

std::optional<DecodedPicture> decodePng(const unsigned char* data, std::size_t size) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0 || size > 0x7FFFFFFF) return std::nullopt;
  ComScope com;
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.out()))))
    return std::nullopt;
  ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), DWORD(size))))
    return std::nullopt;
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.get(), &GUID_ContainerFormatPng,
                                              WICDecodeMetadataCacheOnLoad, decoder.out())))
    return std::nullopt;
  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.out()))) return std::nullopt;
  UINT width = 0, height = 0;
  WICPixelFormatGUID format;
  if (FAILED(frame->GetSize(&width, &height)) || FAILED(frame->GetPixelFormat(&format))) return std::nullopt;
  const int depth = indexedDepth(format);
  const int bitCount = depth ? depth : 24;
  if (width == 0 || height == 0 || width > 65535 || height > 65535 ||
      (std::uint64_t(width) * bitCount / 8 + 4) * height > kMaxPictureBytes)
    return std::nullopt;

  DecodedPicture picture = makePicture(int(width), int(height), bitCount, depth ? 1 << depth : 0);
  IWICBitmapSource* source = frame.get();
  ComPtr<IWICFormatConverter> converter;
  if (depth) {
    ComPtr<IWICPalette> palette;
    UINT count = 0;
    if (FAILED(factory->CreatePalette(palette.out())) || FAILED(frame->CopyPalette(palette.get())) ||
        FAILED(palette->GetColorCount(&count)))
      return std::nullopt;
    std::vector<WICColor> colours(count);
    if (count && FAILED(palette->GetColors(count, colours.data(), &count))) return std::nullopt;
    for (UINT i = 0; i < count && int(i) < picture.colourCount; ++i)
      setColour(picture, int(i), (colours[i] >> 16) & 0xFF, (colours[i] >> 8) & 0xFF, colours[i] & 0xFF);
  } else {
    if (FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone,
                                     nullptr, 0, WICBitmapPaletteTypeCustom)))
      return std::nullopt;
    source = converter.get();
  }
  // WIC delivers rows top-down; the bitmap stores them bottom-up.
  const UINT stride = UINT(picture.stride());
  std::vector<unsigned char> topDown(std::size_t(stride) * height);
  if (FAILED(source->CopyPixels(nullptr, stride, UINT(topDown.size()), topDown.data()))) return std::nullopt;
  for (UINT y = 0; y < height; ++y) {
    unsigned char* row = rowOfImageLine(picture, int(y));
    std::memcpy(row, topDown.data() + std::size_t(stride) * y, stride);
    // Bits past the image's width are padding, zero in both decoders.
    const std::size_t used = (std::size_t(bitCount) * width + 7) / 8;
    std::memset(row + used, 0, stride - used);
    if (const int spare = int(used * 8 - std::size_t(bitCount) * width); spare > 0)
      row[used - 1] &= static_cast<unsigned char>(0xFF << spare);
  }
  return picture;
}

}  // namespace tarn
