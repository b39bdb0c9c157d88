#include "capture/platform/win32/gdi_bitmap.h"

#include <gtest/gtest.h>

#include "capture/patterns/patterns_error.h"
#include "common/win32/unique_handle.h"

namespace {

TEST(GdiBitmap, CopiesTheBitmapTopRowFirst) {
  win32::UniqueMemoryDc dc;
  win32::UniqueBitmap handle;
  {
    win32::WindowDc screen(nullptr);
    ASSERT_TRUE(screen);
    dc.reset(CreateCompatibleDC(screen.get()));
    handle.reset(CreateCompatibleBitmap(screen.get(), 7, 5));
  }
  ASSERT_TRUE(dc);
  ASSERT_TRUE(handle);
  {
    win32::SelectedObject selected(dc.get(), handle.get());
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) SetPixel(dc.get(), x, y, RGB(x * 30, y * 50, 200));
  }

  QBitmap bitmap;
  fromGdiBitmap(bitmap, handle.get(), dc.get());
  ASSERT_EQ(bitmap.width(), 7);
  ASSERT_EQ(bitmap.height(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(bitmap.colour(x, y), std::uint32_t(x * 30 << 16 | y * 50 << 8 | 200)) << x << "," << y;
  // The headers still describe the image, so the storage saves as a BMP file as it is.
  const auto image = bitmap.fileImage();
  EXPECT_EQ(image[0], 'B');
  EXPECT_EQ(image[22], 5);
  EXPECT_EQ(GetMapMode(dc.get()), MM_TEXT);

  QBitmap again;
  // A device context is not a bitmap: GetObject fails.
  EXPECT_THROW(fromGdiBitmap(again, reinterpret_cast<HBITMAP>(dc.get()), dc.get()), patterns::Error);
  EXPECT_TRUE(again.isEmpty());
}

}  // namespace
