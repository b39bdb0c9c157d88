#pragma once

// PNG images read by the Windows Imaging Component from memory: the first frame, its size,
// its palette, and its pixels as stored or converted. Shared by the programs' own decoders,
// which turn the pixels into their image types.
//
// COM is initialised for the calling thread (apartment-threaded) for the reader's lifetime
// when the caller has not done so. One thread; not copyable.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace win32 {

class WicPng {
 public:
  WicPng();
  ~WicPng();
  WicPng(const WicPng&) = delete;
  WicPng& operator=(const WicPng&) = delete;

  // Opens the first frame of the PNG file image `data`, which must stay alive and unchanged
  // while the reader is used. False when WIC is missing or cannot read the data as a PNG
  // (images of 2 GB and more are refused).
  bool open(const unsigned char* data, std::size_t size);

  // The frame's size in pixels (after a successful open).
  unsigned width() const { return width_; }
  unsigned height() const { return height_; }
  // 1, 2, 4 or 8 for a palette image, 0 for every other pixel format.
  int indexedDepth() const { return depth_; }
  // The palette of a palette image, each entry 0xAARRGGBB; false when WIC refuses.
  bool palette(std::vector<std::uint32_t>& colours) const;

  enum class Pixels {
    Stored,  // as stored (palette images: indices, `indexedDepth` bits each)
    Bgr24,   // blue, green, red; any alpha dropped
    Bgra32,  // blue, green, red, alpha (not premultiplied)
  };
  // Copies the rows top-down, `stride` bytes apart, into `buffer` of `size` bytes (at least
  // stride * height). False when WIC fails or the sizes do not fit.
  bool copyPixels(Pixels format, std::size_t stride, unsigned char* buffer, std::size_t size) const;

 private:
  struct Com;
  std::unique_ptr<Com> com_;
  unsigned width_ = 0, height_ = 0;
  int depth_ = 0;
};

}  // namespace win32
