#pragma once

// printf-style formatting for texts whose format may come from the settings file.
//
// Message texts, titles and report templates are formats that a user can edit, so a
// format never decides how an argument is read: each conversion takes the next argument
// and prints it if its kind fits (integer conversions take integers, %s takes text,
// floating conversions take numbers). A conversion without a fitting argument is copied
// literally, so a damaged message text shows as written instead of crashing.
//
// Results are limited to kFormatLimit bytes, the size of the program's scratch buffer;
// a longer result is an internal error.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace qlet {

inline constexpr std::size_t kFormatLimit = 0x1FFF0;  // 131,056 bytes

// One argument of a format call. Built implicitly from integers, floating numbers,
// C strings, std::string and std::string_view; the referenced text must outlive the call.
class FormatArg {
 public:
  enum class Kind { Signed, Unsigned, Floating, Text };

  template <typename T>
  requires(std::is_integral_v<T>&& std::is_signed_v<T>) FormatArg(T value)
      : kind_(Kind::Signed), signed_(value) {}
  template <typename T>
  requires(std::is_integral_v<T>&& std::is_unsigned_v<T> && !std::is_same_v<T, bool>) FormatArg(T value)
      : kind_(Kind::Unsigned), unsigned_(value) {}
  FormatArg(bool value) : kind_(Kind::Signed), signed_(value ? 1 : 0) {}
  FormatArg(double value) : kind_(Kind::Floating), floating_(value) {}
  FormatArg(const char* text) : kind_(Kind::Text), text_(text ? text : "(null)") {}
  FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
  FormatArg(const std::string& text) : kind_(Kind::Text), text_(text) {}

  Kind kind() const { return kind_; }
  long long asSigned() const { return kind_ == Kind::Unsigned ? (long long)unsigned_ : signed_; }
  unsigned long long asUnsigned() const {
    return kind_ == Kind::Unsigned ? unsigned_ : (unsigned long long)signed_;
  }
  double asFloating() const {
    return kind_ == Kind::Floating   ? floating_
           : kind_ == Kind::Unsigned ? double(unsigned_)
                                     : double(signed_);
  }
  std::string_view text() const { return text_; }

 private:
  Kind kind_;
  long long signed_ = 0;
  unsigned long long unsigned_ = 0;
  double floating_ = 0;
  std::string_view text_;
};

// Formats `format` with `args` (see the file comment). Width, precision (also '*'),
// flags and the length modifiers h, l, ll, z are understood; %% gives one '%'.
std::string FormatList(std::string_view format, std::initializer_list<FormatArg> args);

// Whether every width and precision written in `format` (not taken from an argument by '*')
// is at most `limit`. A format from the settings file with a wider field would make a result
// beyond kFormatLimit, which is an internal error; callers refuse it first with an error of
// their own.
inline constexpr std::size_t kFormatFieldLimit = 1024;
bool FormatFieldsWithin(std::string_view format, std::size_t limit = kFormatFieldLimit);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
  return FormatList(format, {FormatArg(args)...});
}

}  // namespace qlet
