// The native decoder: libpng reading from memory.
#include "mousecfg/core/png_picture.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace tarn {

namespace {
struct Source {
  const unsigned char* data;
  std::size_t size;
  std::size_t offset;
};

// Called by libpng whenever it wants more input. The offset never passes size, so the subtraction
// cannot wrap, whereas adding length to the offset could. A request past the end leaves through
// png_error before anything is copied.
void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (length > source->size - source->offset) png_error(png, "End of memory");
  std::memcpy(out, source->data + source->offset, length);
  source->offset += length;
}

// libpng requires that an error handler does not return; the jump lands at the setjmp in
// decodeInto, which then returns false.
void onError(png_structp png, png_const_charp) {
  longjmp(png_jmpbuf(png), 1);
}
void onWarning(png_structp, png_const_charp) {}

// Everything that must survive a longjmp lives outside the function that calls setjmp.
struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Runs on every way out of decodePng, also when the info structure could not be created, hence
  // the null choice.
  ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

bool decodeInto(Reader& reader, Source& source, DecodedPicture& picture, std::vector<png_bytep>& rows) {
  png_structp png = reader.png;
  png_infop info = reader.info;
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &source, readFromMemory);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  int colourType = png_get_color_type(png, info);
  int depth = png_get_bit_depth(png, info);
  const bool palette = colourType == PNG_COLOR_TYPE_PALETTE;
  if (colourType & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
  // Palette images keep their indices at the stored depth, so 1, 2 and 4 bit pixels stay packed.
  if (!palette) {
    // Everything but palette images becomes 8-bit blue-green-red.
    if (depth == 16) png_set_strip_16(png);
    if (!(colourType & PNG_COLOR_MASK_COLOR)) {
      png_set_expand_gray_1_2_4_to_8(png);
      png_set_gray_to_rgb(png);
    }
    png_set_bgr(png);
  }
  // Asked for before png_read_update_info, which fixes the transformations; png_read_image then
  // merges the passes of an interlaced picture.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Read after the update, so it describes the converted rows: 3 channels of 8 bits give 24, a
  // 4-bit palette image gives 4.
  const int bitCount = png_get_channels(png, info) * png_get_bit_depth(png, info);
  // Refuses a large claimed size before any pixel memory is allocated. The 4 extra bytes cover row
  // padding: 121 pixels of 8 bits count as 125 bytes against a stride of 124.
  if (width == 0 || height == 0 || width > 65535 || height > 65535 ||
      (std::uint64_t(width) * bitCount / 8 + 4) * height > kMaxPictureBytes)
    return false;
  picture = makePicture(int(width), int(height), bitCount, palette ? 1 << depth : 0);
  if (palette) {
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) == 0) count = 0;
    for (int i = 0; i < count && i < picture.colourCount; ++i)
      setColour(picture, i, colours[i].red, colours[i].green, colours[i].blue);
  }
  rows.resize(height);
  // libpng delivers the top line first; these pointers send each line to its place in the
  // bottom-up bitmap, so no second copy is needed.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = rowOfImageLine(picture, int(y));
  png_read_image(png, rows.data());
  return true;
}
}  // namespace

std::optional<DecodedPicture> decodePng(const unsigned char* data, std::size_t size) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return std::nullopt;
  Reader reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (!reader.png) return std::nullopt;
  reader.info = png_create_info_struct(reader.png);
  if (!reader.info) return std::nullopt;
  // Must outlive the decoding, since libpng holds only a pointer to it.
  Source source{data, size, 0};
  DecodedPicture picture;
  std::vector<png_bytep> rows;
  if (!decodeInto(reader, source, picture, rows)) return std::nullopt;
  return picture;
}

}  // namespace tarn
