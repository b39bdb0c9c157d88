#pragma once

// Keys of the program's settings file that more than one place of the program reads or writes:
// one name each, so that the places cannot drift apart (a key misspelt in one of them reads its
// default, or "not found", without a word). A key that one place alone uses stays beside it.
// Relative settings paths ("Section|Key"); a reader adds a default or a mode where it needs one.
// Message texts are not here: they stay in the sources that show them, where the check of the
// shipped settings file (message_keys_test.cpp) finds them.
namespace qlet::app {

// [Version]: the product as titles, mails and the About boxes name it, and the class of the
// program's main window (how a second start and the uninstaller find the running one).
inline constexpr char kProductName[] = "Version|Name";
inline constexpr char kProductVersion[] = "Version|Version";
inline constexpr char kCopyright[] = "Version|Copyright";
inline constexpr char kMainWindowClass[] = "Version|ClassName";

// [Internet]: the web home page and the support mail address.
inline constexpr char kWebHome[] = "Internet|WHome";
inline constexpr char kMailHome[] = "Internet|MHome";

// [Options]: the current selection mode, which the tray menu sets and Copy's labels follow.
inline constexpr char kSelectionMode[] = "Options|Selection Mode";

// [Run]: the main window's handle, written at start; the clipboard's owner and how other
// processes reach the running program.
inline constexpr char kMainWindowHandle[] = "Run|MainWindow";

// [Options] that the Properties dialog writes and the rest of the program applies.
inline constexpr char kHotKey[] = "Options|Hot Key";
inline constexpr char kAutoStart[] = "Options|Auto Start";
inline constexpr char kCapturePopup[] = "Options|Capture Popup";
inline constexpr char kHilightMode[] = "Options|Hilight Mode";

// [Recognition]: the face lists of a build; the program extends the first and empties the
// second when a build has too many fonts.
inline constexpr char kInclude1[] = "Recognition|Include1";
inline constexpr char kInclude2[] = "Recognition|Include2";

}  // namespace qlet::app
