// Smoothed glyphs of the GDI font system against what GDI draws in antialiased quality: text
// drawn black on white is its glyphs' coverage placed at whole pixels, so a glyph's smoothed
// image is a fixed pattern per font, size and character.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "capture/patterns/font_system.h"
#include "common/win32/unique_handle.h"

namespace {

struct DrawnText {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row 0 on top
  std::uint32_t at(int x, int y) const {
    return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
};

// Draws each character of `text` at x = 4 + offset + 32 * i, y = 4 (apart, so no two glyphs
// meet), black on white, with `logFont` in antialiased quality into a 32-bit picture.
DrawnText drawSmoothed(const LogFont& logFont, const std::string& text, int offset) {
  DrawnText out;
  out.width = 8 + 32 * int(text.size());
  out.height = 64;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = out.width;
  info.bmiHeader.biHeight = -out.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  win32::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  win32::UniqueBitmap picture(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  LOGFONTA lf;
  static_assert(sizeof lf == sizeof logFont);
  std::memcpy(&lf, &logFont, sizeof lf);
  lf.lfQuality = ANTIALIASED_QUALITY;
  win32::UniqueFont font(CreateFontIndirectA(&lf));
  if (!dc || !picture || !bits || !font) return out;
  {
    win32::SelectedObject selectedPicture(dc.get(), picture.get());
    win32::SelectedObject selectedFont(dc.get(), font.get());
    RECT all{0, 0, out.width, out.height};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc.get(), RGB(0, 0, 0));
    SetBkMode(dc.get(), TRANSPARENT);
    for (std::size_t i = 0; i < text.size(); ++i)
      TextOutA(dc.get(), 4 + offset + 32 * int(i), 4, &text[i], 1);
    GdiFlush();
  }
  const auto* words = static_cast<const std::uint32_t*>(bits);
  out.pixels.assign(words, words + std::size_t(out.width) * std::size_t(out.height));
  for (auto& p : out.pixels) p &= 0xFFFFFF;
  return out;
}

// Smoothed or plain, the coverage is what GDI draws, at every position.
TEST(FontSmoothingGdi, DrawnTextIsTheCoverageOfItsGlyphsAtAnyPosition) {
  auto fonts = openFontSystem();
  const std::string text = "AgW&jx|.";
  for (const char* face : {"DejaVu Sans", "Liberation Serif", "Tahoma"})
    for (int height : {-11, -13, -17}) {
      LogFont lf;
      lf.setFace(face);
      lf.height = height;
      lf.weight = 400;
      fonts->selectFont(lf);
      std::vector<CoverageGlyph> glyphs;
      bool smoothed = false;
      for (char c : text) {
        glyphs.push_back(fonts->coverageGlyph(static_cast<unsigned char>(c)));
        ASSERT_EQ(glyphs.back().levels, 255);
        for (std::uint8_t level : glyphs.back().coverage) smoothed |= level != 0 && level != 255;
      }
      // Wine smooths DejaVu Sans at these sizes; Liberation Serif's own table asks for
      // plain glyphs there, and Tahoma follows the prefix's smoothing (off).
      if (std::string(face) == "DejaVu Sans") {
        EXPECT_TRUE(smoothed) << height;
      }
      for (int offset = 0; offset < 4; ++offset) {
        SCOPED_TRACE(std::string(face) + " " + std::to_string(height) + " offset " + std::to_string(offset));
        const DrawnText drawn = drawSmoothed(lf, text, offset);
        ASSERT_FALSE(drawn.pixels.empty());
        std::vector<std::uint32_t> predicted(drawn.pixels.size(), 0xFFFFFF);
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
          const CoverageGlyph& g = glyphs[i];
          for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
              const int px = 4 + offset + 32 * int(i) + g.left + x, py = 4 + g.top + y;
              ASSERT_TRUE(px >= 0 && py >= 0 && px < drawn.width && py < drawn.height);
              const std::uint32_t grey = 255u - g.at(x, y);
              predicted[std::size_t(py) * std::size_t(drawn.width) + std::size_t(px)] =
                  grey << 16 | grey << 8 | grey;
            }
        }
        int wrong = 0;
        for (std::size_t k = 0; k < predicted.size(); ++k)
          if (predicted[k] != drawn.pixels[k] && ++wrong <= 5)
            ADD_FAILURE() << "pixel " << k % std::size_t(drawn.width) << "," << k / std::size_t(drawn.width)
                          << " drawn " << std::hex << drawn.pixels[k] << " predicted " << predicted[k];
        EXPECT_EQ(wrong, 0);
      }
    }
}

}  // namespace
