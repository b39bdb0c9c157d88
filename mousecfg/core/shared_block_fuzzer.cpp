// Fuzz target for the block shared with the mouse engine: the input's first kSharedInfoSize
// bytes are the block as the engine left it (a shorter input leaves the rest zero), the rest
// is text a user typed. Every field decodes within its range, a decoded value encodes and
// decodes to itself, the reply text stays within its space, and typed numbers parse as whole
// numbers or 0.
// Build and run: scripts/fuzz.sh shared_block [SECONDS]
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "mousecfg/core/shared_info.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

void checkPercent(std::uint32_t field, std::uint32_t (*decode)(std::uint32_t), std::uint32_t (*encode)(std::uint64_t),
                  tarn::PercentRange range) {
  const std::uint32_t percent = decode(field);
  check(percent >= range.low && percent <= range.high);
  check(decode(encode(percent)) == percent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarn;
  // Exactly the block's size, so that a read past its end is a fault the sanitizer sees.
  const auto block = std::make_unique<unsigned char[]>(kSharedInfoSize);
  const std::size_t blockBytes = size < kSharedInfoSize ? size : kSharedInfoSize;
  std::memset(block.get(), 0, kSharedInfoSize);
  std::memcpy(block.get(), data, blockBytes);
  const std::string_view typed(reinterpret_cast<const char*>(data) + blockBytes, size - blockBytes);
  SharedInfoView view(block.get());

  checkPercent(view.u32(field::gsSpeed), decodeSpeed, encodeSpeed, kSpeedRange);
  checkPercent(view.u32(field::gsEdgeBrake), decodeEdgeBrake, encodeEdgeBrake, kEdgeBrakeRange);
  checkPercent(view.u32(field::gsBrowserSpeed), decodeBrowserSpeed, encodeBrowserSpeed, kBrowserSpeedRange);
  // A pause shows as seconds; entered again as shown, it is the same pause.
  const double restore = restoreDelaySeconds(view.u32(field::afRestoreDelay));
  check(restore >= 0.25 && restore <= 10.0);
  check(restoreDelaySeconds(restoreDelayFromSeconds(restore)) == restore);
  const std::uint32_t fold = view.u32(field::afFoldDelay);
  if (fold >= 250 && fold <= 10000) check(foldDelayFromSeconds(fold / 1000.0) == fold);

  const std::string reply = view.replyText();
  check(reply.size() <= field::replyTextSize && reply.find('\0') == std::string::npos);

  // What the user typed, as a number and as the reply text.
  const std::uint64_t number = parseUnsigned(typed);
  check(number <= std::numeric_limits<std::uint32_t>::max());
  const std::uint32_t before = view.u32(field::gsOffKey);
  view.setReplyText(typed);
  const std::string written = view.replyText();
  check(typed.substr(0, written.size()) == written && written.size() < field::replyTextSize);
  check(view.u32(field::gsOffKey) == before);  // the field after the text's space

  // Fields written read back whole; a reset zeroes every statistic and nothing else.
  view.setU32(field::gsSpeed, encodeSpeed(number));
  check(decodeSpeed(view.u32(field::gsSpeed)) == kSpeedRange.clamp(number));
  check(decodeBrowserSpeed(encodeBrowserSpeed(number)) == kBrowserSpeedRange.clamp(number));
  view.setU64(field::statTimeInUse, number);
  check(view.u64(field::statTimeInUse) == number);
  const std::uint32_t engineWindow = view.u32(field::engineWindow);
  view.resetStatistics();
  for (std::size_t offset : {field::statTotalDistance, field::statGlideDistance, field::statFoldBase,
                             field::statFoldGain, field::statTimeInUse})
    check(view.u64(offset) == 0);
  check(view.u32(field::engineWindow) == engineWindow);
  return 0;
}
