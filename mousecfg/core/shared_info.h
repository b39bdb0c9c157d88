#pragma once

// The settings block shared with the mouse engine: its layout, and the encodings the
// configuration program uses for the numbers it writes there. Portable: the Windows side
// maps the block and hands a pointer to `SharedInfoView`.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

inline constexpr char kSharedInfoName[] = "TarnProSharedInfo";
inline constexpr std::size_t kSharedInfoSize = 624;
inline constexpr std::uint32_t kEngineVersion = 0x02700009;

// Private window messages shared with the engine (WM_APP = 0x8000).
inline constexpr unsigned kMsgHelpContext = 0x8064;
inline constexpr unsigned kMsgActivate = 0x8065;
inline constexpr unsigned kMsgPatternsChanged = 0x8069;
inline constexpr unsigned kMsgQueryProgram = 0x806C;
inline constexpr unsigned kMsgSettingsChanged = 0x806E;

// Byte offsets of the fields in the block. Offsets not named here belong to the engine.
namespace field {
inline constexpr std::size_t engineWindow = 0;
inline constexpr std::size_t configWindow = 4;
inline constexpr std::size_t trayClickAction = 8;
inline constexpr std::size_t gsActivateButton = 56;
inline constexpr std::size_t gsEdgeBrake = 64;
inline constexpr std::size_t gsBrakeKey = 68;
inline constexpr std::size_t gsInvert = 72;
inline constexpr std::size_t gsSpeed = 76;
inline constexpr std::size_t gsChangeCursor = 96;
inline constexpr std::size_t gsControlType = 100;
inline constexpr std::size_t gsEnabled = 104;
inline constexpr std::size_t statTotalDistance = 120;
inline constexpr std::size_t statGlideDistance = 128;
inline constexpr std::size_t afEnabled = 144;
inline constexpr std::size_t afFoldDelay = 156;
inline constexpr std::size_t afRestoreDelay = 160;
inline constexpr std::size_t replyText = 164;
inline constexpr std::size_t replyTextSize = 352;  // ends at offset 515 at the latest
inline constexpr std::size_t gsOffKey = 516;
inline constexpr std::size_t statFoldBase = 520;
inline constexpr std::size_t statFoldGain = 528;
inline constexpr std::size_t gsBrowserSpeed = 548;
inline constexpr std::size_t trayIcon = 592;
inline constexpr std::size_t trayAnimation = 596;
inline constexpr std::size_t gsBidirectional = 600;
inline constexpr std::size_t splashAtStart = 604;
inline constexpr std::size_t statTimeInUse = 616;
}  // namespace field

// Reads and writes little-endian fields of a block of at least kSharedInfoSize bytes. The
// view does not own the memory; the engine may change it at any time, so every access
// reads or writes one whole field.
class SharedInfoView {
 public:
  explicit SharedInfoView(void* base) : base_(static_cast<unsigned char*>(base)) {}

  std::uint32_t u32(std::size_t offset) const;
  void setU32(std::size_t offset, std::uint32_t value);
  std::uint64_t u64(std::size_t offset) const;
  void setU64(std::size_t offset, std::uint64_t value);
  bool flag(std::size_t offset) const { return u32(offset) != 0; }
  void setFlag(std::size_t offset, bool on) { setU32(offset, on ? 1 : 0); }

  // `replyText` up to its terminating zero (or the end of its space).
  std::string replyText() const;
  // Writes `text` (cut to fit) with its terminating zero.
  void setReplyText(std::string_view text);

  // Zeroes every statistic at once.
  void resetStatistics();

  unsigned char* data() const { return base_; }

 private:
  unsigned char* base_;
};

// A percentage range and the clamping used for every percentage field: a value at or below
// the lower bound gives the lower bound, at or above the upper bound the upper bound.
struct PercentRange {
  std::uint32_t low;
  std::uint32_t high;
  std::uint32_t clamp(std::uint64_t p) const { return p <= low ? low : p >= high ? high : std::uint32_t(p); }
};
inline constexpr PercentRange kSpeedRange{3, 3200};
inline constexpr PercentRange kEdgeBrakeRange{3, 3200};
inline constexpr PercentRange kBrowserSpeedRange{5, 20000};

// Reads an edit's text as an unsigned whole number; text that is not one reads as 0, and a
// number too large for 32 bits reads as the largest value.
std::uint64_t parseUnsigned(std::string_view text);

// Field value from a typed percentage (clamped first) and back (clamped after).
std::uint32_t encodeSpeed(std::uint64_t percent);
std::uint32_t decodeSpeed(std::uint32_t field);
std::uint32_t encodeEdgeBrake(std::uint64_t percent);
std::uint32_t decodeEdgeBrake(std::uint32_t field);
std::uint32_t encodeBrowserSpeed(std::uint64_t percent);
std::uint32_t decodeBrowserSpeed(std::uint32_t field);

// AutoFold pauses. `seconds` is what the user typed, already known to be a number.
std::uint32_t foldDelayFromSeconds(double seconds);     // 0, or 250..10000 ms
std::uint32_t restoreDelayFromSeconds(double seconds);  // 250..10000 ms
// The restore pause shown for a stored value (0 while switched off shows 0.25).
double restoreDelaySeconds(std::uint32_t field);

}  // namespace tarn
