// Proves that the Wine harness draws real text: GDI renders a character into a
// monochrome memory bitmap, and the ink lands where TextOut put it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(GdiText, NonAntialiasedCharacterLeavesBlackPixels) {
  constexpr int kSide = 64;
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(dc, nullptr);
  HBITMAP bitmap = CreateBitmap(kSide, kSide, 1, 1, nullptr);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);

  LOGFONTA lf{};
  lf.lfHeight = -32;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfQuality = NONANTIALIASED_QUALITY;
  lstrcpyA(lf.lfFaceName, "Tahoma");
  HFONT font = CreateFontIndirectA(&lf);
  ASSERT_NE(font, nullptr);
  HGDIOBJ oldFont = SelectObject(dc, font);

  RECT all{0, 0, kSide, kSide};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "W", 1, &extent));
  ASSERT_TRUE(TextOutA(dc, 2, 0, "W", 1));
  GdiFlush();

  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = kSide;
  info.header.biHeight = -kSide;  // top-down rows
  info.header.biPlanes = 1;
  info.header.biBitCount = 1;
  info.header.biCompression = BI_RGB;
  const int stride = ((kSide + 31) / 32) * 4;
  std::vector<BYTE> bits(stride * kSide);
  SelectObject(dc, oldBitmap);  // GetDIBits wants the bitmap out of any context
  ASSERT_EQ(
      GetDIBits(dc, bitmap, 0, kSide, bits.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
      kSide);

  // Palette entry 0 is black for a monochrome bitmap: a cleared bit is ink.
  int ink = 0, left = kSide, right = -1, top = kSide, bottom = -1;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if (!(bits[y * stride + x / 8] & (0x80 >> (x % 8)))) {
        ++ink;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }

  SelectObject(dc, oldFont);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);

  EXPECT_GT(ink, 40) << "a 32-pixel W should leave plenty of ink";
  EXPECT_GE(left, 2) << "nothing is drawn left of the reference point";
  EXPECT_LT(right, 2 + extent.cx + 2) << "ink stays within the advance width";
  EXPECT_LT(bottom, extent.cy) << "ink stays within the text height";
  EXPECT_GT(bottom - top, 10);
}

}  // namespace
