// The AutoFold page: the feature's switch and pauses in the shared block, and the list of
// window samples kept in the registry.
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <memory>

#include "common/win32/unique_handle.h"
#include "mousecfg/app/engine_link.h"
#include "mousecfg/app/pages.h"
#include "mousecfg/app/registry.h"
#include "mousecfg/app/sample_dialog.h"
#include "mousecfg/core/display_text.h"
#include "mousecfg/core/window_sample.h"
#include "mousecfg/res/resource.h"

namespace tarn {

namespace {

// Shown by refuse() for either delay field when parseSeconds cannot read its text.
constexpr wchar_t kNotANumber[] = L"Пожалуйста, введите число.";
constexpr int kColumns = 3;

// Indexes start at 0, so index 3 gives "WPat3". The bare name "WPat" holds the number of entries.
std::wstring sampleValueName(int index) {
  return L"WPat" + std::to_wstring(index);
}

// The list macros of the headers pick the ANSI structures; these speak UTF-16.
void setCellText(HWND list, int row, int column, std::wstring text) {
  // The row travels in wParam, and the message needs only the column and the text from the
  // structure. The text is taken by value because pszText wants a writable pointer.
  LVITEMW entry{};
  entry.iSubItem = column;
  entry.pszText = text.data();
  SendMessageW(list, LVM_SETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&entry));
}

// `limit` counts characters without the terminator, so a limit of 79 needs a buffer of 80. The
// message returns the number of characters it copied, and the final resize cuts the string to
// that.
std::wstring cellText(HWND list, int row, int column, int limit) {
  std::wstring text(std::size_t(limit) + 1, L'\0');
  LVITEMW entry{};
  entry.iSubItem = column;
  entry.pszText = text.data();
  entry.cchTextMax = limit + 1;
  text.resize(
      std::size_t(SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&entry))));
  return text;
}

class AutoFoldPage : public Page {
 public:
  AutoFoldPage() : Page(6) {}

  // Fills the controls from the shared block. The fold delay is stored in thousandths of a second,
  // so 1500 is formatted as 1.5. A restore delay of 0 means the restore switch is off. The last
  // call is needed because setting a check mark from code sends no click, so the field would
  // otherwise keep its old enabled state.
  void load() override {
    SharedInfoView info = engineLink().info();
    setChecked(IDC_AF_ENABLED, info.flag(field::afEnabled));
    setText(IDC_AF_FOLD, wide(formatSeconds(info.u32(field::afFoldDelay) / 1000.0)));
    const std::uint32_t restore = info.u32(field::afRestoreDelay);
    setText(IDC_AF_RESTORE, wide(formatSeconds(restoreDelaySeconds(restore))));
    setChecked(IDC_AF_RESTORE_ON, restore != 0);
    followRestoreSwitch();
  }

  // Writes the controls to the block one after the other. A number that cannot be read ends the
  // save at once. The flags changed_ and notify_ then keep their values, so the next save still
  // writes the samples and informs the engine.
  void save() override {
    SharedInfoView info = engineLink().info();
    info.setFlag(field::afEnabled, checked(IDC_AF_ENABLED));
    auto fold = parseSeconds(narrowUtf8(text(IDC_AF_FOLD)));
    if (!fold) return refuse(IDC_AF_FOLD);
    info.setU32(field::afFoldDelay, foldDelayFromSeconds(*fold));
    // With the switch off the text is not parsed at all, so an unreadable number in the disabled
    // field does not block the save.
    if (!checked(IDC_AF_RESTORE_ON)) {
      info.setU32(field::afRestoreDelay, 0);
    } else {
      auto restore = parseSeconds(narrowUtf8(text(IDC_AF_RESTORE)));
      if (!restore) return refuse(IDC_AF_RESTORE);
      info.setU32(field::afRestoreDelay, restoreDelayFromSeconds(*restore));
    }
    // The samples go to the registry before the message is posted, so the new list is in place
    // when the engine handles it. The last parameter is 1 when the samples changed and 0
    // otherwise.
    if (changed_ || notify_) {
      if (changed_) writeSamples();
      PostMessageW(engineLink().engineWindow(), kMsgPatternsChanged, 0, changed_ ? 1 : 0);
    }
    changed_ = false;
    // Nothing on this page sets notify_ back to false, so after the first completed save each
    // later one posts the message, even with the samples unchanged.
    notify_ = true;
  }

 private:
  HWND list() const { return item(IDC_AF_LIST); }

  // Focus moves only after the message box has closed. Selecting from 0 to -1 marks the whole
  // text, so typing replaces it.
  void refuse(int id) {
    message(kNotANumber, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(item(id));
    SendDlgItemMessageW(hwnd(), id, EM_SETSEL, 0, -1);
  }

  // The columns must exist before readSamples() adds rows, because showRow() writes to all of
  // them. updateButtons() comes last, once readSamples() has given a row the focus.
  bool onInitDialog() override {
    // This range limits the arrows. Typed text is read by parseSeconds() when the page is saved.
    spinRange(IDC_AF_FOLD_SPIN, 0, 10);
    spinRange(IDC_AF_RESTORE_SPIN, 0, 10);
    HWND samples = list();
    ListView_SetExtendedListViewStyle(samples, LVS_EX_FULLROWSELECT);
    // The small images go to the list, which destroys them with itself (it does not share its
    // image lists); the header only shows the sort arrows, which stay the page's.
    ListView_SetImageList(samples,
                          ImageList_LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_ACTION_IMAGES),
                                               15, 0, RGB(255, 0, 0), IMAGE_BITMAP, LR_CREATEDIBSECTION),
                          LVSIL_SMALL);
    arrowImages_.reset(ImageList_LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_SORT_ARROWS), 9,
                                            0, CLR_NONE, IMAGE_BITMAP, LR_CREATEDIBSECTION));
    Header_SetImageList(ListView_GetHeader(samples), arrowImages_.get());
    RECT client;
    GetClientRect(samples, &client);
    // Room for a vertical scroll bar is set aside, so that its appearance does not force a
    // horizontal one. The shares are percentages: a remaining width of 400 gives columns of 100,
    // 200 and 100. Division rounds down, so the sum never exceeds the width.
    const int width = client.right - GetSystemMetrics(SM_CXVSCROLL);
    const wchar_t* titles[kColumns] = {L"Программа", L"Класс", L"Заголовок"};
    const int shares[kColumns] = {25, 50, 25};
    for (int i = 0; i < kColumns; ++i) {
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
      column.fmt = LVCFMT_LEFT;
      column.cx = width * shares[i] / 100;
      column.pszText = const_cast<wchar_t*>(titles[i]);
      column.iSubItem = i;
      ListView_InsertColumn(samples, i, &column);
    }
    makeCellTips();
    readSamples();
    load();
    updateButtons();
    return true;
  }

  // Runs on WM_DESTROY, while the list still exists and its LVN_DELETEITEM notifications still
  // reach onNotify(), which deletes the samples. The tool tip is a popup and not a child of the
  // page, so it is destroyed explicitly.
  void onDestroy() override {
    ListView_DeleteAllItems(list());  // frees the samples
    if (tooltip_) DestroyWindow(tooltip_);
    arrowImages_.reset();
  }

  // Rows: each carries its sample, owned by the list and freed with the row.
  static WindowSample* sampleOf(HWND samples, int row) {
    // Gives nullptr if the row does not exist. The pointer stays the list's property and is valid
    // only until the row is deleted.
    LVITEMW entry{};
    entry.mask = LVIF_PARAM;
    entry.iItem = row;
    if (!ListView_GetItem(samples, &entry)) return nullptr;
    return reinterpret_cast<WindowSample*>(entry.lParam);
  }

  // Redraws the cells and the icon of an existing row from `sample`. The row's stored pointer is
  // left alone, so editSample() can call this after changing the sample in place.
  void showRow(int row, const WindowSample& sample) {
    HWND samples = list();
    for (int column = 0; column < kColumns; ++column)
      setCellText(samples, row, column, wide(sampleColumnText(sample, column)));
    LVITEMW entry{};
    entry.mask = LVIF_IMAGE;
    entry.iItem = row;
    // Action 1 takes the second small image, and other actions take the first.
    entry.iImage = sample.action == 1 ? 1 : 0;
    ListView_SetItem(samples, &entry);
  }

  // Stores a heap copy of `sample` in a new last row and returns its index, or -1. The row is
  // inserted with an empty text first, since cells can be set only on a row that exists.
  int appendRow(const WindowSample& sample) {
    HWND samples = list();
    LVITEMW entry{};
    entry.mask = LVIF_PARAM | LVIF_TEXT;
    entry.iItem = ListView_GetItemCount(samples);
    entry.pszText = const_cast<wchar_t*>(L"");
    entry.lParam = reinterpret_cast<LPARAM>(new WindowSample(sample));
    int row = ListView_InsertItem(samples, &entry);
    if (row < 0) {
      // A row that was never inserted sends no LVN_DELETEITEM, so the copy must be freed here.
      delete reinterpret_cast<WindowSample*>(entry.lParam);
      return -1;
    }
    showRow(row, sample);
    return row;
  }

  // A missing count is read as 0, and a missing entry is skipped without ending the loop. changed_
  // stays false, so merely opening the page does not cause the samples to be rewritten.
  void readSamples() {
    win32::UniqueKey key = openSettingsKey();
    if (!key) return;
    const std::uint32_t count = readDword(key.get(), L"WPat").value_or(0);
    for (std::uint32_t i = 0; i < count; ++i) {
      auto text = readString(key.get(), sampleValueName(int(i)).c_str(), 1u << 20);
      if (text) appendRow(parseSampleText(narrowUtf8(*text)));
    }
    // A focused row is what the edit and delete buttons work on, so the first row gets the focus
    // if no other has it.
    if (ListView_GetItemCount(list()) > 0 && ListView_GetNextItem(list(), -1, LVNI_FOCUSED) < 0) focusRow(0);
  }

  // Saves the rows in the order shown. Sorting alone does not set changed_, so a new order is
  // stored only together with an added, edited or deleted sample.
  void writeSamples() {
    win32::UniqueKey key = openSettingsKey();
    if (!key) return;
    // The old count must be read before it is overwritten, as it tells which entries are left
    // over. Going from five samples to three rewrites WPat0 to WPat2 and deletes WPat3 and WPat4.
    const std::uint32_t oldCount = readDword(key.get(), L"WPat").value_or(0);
    const int count = ListView_GetItemCount(list());
    writeDword(key.get(), L"WPat", std::uint32_t(count));
    for (int i = 0; i < count; ++i) {
      if (const WindowSample* sample = sampleOf(list(), i))
        writeString(key.get(), sampleValueName(i).c_str(), wide(formatSampleText(*sample)));
    }
    for (std::uint32_t i = std::uint32_t(count); i < oldCount; ++i)
      RegDeleteValueW(key.get(), sampleValueName(int(i)).c_str());
  }

  // Focus and selection are set together: focusedRow() looks for the focus, while the selection is
  // what the user sees highlighted.
  void focusRow(int row) {
    ListView_SetItemState(list(), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list(), row, FALSE);
  }
  int focusedRow() const { return ListView_GetNextItem(list(), -1, LVNI_FOCUSED); }

  void updateButtons() {
    const bool any = focusedRow() >= 0;
    enable(IDC_AF_DELETE, any);
    enable(IDC_AF_EDIT, any);
  }

  // Only the enabled state changes. The text stays in the disabled field and is there again when
  // the switch is turned back on.
  void followRestoreSwitch() {
    const bool on = checked(IDC_AF_RESTORE_ON);
    enable(IDC_AF_RESTORE, on);
    enable(IDC_AF_RESTORE_SPIN, on);
  }

  void addSample() {
    WindowSample sample;
    if (!editWindowSample(hwnd(), sample)) return;
    appendRow(sample);
    changed_ = true;
    if (focusedRow() < 0) focusRow(0);
    updateButtons();
  }

  // The dialog works on a copy, so the stored sample stays as it was if the dialog returns false.
  // The result is assigned to the existing object, which keeps the row's pointer valid.
  void editSample() {
    const int row = focusedRow();
    WindowSample* sample = row >= 0 ? sampleOf(list(), row) : nullptr;
    if (!sample) return;
    WindowSample edited = *sample;
    if (!editWindowSample(hwnd(), edited)) return;
    *sample = edited;
    showRow(row, edited);
    changed_ = true;
  }

  void deleteSample() {
    const int row = focusedRow();
    if (row < 0) return;
    // This also frees the sample, through the LVN_DELETEITEM notification.
    ListView_DeleteItem(list(), row);
    const int count = ListView_GetItemCount(list());
    // The row that moved up takes the focus, or the new last row if the end was deleted. With five
    // rows, deleting row 2 focuses row 2 again, and deleting row 4 focuses row 3.
    if (count > 0) focusRow(row < count ? row : count - 1);
    changed_ = true;
    updateButtons();
  }

  // Sorting by a column: the texts shown, their first 99 characters, as the user's locale
  // orders them (case-sensitive).
  struct SortContext {
    int column;
    bool ascending;
  };
  // The list passes the two rows' stored pointers, not their indexes, so the texts are built from
  // the samples themselves.
  static int CALLBACK compareRows(LPARAM a, LPARAM b, LPARAM context) {
    const auto& sort = *reinterpret_cast<const SortContext*>(context);
    std::u16string left = sortKey(sampleColumnText(*reinterpret_cast<const WindowSample*>(a), sort.column));
    std::u16string right = sortKey(sampleColumnText(*reinterpret_cast<const WindowSample*>(b), sort.column));
    // CompareStringW returns 1, 2 or 3 for less, equal or greater. Subtracting CSTR_EQUAL, which
    // is 2, turns that into the -1, 0 or 1 the list expects.
    int order =
        CompareStringW(LOCALE_USER_DEFAULT, 0, reinterpret_cast<const wchar_t*>(left.c_str()),
                       int(left.size()), reinterpret_cast<const wchar_t*>(right.c_str()), int(right.size())) -
        CSTR_EQUAL;
    return sort.ascending ? order : -order;
  }

  void sortBy(int column) {
    const SortState before = sort_;
    sort_ = sort_.afterClick(column);
    // A local is enough for the context, because the sort finishes before the call returns.
    SortContext context{sort_.column, sort_.ascending};
    ListView_SortItems(list(), compareRows, reinterpret_cast<LPARAM>(&context));
    HWND header = ListView_GetHeader(list());
    // The arrow is taken off the previous column only when the sort moves to another one. The
    // format is read first so that its other bits, such as the alignment, survive.
    if (before.column >= 0 && before.column != sort_.column) {
      HDITEMW entry{};
      entry.mask = HDI_FORMAT;
      Header_GetItem(header, before.column, &entry);
      entry.fmt &= ~(HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
      Header_SetItem(header, before.column, &entry);
    }
    HDITEMW entry{};
    entry.mask = HDI_FORMAT | HDI_IMAGE;
    Header_GetItem(header, sort_.column, &entry);
    entry.mask = HDI_FORMAT | HDI_IMAGE;
    entry.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
    entry.iImage = sort_.ascending ? 0 : 1;
    Header_SetItem(header, sort_.column, &entry);
    // The focus travels with its row during the sort, so the list scrolls to wherever that row
    // landed.
    if (int row = focusedRow(); row >= 0) ListView_EnsureVisible(list(), row, FALSE);
  }

  // Tool tips over cells: one tool covering the list whose text follows the cell below.
  void makeCellTips() {
    // Without TTS_NOPREFIX the tip would treat an "&" in a window title as a shortcut mark and not
    // show it.
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, hwnd(), nullptr, nullptr, nullptr);
    if (!tooltip_) return;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND makes uId a window handle, and TTF_SUBCLASS lets the tip watch the list's mouse
    // messages itself. The callback text makes it ask the page, through TTN_GETDISPINFOW, each
    // time it needs a text.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(list());
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SetWindowSubclass(list(), listProc, 1, reinterpret_cast<DWORD_PTR>(this));
  }

  // Notes the cell under the mouse for onNotify(). The whole list is a single tool, so the tip
  // would not notice a move to another cell. Hiding it on each change of cell makes it ask for the
  // text again.
  static LRESULT CALLBACK listProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR data) {
    auto* self = reinterpret_cast<AutoFoldPage*>(data);
    if (message == WM_MOUSEMOVE) {
      LVHITTESTINFO hit{};
      hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ListView_SubItemHitTest(window, &hit);
      // Outside the rows both numbers are -1, so the empty area counts as one place without a tip.
      const int row = hit.iItem, column = hit.iItem >= 0 ? hit.iSubItem : -1;
      if (row != self->tipRow_ || column != self->tipColumn_) {
        self->tipRow_ = row;
        self->tipColumn_ = column;
        SendMessageW(self->tooltip_, TTM_POP, 0, 0);
      }
    } else if (message == WM_NCDESTROY) {
      // A subclass must be removed before its window is gone, and this is the last message the
      // window receives.
      RemoveWindowSubclass(window, listProc, 1);
    }
    return DefSubclassProc(window, message, wParam, lParam);
  }

  bool onNotify(NMHDR* header, LRESULT& result) override {
    // The tip is recognised by its window and handled before the idFrom test, because its
    // notifications carry the tool's id, here a window handle, and not IDC_AF_LIST.
    if (header->hwndFrom == tooltip_ && header->code == TTN_GETDISPINFOW) {
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
      tipText_.clear();
      if (tipRow_ >= 0 && tipColumn_ >= 0) {
        // The text is kept in a member because the tip reads it after this function has returned.
        tipText_ = cellText(list(), tipRow_, tipColumn_, 79);
      }
      info->lpszText = tipText_.empty() ? nullptr : tipText_.data();
      return true;
    }
    if (header->idFrom != IDC_AF_LIST) return false;
    switch (header->code) {
      case LVN_DELETEITEM:
        // The one place where the sample of an inserted row is freed, whether a single row or the
        // whole list is deleted.
        delete reinterpret_cast<WindowSample*>(reinterpret_cast<NMLISTVIEW*>(header)->lParam);
        return true;
      case LVN_ITEMCHANGED:
        updateButtons();
        return true;
      case LVN_COLUMNCLICK:
        sortBy(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
        return true;
      case LVN_KEYDOWN:
        if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_DELETE) deleteSample();
        return true;
      case NM_DBLCLK:
        // A double click below the rows reports -1. Without the test it would open the focused
        // sample.
        if (reinterpret_cast<NMITEMACTIVATE*>(header)->iItem >= 0) editSample();
        return true;
      default:
        (void)result;
        // LVN_DELETEALLITEMS ends up here too. Answering it with TRUE would suppress the
        // LVN_DELETEITEM of each row, and the samples would leak.
        return false;
    }
  }

  bool onCommand(int id, int code, HWND) override {
    if (code != BN_CLICKED) return false;
    switch (id) {
      // The new state is written only by save(). The flag makes that save inform the engine even
      // if no sample changed.
      case IDC_AF_ENABLED:
        notify_ = true;
        return true;
      case IDC_AF_RESTORE_ON:
        followRestoreSwitch();
        return true;
      case IDC_AF_ADD:
        addSample();
        return true;
      case IDC_AF_DELETE:
        deleteSample();
        return true;
      case IDC_AF_EDIT:
        editSample();
        return true;
      default:
        return false;
    }
  }

  // True while the list holds additions, edits or deletions that have not been saved.
  bool changed_ = false;
  bool notify_ = false;
  SortState sort_;
  // Must live as long as the header shows the arrows, since the header does not own them.
  win32::UniqueImageList arrowImages_;
  HWND tooltip_ = nullptr;
  int tipRow_ = -1, tipColumn_ = -1;
  std::wstring tipText_;
};

}  // namespace

// The page class is local to this file, so this is how the rest of the program obtains one.
std::unique_ptr<Page> makeAutoFoldPage() {
  return std::make_unique<AutoFoldPage>();
}

}  // namespace tarn
