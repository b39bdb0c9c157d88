/*
 * Turns function addresses and call sites into a compact text table and reads it back to name the
 * function or source line of an address. WriteSymbolFile sorts and filters its input, writes
 * header, F, S and L lines, appends a checksum line and scrambles the text last.
 * SymbolTable::Parse undoes these steps in reverse and refuses the whole file at the first
 * deviation, which leaves the strictly rising addresses that the binary searches in find and
 * sourceLineOf need. CallReturnAddresses and CallSitesFromLineTable prepare the call sites from a
 * disassembly and a line table; addresses from all sources must be in the same linked address
 * space.
 */
#include "capture/general/symbol_file.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace qlet {
namespace {

// Parse compares the whole first line with this text, so a file with any other signature is
// refused.
constexpr std::string_view kSignature = "QLETSYM 2";
// The writer skips lines above this limit and Parse refuses a file containing one, so both sides
// must share it.
constexpr std::uint32_t kMaxSourceLine = 9999999;

// FNV-1a: XOR first, then multiply, wrapping at 32 bits. Bytes are taken as unsigned so that those
// above 0x7F are not sign-extended. Writer and parser must compute the same sum.
std::uint32_t fnv1a32(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

std::string hex(std::uint64_t value) {
  // 64 bits need at most 16 hex digits, so the conversion cannot run out of room. The digits come
  // out in lower case and are raised afterwards because parseHex accepts only upper case.
  char text[17];
  const auto result = std::to_chars(text, text + sizeof text, value, 16);
  std::string out(text, result.ptr);
  for (char& c : out) c = char(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
  return out;
}

// Upper-case hex digits only, 1 to 16 of them.
std::optional<std::uint64_t> parseHex(std::string_view text) {
  // Sixteen digits are exactly 64 bits, so the shifts below never push out a set bit. "1A" gives
  // 1, then 1 * 16 + 10 = 26.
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
  // At least one character must follow the blank, so a line with an empty value does not count as
  // a field.
  if (line.size() < 3 || line[0] != tag || line[1] != ' ') return std::nullopt;
  return line.substr(2);
}

std::optional<std::uint64_t> hexLine(std::string_view line, char tag) {
  const auto rest = field(line, tag);
  return rest ? parseHex(*rest) : std::nullopt;
}

// Decimal digits only, 1 to 10 of them, within 32 bits.
std::optional<std::uint32_t> parseDecimal(std::string_view text) {
  // Ten digits fit easily into 64 bits, so one range check after the loop is enough.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + std::uint64_t(c - '0');
  }
  if (value > 0xFFFFFFFFu) return std::nullopt;
  return std::uint32_t(value);
}

// Cuts the next blank-separated word off `text`.
std::string_view nextWord(std::string_view& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    text = {};
    return {};
  }
  // The blank after the word stays in `text`. Parse relies on this: after the last word the rest
  // is empty only if nothing at all follows, not even a blank.
  const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
  const std::string_view word = text.substr(start, end - start);
  text.remove_prefix(end);
  return word;
}

// "/work/main/capture/general/log.cpp" -> "general/log.cpp", as assertions name their source.
std::string lastFolderAndName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  // A separator at position 0 is handled here because `slash - 1` would wrap around and search the
  // whole path again.
  if (slash == std::string_view::npos || slash == 0) return std::string(path);
  const std::size_t folder = path.find_last_of("/\\", slash - 1);
  return std::string(path.substr(folder == std::string_view::npos ? 0 : folder + 1));
}

std::string_view baseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Keeps names within what Parse accepts: it refuses longer ones, and a line feed inside a name
// would split the entry into two lines.
std::string cleanName(std::string_view name) {
  std::string out(name.substr(0, kMaxSymbolName));
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

}  // namespace

// XOR with the same key is its own inverse, so the writer and Parse both call this function.
void ScrambleSymbolBytes(std::string& bytes) {
  for (char& c : bytes) c = char(static_cast<unsigned char>(c) ^ kSymbolFileKey);
}

std::string WriteSymbolFile(std::string_view module, std::uint64_t imageBase, std::uint64_t codeEnd,
                            std::vector<FunctionSymbol> functions, std::vector<CallSite> callSites) {
  // The sort is stable so that among several names for one address the caller's first one stays in
  // front.
  std::stable_sort(functions.begin(), functions.end(),
                   [](const FunctionSymbol& a, const FunctionSymbol& b) { return a.address < b.address; });
  std::string text;
  text += kSignature;
  // An empty module name is written as "?", since Parse requires a value on the M line.
  text += "\nB " + hex(imageBase) + "\nE " + hex(codeEnd) + "\nM " +
          (module.empty() ? std::string("?") : cleanName(module)) + "\n";
  bool any = false;
  std::uint64_t last = 0;
  for (const FunctionSymbol& function : functions) {
    // Parse would refuse the entire file over one such entry, so it is dropped here.
    if (function.address >= codeEnd || function.name.empty()) continue;
    if (any && function.address == last) continue;  // the first name of an address wins
    text += "F " + hex(function.address) + " " + cleanName(function.name) + "\n";
    any = true;
    last = function.address;
  }
  std::stable_sort(callSites.begin(), callSites.end(),
                   [](const CallSite& a, const CallSite& b) { return a.returnAddress < b.returnAddress; });
  std::map<std::string, std::uint32_t> fileNumbers;
  // L lines are collected apart because a new file name can turn up at any call site, while Parse
  // wants all S lines ahead of the first L line.
  std::string lines;
  // Resetting `any` makes the address left in `last` by the functions irrelevant. The flag is also
  // what lets address 0 be a valid first entry.
  any = false;
  for (const CallSite& site : callSites) {
    if (site.returnAddress >= codeEnd || site.file.empty() || site.line == 0 || site.line > kMaxSourceLine)
      continue;
    if (any && site.returnAddress == last) continue;
    const std::string file = cleanName(site.file);
    // The size is taken before the insertion, so the first file gets 0 and the next 1, matching
    // its index in Parse's file list. A known file keeps its number.
    const auto [known, added] = fileNumbers.emplace(file, std::uint32_t(fileNumbers.size()));
    if (added) text += "S " + file + "\n";
    lines += "L " + hex(site.returnAddress) + " " + std::to_string(known->second) + " " + std::to_string(site.line) +
             "\n";
    any = true;
    last = site.returnAddress;
  }
  text += lines;
  // The sum covers everything up to and including the line feed before the C line, which is the
  // range Parse sums.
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
  // The search starts before the final line feed and so finds the one that ends the line above the
  // check line.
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
    // Each `continue` goes on with the next line of the outer loop; only lines after the four
    // header lines reach the code below the switch.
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
    // F, S and L lines, in that order.
    if (const auto file = field(line, 'S')) {
      if (!table.lines_.empty() || file->size() > kMaxSymbolName) return std::nullopt;
      table.files_.emplace_back(*file);
      continue;
    }
    // `rest` is a modifiable copy because each nextWord call consumes it, so address, file number
    // and line number must be read in this order.
    if (auto rest = field(line, 'L')) {
      const auto address = parseHex(nextWord(*rest));
      const auto file = parseDecimal(nextWord(*rest));
      const auto number = parseDecimal(nextWord(*rest));
      // The file number is checked here so that sourceLineOf can index without a test, and rising
      // addresses are required for its binary search.
      if (!address || !file || !number || !rest->empty() || *file >= table.files_.size() || *number == 0 ||
          *number > kMaxSourceLine || *address >= table.codeEnd_ ||
          (!table.lines_.empty() && *address <= table.lines_.back().address))
        return std::nullopt;
      table.lines_.push_back({*address, *file, *number});
      continue;
    }
    const auto rest = field(line, 'F');
    // Once a file name has been read no function may follow. This also bars functions after L
    // lines, since those need a file.
    if (!rest || !table.files_.empty()) return std::nullopt;
    // Only the first blank separates, so a function name may itself contain blanks.
    const std::size_t blank = rest->find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const auto address = parseHex(rest->substr(0, blank));
    const std::string_view name = rest->substr(blank + 1);
    if (!address || name.empty() || name.size() > kMaxSymbolName || *address >= table.codeEnd_ ||
        (!table.functions_.empty() && *address <= table.functions_.back().address))
      return std::nullopt;
    table.functions_.push_back({*address, std::string(name)});
  }
  // A body that stops inside the header is refused, while a complete header without entries is a
  // valid, empty table.
  if (lineNumber < 4) return std::nullopt;
  return table;
}

const FunctionSymbol* SymbolTable::find(std::uint64_t linkedAddress) const {
  if (linkedAddress >= codeEnd_) return nullptr;
  // Finds the first function that starts above the address and steps back one. With functions at
  // 0x1000 and 0x1200, 0x11FF gives the first and 0x1200 the second. No function sizes are stored,
  // so a gap belongs to the function before it. The pointer refers into this table.
  auto after = std::upper_bound(
      functions_.begin(), functions_.end(), linkedAddress,
      [](std::uint64_t address, const FunctionSymbol& function) { return address < function.address; });
  if (after == functions_.begin()) return nullptr;
  return &*std::prev(after);
}

std::string SymbolTable::sourceLineOf(std::uint64_t returnAddress) const {
  // Unlike find, this needs an exact match: an address between two recorded call sites yields an
  // empty string.
  const auto found = std::lower_bound(lines_.begin(), lines_.end(), returnAddress,
                                      [](const Line& entry, std::uint64_t address) { return entry.address < address; });
  if (found == lines_.end() || found->address != returnAddress) return {};
  return files_[found->file] + ":" + std::to_string(found->line);
}

std::vector<std::uint64_t> CallReturnAddresses(std::string_view disassembly) {
  // "    140001563:\tcall   140001600 <name>": an instruction; the one after a call is where
  // the call returns to. Function headers ("0000000140001550 <name>:") and other lines
  // are no instructions.
  std::vector<std::uint64_t> returns;
  // Skipped lines leave the flag alone, so a call that ends one function takes the first
  // instruction after the next header as its return address.
  bool afterCall = false;
  while (!disassembly.empty()) {
    const std::size_t end = std::min(disassembly.find('\n'), disassembly.size());
    std::string_view line = disassembly.substr(0, end);
    disassembly.remove_prefix(std::min(end + 1, disassembly.size()));
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) continue;
    line.remove_prefix(start);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 16) continue;
    std::uint64_t address = 0;
    if (std::from_chars(line.data(), line.data() + colon, address, 16).ptr != line.data() + colon) continue;
    std::string_view rest = line.substr(colon + 1);
    // The first word after the colon is taken as the mnemonic, so the listing must not show
    // instruction bytes there.
    const std::string_view mnemonic = nextWord(rest);
    if (mnemonic.empty()) continue;
    if (afterCall) returns.push_back(address);
    afterCall = mnemonic.starts_with("call");
  }
  return returns;
}

std::vector<CallSite> CallSitesFromLineTable(std::string_view lineTable, std::vector<std::uint64_t> returns) {
  struct Row {
    std::uint64_t address;
    std::string file;  // empty: the end of a sequence
    std::uint32_t line;
  };
  // Rows name their file by its base name; the headers ("/src/capture/general/log.cpp:")
  // give the folders.
  std::vector<std::string_view> lines;
  for (std::string_view rest = lineTable; !rest.empty();) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  // Filled in a pass of its own before any row is read, so a row finds its folder wherever the
  // header stands.
  std::map<std::string_view, std::string> folders;  // base name -> "folder/name"
  for (std::string_view line : lines) {
    if (line.starts_with("CU: ")) line.remove_prefix(4);
    if (line.size() < 2 || line.back() != ':' || line.find_first_of(" \t") != std::string_view::npos) continue;
    const std::string_view path = line.substr(0, line.size() - 1);
    if (path.find_first_of("/\\") != std::string_view::npos) folders[baseName(path)] = lastFolderAndName(path);
  }
  std::vector<Row> rows;
  for (std::string_view line : lines) {
    std::string_view rest = line;
    const std::string_view name = nextWord(rest);
    const std::string_view number = nextWord(rest);
    const std::string_view address = nextWord(rest);
    if (name.empty() || !address.starts_with("0x") || address.size() < 3) continue;
    std::uint64_t value = 0;
    if (std::from_chars(address.data() + 2, address.data() + address.size(), value, 16).ptr !=
        address.data() + address.size())
      continue;
    // An end marker is kept as a row without a file. Otherwise addresses behind the end of a
    // sequence would be credited to its last source line.
    if (number == "-") {
      rows.push_back({value, {}, 0});
      continue;
    }
    const auto lineNumber = parseDecimal(number);
    if (!lineNumber) continue;
    const auto folder = folders.find(name);
    rows.push_back({value, folder == folders.end() ? std::string(name) : folder->second, *lineNumber});
  }
  // By address; of rows at one address the last one counts.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.address < b.address; });
  std::sort(returns.begin(), returns.end());
  std::vector<CallSite> sites;
  for (std::uint64_t returnAddress : returns) {
    // Subtracting one below would wrap 0 to the highest address.
    if (returnAddress == 0) continue;
    const auto after = std::upper_bound(rows.begin(), rows.end(), returnAddress - 1,
                                        [](std::uint64_t address, const Row& row) { return address < row.address; });
    if (after == rows.begin()) continue;
    const Row& row = *std::prev(after);
    if (row.file.empty() || row.line == 0) continue;
    // The unreduced return address is stored, because sourceLineOf searches for exactly that
    // value.
    sites.push_back({returnAddress, row.file, row.line});
  }
  return sites;
}

}  // namespace qlet
