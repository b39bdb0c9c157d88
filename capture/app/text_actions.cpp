/*
 * Implements the text actions of the popup as classes behind factory functions. Label examines the
 * capture and returns the menu text, which starts with "+" when there is something to act on and
 * with "." when there is not. Browse, mail, count, sum and font keep their finding in a member
 * that Execute uses, so Label has to run first; Search and Email work from the capture again in
 * Execute. Numbers are read and written under a temporary "C" numeric locale, which Sum and
 * SumText share.
 */
#include "capture/app/text_actions.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <vector>

#include "capture/app/path_merge.h"
#include "capture/app/settings_keys.h"
#include "capture/general/app_error.h"
#include "capture/general/format.h"
#include "capture/general/handoff.h"
#include "capture/general/settings.h"
#include "capture/general/system_host.h"
#include "capture/patterns/font_table.h"
#include "capture/patterns/gif.h"
#include "capture/recognition/out_text.h"

namespace qlet::app {
namespace {

// Used as a set of characters by the find functions, so a blank ends a word but a tab does not.
constexpr std::string_view kBlank = " ";

bool isAlpha(char c) {
  // The cast matters: a plain char may be negative, and isalpha is undefined for negative values
  // other than EOF.
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool isAlnum(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  // Keeps the loop inside `text`; an empty prefix matches any text.
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}
bool containsAnyOf(std::string_view text, std::string_view characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

void trimTrailing(std::string& text, std::string_view characters) {
  const std::size_t keep = text.find_last_not_of(characters);
  // When every character belongs to the set nothing is found to keep, and the whole text goes.
  text.erase(keep == std::string::npos ? 0 : keep + 1);
}

// The text up to the first line feed.
std::string firstLine(std::string_view text) {
  return std::string(text.substr(0, text.find('\n')));
}

// The first word of `text`, the blanks before it skipped.
std::string firstWord(std::string_view text) {
  // With no word in `text` the search gives npos; cut to the size, it makes substr return an empty
  // string instead of throwing.
  const std::size_t begin = std::min(text.find_first_not_of(kBlank), text.size());
  const std::size_t end = text.find_first_of(kBlank, begin);
  return std::string(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
}

// An address as a label shows it: from 40 characters on, its first 28, "..." and its last 11.
std::string shortened(std::string_view address) {
  if (address.size() <= 39) return std::string(address);
  // An address of 60 characters becomes 28 + 3 + 11 = 42.
  return Format("%.28s...%s", address, address.substr(address.size() - 11));
}

// Numbers are read and written with '.' as the decimal point whatever locale the program runs
// in: the Sum turns the locale's own decimal point into '.' before it reads the numbers.
class ClassicNumbers {
 public:
  ClassicNumbers() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the next setlocale call may overwrite the string it points to. The
    // locale belongs to the whole process, so objects of this class should live briefly; nested
    // ones restore in reverse order.
    saved_ = current ? current : "C";
    std::setlocale(LC_NUMERIC, "C");
  }
  ~ClassicNumbers() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
  ClassicNumbers(const ClassicNumbers&) = delete;
  ClassicNumbers& operator=(const ClassicNumbers&) = delete;

 private:
  std::string saved_;
};

std::string formatLongDouble(int precision, long double value) {
  // The first call only measures. For 1232.5 with precision 1 it gives 6; the buffer gets 7 for
  // the terminating zero, which the resize takes off again. A failed measurement counts as 0 and
  // gives an empty string.
  const int length = std::snprintf(nullptr, 0, "%.*Lf", precision, value);
  std::string text(std::size_t(std::max(length, 0)) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*Lf", precision, value);
  text.resize(text.size() - 1);
  return text;
}

// ---- InetBrowse

class InetBrowseAction : public CaptureAction {
 public:
  InetBrowseAction() : CaptureAction("InetBrowse") {}

  std::string Label(std::string_view, std::string_view, const Capture& capture) override {
    const std::string text = RecordsToText(capture.records, " ");
    // Skips brackets, quotes and digits before the first letter. A capture without a letter leaves
    // an empty word, which has no "." and so ends as the ".No" label.
    std::size_t begin = 0;
    while (begin < text.size() && !isAlpha(text[begin])) ++begin;
    std::string word = firstWord(std::string_view(text).substr(begin));
    if (word.starts_with("http://")) {
      word.erase(0, 7);
    } else if (!word.starts_with("https://")) {
      const std::size_t at = word.find('@');
      if (at != std::string::npos) word = Format("www.%s", word.substr(at + 1));
    }
    // Punctuation of the sentence around the address is cut after the rewriting, so it applies to
    // each form of address.
    trimTrailing(word, ".,?;<>:");
    target_ = word;
    const bool browsable = contains(target_, ".") && !containsAnyOf(target_, "'\"<>");
    return Format(browsable ? "+&Browse %s" : ".No &Browse %s", shortened(target_));
  }

  void Execute(Capture&, std::string_view) override {
    if (startsWithNoCase(target_, "http"))
      Browse(target_);
    else
      BrowseHttp(target_);
  }

 private:
  std::string target_;
};

// ---- InetMail

constexpr std::string_view kMailUnsafe = "<>:`#$%^=\\'\"?";

class InetMailAction : public CaptureAction {
 public:
  InetMailAction() : CaptureAction("InetMail") {}

  // Looks for an address in the first word of the first line, and otherwise takes the whole line
  // as a name if it is plain enough. The line is trimmed first and the word again, as punctuation
  // may also follow the first word inside the line.
  std::string Label(std::string_view, std::string_view, const Capture& capture) override {
    const std::string trimmed = std::string(kMailUnsafe) + ".";
    std::string line = firstLine(capture.text);
    trimTrailing(line, trimmed);
    std::string word = firstWord(line);
    trimTrailing(word, trimmed);
    // Cleared before any return, so a refused label does not leave the target of an earlier popup.
    target_.clear();
    if (contains(word, "@") && contains(word, ".")) {
      // Must come before the check for unsafe characters: the colon of "mailto:" is one of them.
      if (startsWithNoCase(word, "mailto:")) word.erase(0, 7);
      if (containsAnyOf(word, kMailUnsafe)) return Format(".No &E-mail to %s", shortened(word));
      target_ = word;
    } else {
      // Not an address: the line may be the name of someone in the address book.
      if (line.size() > 30 || contains(line, "   ") || containsAnyOf(line, "@") || containsAnyOf(line, kMailUnsafe))
        return Format(".No &E-mail to %s", shortened(line));
      // A name has at most 30 characters, no run of three blanks, no at sign and none of the
      // unsafe characters.
      target_ = line;
    }
    return Format("+&E-mail to %s", shortened(target_));
  }

  void Execute(Capture&, std::string_view) override { MailTo(target_, ""); }

 private:
  std::string target_;
};

// ---- Search

struct SearchArgument {
  int form;  // 1 every word required, 2 the phrase, 3 the line as it is
  std::string_view address;
};

SearchArgument searchArgument(std::string_view argument) {
  // The first comma alone separates, so the address format may hold commas itself. The returned
  // address is a view into `argument` and must not outlive it.
  const std::size_t comma = argument.find(',');
  QLET_ASSERT(comma != std::string_view::npos);  // "N,FORMAT"
  const std::string_view number = argument.substr(0, comma);
  QLET_ASSERT(number.size() == 1 && number[0] >= '1' && number[0] <= '3');
  return {number[0] - '0', argument.substr(comma + 1)};
}

std::string searchQuery(std::string_view line, int form) {
  if (form == 2) return Format("\"%s\"", line);
  if (form == 3) return std::string(line);
  std::string query;
  // Form 1 puts "+" before each letter or digit that starts a run of them: "red fox-hound" becomes
  // "+red +fox-+hound".
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (isAlnum(line[i]) && (i == 0 || !isAlnum(line[i - 1]))) query += '+';
    query += line[i];
  }
  return query;
}

std::string percentEncoded(std::string_view text) {
  std::string encoded;
  for (char c : text)
    encoded += isAlnum(c) ? std::string(1, c) : Format("%%%02X", unsigned(static_cast<unsigned char>(c)));
  return encoded;
}

class SearchAction : public CaptureAction {
 public:
  SearchAction() : CaptureAction("Search") {}

  std::string Label(std::string_view label, std::string_view argument, const Capture& capture) override {
    const int form = searchArgument(argument).form;
    const std::string_view text = capture.text;
    // Leading blanks are skipped; a text of blanks alone gives an empty line and the label for
    // nothing to search.
    const std::string line = firstLine(text.substr(std::min(text.find_first_not_of(kBlank), text.size())));
    if (line.empty()) return Format(".%s", "Nothing to search");
    // A menu label that is just "%s" stands for no label: a blank takes its place before the
    // query.
    return Format("+%s %s", label == "%s" ? kBlank : label, searchQuery(line, form));
  }

  void Execute(Capture& capture, std::string_view argument) override {
    const SearchArgument search = searchArgument(argument);
    const std::string query = searchQuery(firstLine(capture.text), search.form);
    // The query is encoded first and then passed as an argument. Its percent signs are thus plain
    // data, while those in the address are read as format.
    BrowseHttp(Format(search.address, percentEncoded(query)));
  }
};

// ---- Count

class CountAction : public CaptureAction {
 public:
  explicit CountAction(TextActionSystem& system) : CaptureAction("Count"), system_(system) {}

  std::string Label(std::string_view, std::string_view, const Capture& capture) override {
    int lines = 0, words = 0, characters = 0;
    bool afterCharacter = false;
    // A word starts at a character record that does not follow another one. Two character records,
    // a record of another kind, a character and a line end count as 1 line, 2 words, 3 chars.
    for (const QOutChar& record : capture.records) {
      if (record.isLineEnd()) ++lines;
      if (record.isCharacter()) {
        ++characters;
        if (!afterCharacter) ++words;
      }
      afterCharacter = record.isCharacter();
    }
    text_ = Format("%d lines, %d words, %d chars", lines, words, characters);
    return Format("+%s", text_);
  }

  void Execute(Capture&, std::string_view) override { system_.copyText(text_); }

 private:
  TextActionSystem& system_;
  std::string text_;
};

// ---- Sum

// `separator` as a regular expression that matches it literally.
std::string literalPattern(std::string_view separator) {
  std::string pattern;
  for (char c : separator) {
    // strchr also finds the terminating zero of its list, so a zero character needs the second
    // test to stay without a backslash.
    if (std::strchr("\\^$.|?*+()[]{}", c) && c != '\0') pattern += '\\';
    pattern += c;
  }
  return pattern;
}

// The text with the locale's thousands separators between digits removed and its decimal
// point before a digit made '.'.
std::string withPlainNumbers(std::string text, const NumberPunctuation& punctuation) {
  // Thousands go first. With "." for thousands and "," for decimals, "1.234,5" becomes "1234,5"
  // and then "1234.5"; in the other order the new point would be taken for a thousands separator
  // and give "12345".
  if (!punctuation.thousands.empty())
    text = std::regex_replace(text, std::regex("(\\d)(" + literalPattern(punctuation.thousands) + ")(\\d)"), "$1$3");
  // A decimal sign counts only before a digit, so a comma that ends a phrase stays as it is.
  if (!punctuation.decimal.empty() && punctuation.decimal != ".")
    text = std::regex_replace(text, std::regex(literalPattern(punctuation.decimal) + "(\\d)"), ".$1");
  return text;
}

class SumAction : public CaptureAction {
 public:
  explicit SumAction(TextActionSystem& system) : CaptureAction("Sum"), system_(system) {}

  // Walks through the text and takes a number wherever strtod can read one, adding its value to
  // the sum and its spelling to numbers_. For "12 -3.5" the list is " +12 -3.5", the count 2 and
  // the sum 8.5.
  std::string Label(std::string_view, std::string_view, const Capture& capture) override {
    const std::string text = withPlainNumbers(RecordsToText(capture.records, "  "), system_.numberPunctuation());
    numbers_.clear();
    long double sum = 0;
    int count = 0;
    {
      // The block ends the "C" locale as soon as the numbers are read.
      ClassicNumbers classic;
      const char* at = text.c_str();
      const char* const end = at + text.size();
      while (at < end) {
        char* after = const_cast<char*>(at);
        // strtod skips blanks before a number by itself; trying it only at a sign, point, comma or
        // digit keeps those blanks out of numbers_. The test of *at is needed because strchr would
        // find a zero character too.
        const double value = *at && std::strchr("+-.,0123456789", *at) ? std::strtod(at, &after) : 0;
        // Nothing was read, for example at a comma or a lone sign. One step forward keeps the loop
        // from standing still.
        if (after == at) {
          ++at;
          continue;
        }
        sum += value;
        // A minus comes along with the number's own text, so just a blank is put before it.
        numbers_ += *at == '-' ? " " : " +";
        numbers_.append(at, std::size_t(after - at));
        ++count;
        at = after;
      }
    }
    if (count == 0) {
      sumText_.clear();
      return ".No Sum of 0 nums";
    }
    sumText_ = SumText(sum);
    return Format("+Sum of %d nums = %s", count, sumText_);
  }

  void Execute(Capture&, std::string_view) override {
    // Empty when Label found no number; the substr(1) below relies on there being at least the
    // leading blank.
    if (numbers_.empty()) return;
    std::string_view list = std::string_view(numbers_).substr(1);
    // The first number is shown without the added plus: " +12 -3.5" is copied as "12 -3.5", with
    // "= 8.5" on the next line.
    if (list.starts_with("+")) list.remove_prefix(1);
    system_.copyText(Format("%s\r\n= %s", list, sumText_));
  }

 private:
  TextActionSystem& system_;
  std::string numbers_;  // " +1234.50 -2": each number as read, with its sign
  std::string sumText_;
};

// ---- Fontex

class FontexAction : public CaptureAction {
 public:
  explicit FontexAction(TextActionSystem& system) : CaptureAction("Fontex"), system_(system) {}

  std::string Label(std::string_view, std::string_view, const Capture& capture) override {
    text_.clear();
    // The first character speaks for the whole capture, even when other fonts follow. The test for
    // the end must stay ahead of the uses of `first`, which may not be dereferenced there.
    const auto first = std::find_if(capture.records.begin(), capture.records.end(),
                                    [](const QOutChar& record) { return record.isCharacter(); });
    // A character of a font the table does not hold cannot be named either.
    if (first == capture.records.end() || !capture.fonts || first->fontNumber >= capture.fonts->count())
      return ".No Font Used";
    text_ = Format("%s %s, Color %06X", capture.fonts->record(first->fontNumber).desc.name(),
                   sizeText(first->sizeCode), std::uint32_t{first->colour});
    return Format("+&Font %s", text_);
  }

  void Execute(Capture&, std::string_view) override {
    // Empty after a ".No Font Used" label, and the clipboard is then left alone.
    if (!text_.empty()) system_.copyText(text_);
  }

 private:
  TextActionSystem& system_;
  std::string text_;
};

// ---- Email

enum class MailContent { Text, Gif, TextAndGif, Support };

MailContent mailContent(std::string_view argument) {
  if (argument == "Text") return MailContent::Text;
  if (argument == "Gif") return MailContent::Gif;
  if (argument == "TextAndGif") return MailContent::TextAndGif;
  // Any other argument is an error in the menu description, not a choice.
  QLET_ASSERT(argument == "Support");
  return MailContent::Support;
}

class EmailAction : public CaptureAction {
 public:
  explicit EmailAction(TextActionSystem& system) : CaptureAction("Email"), system_(system) {}

  std::string Label(std::string_view, std::string_view argument, const Capture&) override {
    // The result is not used: the call checks the argument as soon as the popup opens, not first
    // when the mail is sent.
    mailContent(argument);
    return MailAvailable(4) ? "+" : ".";
  }

  void Execute(Capture& capture, std::string_view argument) override {
    const MailContent content = mailContent(argument);
    const std::string name = ReadString(kProductName);
    const std::string subject = Format("%s Capture", name + " " + ReadString(kProductVersion));
    // "Gif" sends the picture with an empty body; the other three, Support included, carry the
    // text.
    const std::string body = content == MailContent::Gif ? std::string() : RecordsToText(capture.records, "\r\n");
    std::vector<std::string> attachments;
    // A selection too small to grab has no picture to attach.
    if (content != MailContent::Text && capture.picture && !capture.picture->isEmpty()) {
      const std::string picture = system_.temporaryDirectory() + Format("%sCapture.gif", name);
      // The file has to exist before SendMail gets its path, and it is not removed here after the
      // call.
      saveGif(*capture.picture, picture);
      attachments.push_back(picture);
    }
    if (content == MailContent::Support)
      attachments.push_back(PathMerge(PathMerge(Host().executablePath(), ".Ini"), system_.windowsDirectory()));
    // The placeholder recipient is for the user to replace in the mail dialog.
    const std::string to = content == MailContent::Support ? ReadString(kMailHome) : "address...";
    SendMail(4 | 16, to, subject, body, attachments);
  }

 private:
  TextActionSystem& system_;
};

}  // namespace

std::string SumText(long double sum) {
  // The search for '.' below needs the "C" locale; with a decimal comma each sum would look like
  // one that is not finite.
  ClassicNumbers classic;
  const std::string wide = formatLongDouble(20, sum);
  // The position of the point is the number of characters before it, a minus sign or a leading
  // zero included. For 1232.5 it is 4, which leaves 12 decimals: "1232.500000000000". For 0.1 +
  // 0.2 it is 1, and 15 decimals round the binary error away to "0.3".
  const std::size_t point = wide.find('.');
  if (point == std::string::npos) return wide;  // not a finite number
  // 16 significant digits; a sum that has more before the point shows none after it.
  std::string text = formatLongDouble(std::max(0, 16 - int(point)), sum);
  // Zeros may be cut only behind a point: without this test a whole number such as "1200" would
  // lose its own. The point goes after the zeros, so "3.000" ends as "3".
  if (text.find('.') != std::string::npos) {
    trimTrailing(text, "0");
    trimTrailing(text, ".");
  }
  return text;
}

std::unique_ptr<CaptureAction> MakeFontexAction(TextActionSystem& system) {
  return std::make_unique<FontexAction>(system);
}
std::unique_ptr<CaptureAction> MakeSearchAction() {
  return std::make_unique<SearchAction>();
}
std::unique_ptr<CaptureAction> MakeInetBrowseAction() {
  return std::make_unique<InetBrowseAction>();
}
std::unique_ptr<CaptureAction> MakeInetMailAction() {
  return std::make_unique<InetMailAction>();
}
std::unique_ptr<CaptureAction> MakeCountAction(TextActionSystem& system) {
  return std::make_unique<CountAction>(system);
}
std::unique_ptr<CaptureAction> MakeSumAction(TextActionSystem& system) {
  return std::make_unique<SumAction>(system);
}
std::unique_ptr<CaptureAction> MakeEmailAction(TextActionSystem& system) {
  return std::make_unique<EmailAction>(system);
}

}  // namespace qlet::app
