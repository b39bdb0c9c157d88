#include "capture/app/recent_captures.h"

#include <utility>

#include "capture/app/app_channels.h"
#include "capture/app/clipboard.h"
#include "capture/app/commands.h"
#include "capture/general/error_frame.h"
#include "capture/general/settings.h"
#include "capture/recognition/out_text.h"
#include "common/win32/unique_handle.h"

namespace qlet::app {
namespace {

static_assert(CmdRecentLast - CmdRecentFirst + 1 == kMaxHistorySize, "one code per entry of the largest history");

constexpr char kHistorySize[] = "Options|History Size";

void copyAsPlainText(const std::string& text) {
  ClipboardWriter clipboard(ClipboardOwner());
  if (!clipboard.opened()) return;
  clipboard.putLocale(GetUserDefaultLCID());
  clipboard.putText(CF_TEXT, text);
  clipboard.putUnicodeText(text);
}

// The position after the item of `code` in `menu`; the end when it has none.
UINT positionAfter(HMENU menu, int code) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i)
    if (GetMenuItemID(menu, i) == UINT(code)) return UINT(i + 1);
  return UINT(count < 0 ? 0 : count);
}

}  // namespace

RecentCaptures::RecentCaptures(std::string path) : path_(std::move(path)), history_(0) {
  readSize();
  if (history_.capacity() == 0) {
    if (!RemoveHistoryFile(path_)) WriteLog(channels::history, Format("%s cannot be removed\n", path_));
    return;
  }
  DecodedHistory read = ReadHistoryFile(path_);
  if (!read.problem.empty())
    WriteLog(channels::history, Format("%s not read: %s; the history starts empty\n", path_, read.problem));
  history_.assign(std::move(read.entries));
}

void RecentCaptures::readSize() {
  const bool wasOn = history_.capacity() != 0;
  history_.setCapacity(HistorySize(ReadInt(kHistorySize, kDefaultHistorySize)));
  // Turned off while running: nothing is kept from now on, not even the file.
  if (wasOn && history_.capacity() == 0 && !RemoveHistoryFile(path_))
    WriteLog(channels::history, Format("%s cannot be removed\n", path_));
}

void RecentCaptures::save() {
  ErrorFrame frame;
  if (!frame.Try([&] { WriteHistoryFile(path_, history_.entries()); }))
    WriteLog(channels::history, Format("%s not saved: %s\n", path_, frame.error().text()));
}

void RecentCaptures::Record(const Capture& capture) {
  readSize();
  if (history_.add(RecordsToText(capture.records, "\r\n"))) save();
}

HMENU RecentCaptures::AddSubmenu(HMENU trayMenu, int afterCode) {
  readSize();
  if (history_.capacity() == 0) return nullptr;
  win32::UniqueMenu submenu(CreatePopupMenu());
  if (!submenu) return nullptr;
  const auto& entries = history_.entries();
  if (entries.empty())
    AppendMenuA(submenu.get(), MF_STRING | MF_GRAYED, 0,
                ReadString("`Menu|No Recent Captures", "(empty)").c_str());
  for (std::size_t i = 0; i < entries.size(); ++i)
    AppendMenuA(submenu.get(), MF_STRING, UINT_PTR(CmdRecentFirst + int(i)), HistoryLabel(entries[i]).c_str());
  AppendMenuA(submenu.get(), MF_SEPARATOR, 0, nullptr);
  AppendMenuA(submenu.get(), MF_STRING | (entries.empty() ? MF_GRAYED : 0), CmdClearHistory,
              ReadString("`Menu|Clear History", "&Clear History").c_str());
  const std::string title = ReadString("`Menu|Recent Captures", "Recent &Captures");
  if (!InsertMenuA(trayMenu, positionAfter(trayMenu, afterCode), MF_BYPOSITION | MF_POPUP | MF_STRING,
                   UINT_PTR(submenu.get()), title.c_str()))
    return nullptr;
  return submenu.release();
}

void RecentCaptures::Command(int code) {
  readSize();
  if (code == CmdClearHistory) {
    if (history_.clear()) save();
    return;
  }
  const std::size_t index = std::size_t(code - CmdRecentFirst);
  if (index < history_.entries().size()) copyAsPlainText(history_.entries()[index]);
}

std::string DescribeMenuItems(HMENU menu) {
  std::string items;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (!items.empty()) items += ' ';
    char text[256] = {};
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING;
    item.dwTypeData = text;
    item.cch = sizeof text - 1;
    if (!GetMenuItemInfoA(menu, UINT(i), TRUE, &item)) continue;
    if (item.fType & MFT_SEPARATOR) {
      items += '|';
      continue;
    }
    items += Format("%d%s[%s]", long(item.wID), (item.fState & MFS_GRAYED) ? "g" : "", std::string(text));
  }
  return items;
}

}  // namespace qlet::app
