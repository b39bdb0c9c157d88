#include "capture/general/symbol_file.h"

#include <algorithm>
#include <charconv>

namespace qlet {
namespace {

constexpr std::string_view kSignature = "QLETSYM 1";

std::uint32_t fnv1a32(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

std::string hex(std::uint64_t value) {
  char text[17];
  const auto result = std::to_chars(text, text + sizeof text, value, 16);
  std::string out(text, result.ptr);
  for (char& c : out) c = char(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
  return out;
}

// Upper-case hex digits only, 1 to 16 of them.
std::optional<std::uint64_t> parseHex(std::string_view text) {
  if (text.empty() || text.size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    value = value << 4 | std::uint64_t(digit);
  }
  return value;
}

// Splits "TAG rest" (one blank); nullopt when the line is not of that form.
std::optional<std::string_view> field(std::string_view line, char tag) {
  if (line.size() < 3 || line[0] != tag || line[1] != ' ') return std::nullopt;
  return line.substr(2);
}

std::optional<std::uint64_t> hexLine(std::string_view line, char tag) {
  const auto rest = field(line, tag);
  return rest ? parseHex(*rest) : std::nullopt;
}

std::string cleanName(std::string_view name) {
  std::string out(name.substr(0, kMaxSymbolName));
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

}  // namespace

void ScrambleSymbolBytes(std::string& bytes) {
  for (char& c : bytes) c = char(static_cast<unsigned char>(c) ^ kSymbolFileKey);
}

std::string WriteSymbolFile(std::string_view module, std::uint64_t imageBase, std::uint64_t codeEnd,
                            std::vector<FunctionSymbol> functions) {
  std::stable_sort(functions.begin(), functions.end(),
                   [](const FunctionSymbol& a, const FunctionSymbol& b) { return a.address < b.address; });
  std::string text;
  text += kSignature;
  text += "\nB " + hex(imageBase) + "\nE " + hex(codeEnd) + "\nM " +
          (module.empty() ? std::string("?") : cleanName(module)) + "\n";
  bool any = false;
  std::uint64_t last = 0;
  for (const FunctionSymbol& function : functions) {
    if (function.address >= codeEnd || function.name.empty()) continue;
    if (any && function.address == last) continue;  // the first name of an address wins
    text += "F " + hex(function.address) + " " + cleanName(function.name) + "\n";
    any = true;
    last = function.address;
  }
  text += "C " + hex(fnv1a32(text)) + "\n";
  ScrambleSymbolBytes(text);
  return text;
}

std::optional<SymbolTable> SymbolTable::Parse(std::string_view scrambled) {
  if (scrambled.size() > kMaxSymbolFileBytes) return std::nullopt;
  std::string text(scrambled);
  ScrambleSymbolBytes(text);
  // The check line closes the file; everything before it is summed.
  if (text.size() < 2 || text.back() != '\n') return std::nullopt;
  const std::size_t checkStart = text.rfind('\n', text.size() - 2);
  if (checkStart == std::string::npos) return std::nullopt;
  const std::string_view body = std::string_view(text).substr(0, checkStart + 1);
  const auto check =
      hexLine(std::string_view(text).substr(checkStart + 1, text.size() - checkStart - 2), 'C');
  if (!check || *check != fnv1a32(body)) return std::nullopt;

  SymbolTable table;
  std::size_t position = 0;
  int lineNumber = 0;
  while (position < body.size()) {
    const std::size_t end = body.find('\n', position);  // body ends in "\n"
    const std::string_view line = body.substr(position, end - position);
    position = end + 1;
    switch (lineNumber++) {
      case 0:
        if (line != kSignature) return std::nullopt;
        continue;
      case 1: {
        const auto base = hexLine(line, 'B');
        if (!base) return std::nullopt;
        table.imageBase_ = *base;
        continue;
      }
      case 2: {
        const auto codeEnd = hexLine(line, 'E');
        if (!codeEnd) return std::nullopt;
        table.codeEnd_ = *codeEnd;
        continue;
      }
      case 3: {
        const auto moduleName = field(line, 'M');
        if (!moduleName || moduleName->size() > kMaxSymbolName) return std::nullopt;
        table.module_ = std::string(*moduleName);
        continue;
      }
      default:
        break;
    }
    const auto rest = field(line, 'F');
    if (!rest) return std::nullopt;
    const std::size_t blank = rest->find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const auto address = parseHex(rest->substr(0, blank));
    const std::string_view name = rest->substr(blank + 1);
    if (!address || name.empty() || name.size() > kMaxSymbolName || *address >= table.codeEnd_ ||
        (!table.functions_.empty() && *address <= table.functions_.back().address))
      return std::nullopt;
    table.functions_.push_back({*address, std::string(name)});
  }
  if (lineNumber < 4) return std::nullopt;
  return table;
}

const FunctionSymbol* SymbolTable::find(std::uint64_t linkedAddress) const {
  if (linkedAddress >= codeEnd_) return nullptr;
  auto after = std::upper_bound(
      functions_.begin(), functions_.end(), linkedAddress,
      [](std::uint64_t address, const FunctionSymbol& function) { return address < function.address; });
  if (after == functions_.begin()) return nullptr;
  return &*std::prev(after);
}

}  // namespace qlet
