/*
 * Formats text by parsing each printf conversion itself, so that the kind of the stored argument,
 * not the format, decides what is read. FormatList copies plain text, collects a directive without
 * its length letters, lets snprintf print numbers and pads texts by hand; a conversion without a
 * fitting argument goes out as written and consumes nothing. Output passes through appendLimited,
 * which holds the size limit. FormatFieldsWithin scans flags, widths and precisions the same way
 * but without arguments, so it can run before formatting.
 */
#include "capture/general/format.h"

#include <cstdio>

#include "capture/general/app_error.h"

namespace qlet {
namespace {

// Unlike strchr, never takes the terminating NUL for a member: a format may hold NUL bytes.
bool isOneOf(char c, std::string_view set) {
  return set.find(c) != std::string_view::npos;
}

// The sum must stay below kFormatLimit, so the longest possible result is kFormatLimit - 1 bytes.
void appendLimited(std::string& out, std::string_view piece) {
  if (out.size() + piece.size() >= kFormatLimit) QLET_CHECK(false);
  out.append(piece);
}

}  // namespace

std::string FormatList(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  const FormatArg* next = args.begin();
  const FormatArg* end = args.end();
  std::size_t i = 0;
  while (i < format.size()) {
    std::size_t percent = format.find('%', i);
    if (percent == std::string_view::npos) percent = format.size();
    appendLimited(out, format.substr(i, percent - i));
    if (percent == format.size()) break;
    i = percent + 1;
    if (i < format.size() && format[i] == '%') {
      appendLimited(out, "%");
      ++i;
      continue;
    }
    // Collect the conversion: flags, width, precision, length, conversion letter.
    std::string directive = "%";
    const FormatArg* first = next;  // rolled back when the conversion cannot be printed
    bool ok = true;
    auto takeStar = [&]() {
      // '*' needs an integer. Otherwise parsing goes on to find the end of the conversion, which
      // is then copied literally.
      if (next == end || next->kind() == FormatArg::Kind::Text || next->kind() == FormatArg::Kind::Floating) {
        ok = false;
        return;
      }
      directive += std::to_string(next->asSigned());
      ++next;
    };
    while (i < format.size() && isOneOf(format[i], "-+ #0")) directive += format[i++];
    if (i < format.size() && format[i] == '*') {
      ++i;
      takeStar();
    }
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') directive += format[i++];
    if (i < format.size() && format[i] == '.') {
      directive += format[i++];
      if (i < format.size() && format[i] == '*') {
        ++i;
        takeStar();
      }
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') directive += format[i++];
    }
    // Length letters are skipped, not added to the directive: integers are stored as 64-bit values
    // and printed with "ll" whatever the format says.
    std::size_t lengthStart = i;
    while (i < format.size() && isOneOf(format[i], "hlLzjtqI")) ++i;
    // The format ended before a conversion letter, so the rest is copied from its '%', as in
    // "trailing %".
    if (i >= format.size()) {
      appendLimited(out, format.substr(percent));
      break;
    }
    const char conversion = format[i++];
    const std::string_view written = format.substr(percent, i - percent);
    (void)lengthStart;

    char buffer[512];
    // Stays negative when nothing was printed, which selects the literal copy below. Otherwise it
    // is the full length snprintf needed, even if the buffer was too small.
    int length = -1;
    if (ok && next != end) {
      const FormatArg& arg = *next;
      switch (conversion) {
        case 'd':
        case 'i':
          if (arg.kind() == FormatArg::Kind::Signed || arg.kind() == FormatArg::Kind::Unsigned)
            length = std::snprintf(buffer, sizeof buffer, (directive + "lld").c_str(), arg.asSigned());
          break;
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
          if (arg.kind() == FormatArg::Kind::Signed || arg.kind() == FormatArg::Kind::Unsigned) {
            // A 32-bit program prints negative longs with %x as 32-bit words: keep that
            // unless the format asked for a wider type.
            unsigned long long value = arg.asUnsigned();
            // `i` already stands behind the conversion letter, hence the - 1. For -1L, "%x" and
            // "%lx" give ffffffff, while "%llx" keeps all 64 bits.
            const std::string_view lengthText = format.substr(lengthStart, i - 1 - lengthStart);
            if (lengthText != "ll" && lengthText != "z" && lengthText != "j" && lengthText != "I64")
              value &= 0xFFFFFFFFull;
            length = std::snprintf(buffer, sizeof buffer, (directive + "ll" + conversion).c_str(), value);
          }
          break;
        }
        case 'c':
          if (arg.kind() == FormatArg::Kind::Signed || arg.kind() == FormatArg::Kind::Unsigned)
            length = std::snprintf(buffer, sizeof buffer, (directive + "c").c_str(), int(arg.asSigned()));
          break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
          // Integers fit too and are converted: "%.1f" with 2 gives "2.0".
          if (arg.kind() != FormatArg::Kind::Text)
            length = std::snprintf(buffer, sizeof buffer, (directive + conversion).c_str(), arg.asFloating());
          break;
        case 's':
          if (arg.kind() == FormatArg::Kind::Text) {
            // Texts can be long: pad and cut here instead of through snprintf.
            std::string_view text = arg.text();
            std::size_t precision = std::string_view::npos;
            std::size_t width = 0;
            bool left = false;
            std::size_t k = 1;
            while (k < directive.size() && isOneOf(directive[k], "-+ #0")) left |= directive[k++] == '-';
            while (k < directive.size() && directive[k] >= '0' && directive[k] <= '9')
              width = width * 10 + (directive[k++] - '0');
            if (k < directive.size() && directive[k] == '-') {  // a negative '*' width
              left = true;
              ++k;
              while (k < directive.size() && directive[k] >= '0' && directive[k] <= '9')
                width = width * 10 + (directive[k++] - '0');
            }
            if (k < directive.size() && directive[k] == '.') {
              ++k;
              precision = 0;
              // A negative '*' precision counts as none, as in printf, so the text is not cut.
              if (k < directive.size() && directive[k] == '-') precision = std::string_view::npos;
              while (k < directive.size() && directive[k] >= '0' && directive[k] <= '9')
                precision = precision * 10 + (directive[k++] - '0');
            }
            if (precision < text.size()) text = text.substr(0, precision);
            // Checked before the padding is built, so a width such as 200000 fails without
            // allocating it.
            if (width >= kFormatLimit) QLET_CHECK(false);
            const std::string pad(width > text.size() ? width - text.size() : 0, ' ');
            if (!left) appendLimited(out, pad);
            appendLimited(out, text);
            if (left) appendLimited(out, pad);
            ++next;
            continue;
          }
          break;
        default:
          break;
      }
    }
    if (length >= 0 && std::size_t(length) < sizeof buffer) {
      appendLimited(out, std::string_view(buffer, std::size_t(length)));
      ++next;
    } else if (length >= 0) {
      // Only a huge width gets here: print it through a buffer of the right size.
      if (std::size_t(length) >= kFormatLimit) QLET_CHECK(false);
      // One byte more for the NUL that snprintf writes; the resize below removes it.
      std::string big(std::size_t(length) + 1, '\0');
      const FormatArg& arg = *next;
      if (conversion == 'd' || conversion == 'i')
        std::snprintf(big.data(), big.size(), (directive + "lld").c_str(), arg.asSigned());
      else if (conversion == 'c')
        std::snprintf(big.data(), big.size(), (directive + "c").c_str(), int(arg.asSigned()));
      else if (isOneOf(conversion, "uxXo"))
        std::snprintf(big.data(), big.size(), (directive + "ll" + conversion).c_str(), arg.asUnsigned());
      else
        std::snprintf(big.data(), big.size(), (directive + conversion).c_str(), arg.asFloating());
      big.resize(std::size_t(length));
      appendLimited(out, big);
      ++next;
    } else {
      // Gives back arguments taken by '*' as well. "%*d|%d" with the single argument 5 yields
      // "%*d|5": the star takes the 5, no value is left for the first conversion, and the second
      // one gets the 5.
      next = first;
      appendLimited(out, written);
    }
  }
  return out;
}

bool FormatFieldsWithin(std::string_view format, std::size_t limit) {
  std::size_t i = 0;
  // Reads a written number, stopping its growth beyond `limit`.
  auto numberWithin = [&]() {
    std::size_t value = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
      // Growth stops once the value is over the limit, so long digit runs cannot wrap around. With
      // limit 1024, "2222222" stops at 2222 and is still refused.
      if (value <= limit) value = value * 10 + std::size_t(format[i] - '0');
      ++i;
    }
    return value <= limit;
  };
  while ((i = format.find('%', i)) != std::string_view::npos) {
    ++i;
    // Skips the second '%' too; otherwise "%%1025s" would be read as a field of width 1025.
    if (i < format.size() && format[i] == '%') {
      ++i;
      continue;
    }
    while (i < format.size() && isOneOf(format[i], "-+ #0")) ++i;
    if (i < format.size() && format[i] == '*') ++i;
    // Digits behind a '*' count as well, because FormatList appends them to the argument's value:
    // "%*1025s" with 3 becomes width 31025.
    if (!numberWithin()) return false;
    if (i < format.size() && format[i] == '.') {
      ++i;
      if (i < format.size() && format[i] == '*') ++i;
      if (!numberWithin()) return false;
    }
  }
  return true;
}

}  // namespace qlet
