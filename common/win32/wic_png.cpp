/*
 * Decodes the first frame of an in-memory PNG through WIC. A successful open() keeps the whole
 * chain of COM objects, from factory to frame, in com_, and palette() and copyPixels() work from
 * that chain. A null com_ means nothing is open, and both then return false.
 */
#include "common/win32/wic_png.h"

#include <windows.h>
#include <wincodec.h>

#include "common/win32/com_apartment.h"

namespace win32 {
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
  // Call this only while the pointer is empty: the callee overwrites p_, and an interface already
  // held would never be released.
  T** out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// Only indexed formats count, so an 8-bit greyscale frame gives 0, not 8.
int depthOfFormat(const WICPixelFormatGUID& format) {
  if (IsEqualGUID(format, GUID_WICPixelFormat1bppIndexed)) return 1;
  if (IsEqualGUID(format, GUID_WICPixelFormat2bppIndexed)) return 2;
  if (IsEqualGUID(format, GUID_WICPixelFormat4bppIndexed)) return 4;
  if (IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed)) return 8;
  return 0;
}

}  // namespace

// Declared in release order's reverse: the interfaces go before COM does.
struct WicPng::Com {
  ComApartment apartment;
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
};

WicPng::WicPng() = default;
WicPng::~WicPng() = default;

bool WicPng::open(const unsigned char* data, std::size_t size) {
  // The previous image is dropped first, so a failed reopen leaves the reader closed with zero
  // sizes.
  com_.reset();
  width_ = height_ = 0;
  depth_ = 0;
  if (size > 0x7FFFFFFF) return false;
  auto com = std::make_unique<Com>();
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(com->factory.out()))))
    return false;
  // The stream reads the caller's bytes in place, which is why they must outlive the reader.
  if (FAILED(com->factory->CreateStream(com->stream.out())) ||
      FAILED(com->stream->InitializeFromMemory(const_cast<BYTE*>(data), DWORD(size))))
    return false;
  if (FAILED(com->factory->CreateDecoderFromStream(com->stream.get(), &GUID_ContainerFormatPng,
                                                   WICDecodeMetadataCacheOnLoad, com->decoder.out())))
    return false;
  UINT width = 0, height = 0;
  WICPixelFormatGUID format;
  if (FAILED(com->decoder->GetFrame(0, com->frame.out())) || FAILED(com->frame->GetSize(&width, &height)) ||
      FAILED(com->frame->GetPixelFormat(&format)))
    return false;
  width_ = width;
  height_ = height;
  depth_ = depthOfFormat(format);
  // Stored only after every step has succeeded; an earlier return destroys the partial chain
  // through the local pointer.
  com_ = std::move(com);
  return true;
}

bool WicPng::palette(std::vector<std::uint32_t>& colours) const {
  colours.clear();
  if (!com_) return false;
  ComPtr<IWICPalette> table;
  UINT count = 0;
  if (FAILED(com_->factory->CreatePalette(table.out())) || FAILED(com_->frame->CopyPalette(table.get())) ||
      FAILED(table->GetColorCount(&count)))
    return false;
  std::vector<WICColor> entries(count);
  // An empty palette skips the call and still counts as success.
  if (count && FAILED(table->GetColors(count, entries.data(), &count))) return false;
  colours.assign(entries.begin(), entries.begin() + count);
  return true;
}

bool WicPng::copyPixels(Pixels format, std::size_t stride, unsigned char* buffer, std::size_t size) const {
  // Dividing avoids overflow in stride * height. With stride 100 and height 10, a size of 999
  // gives 9 and is refused, while 1000 passes.
  if (!com_ || stride > 0x7FFFFFFF || size > 0x7FFFFFFF || size / (stride ? stride : 1) < height_)
    return false;
  IWICBitmapSource* source = com_->frame.get();
  // Declared outside the branch so that the converter outlives the CopyPixels call made through
  // source.
  ComPtr<IWICFormatConverter> converter;
  if (format != Pixels::Stored) {
    const WICPixelFormatGUID& target =
        format == Pixels::Bgr24 ? GUID_WICPixelFormat24bppBGR : GUID_WICPixelFormat32bppBGRA;
    if (FAILED(com_->factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(com_->frame.get(), target, WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)))
      return false;
    source = converter.get();
  }
  return SUCCEEDED(source->CopyPixels(nullptr, UINT(stride), UINT(size), buffer));
}

}  // namespace win32
