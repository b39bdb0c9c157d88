// The build step that writes a program's symbol file (symbol_file.h):
//
//   qlet-symdat PROGRAM NM_LISTING OUT.dat [DISASSEMBLY LINE_TABLE]
//
// PROGRAM is the linked executable (a PE image or a 64-bit ELF file): its headers give the
// image base and the end of its code. NM_LISTING is the output of `nm -C --defined-only
// PROGRAM`: every code symbol in it becomes a function line, named without its parameter
// list. DISASSEMBLY (`objdump -d --no-show-raw-insn`) and LINE_TABLE (`objdump
// --dwarf=decodedline -w`) give the source line of every call. Runs on the build machine, also
// for the Windows builds.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "capture/general/symbol_file.h"

namespace {

using qlet::FunctionSymbol;

struct Image {
  std::uint64_t base = 0;
  std::uint64_t codeEnd = 0;
};

template <typename T>
bool readAt(const std::string& file, std::uint64_t offset, T& value) {
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  std::memcpy(&value, file.data() + offset, sizeof(T));  // both formats are little-endian
  return true;
}

// PE: the image base of the optional header, the end of the last code section.
bool peImage(const std::string& file, Image& image) {
  std::uint32_t header = 0, signature = 0;
  std::uint16_t sections = 0, optionalSize = 0, magic = 0;
  if (!readAt(file, 0x3C, header) || !readAt(file, header, signature) || signature != 0x4550 ||
      !readAt(file, header + 6, sections) || !readAt(file, header + 20, optionalSize) ||
      !readAt(file, header + 24, magic))
    return false;
  const std::uint64_t optional = std::uint64_t(header) + 24;
  if (magic == 0x20B) {
    if (!readAt(file, optional + 24, image.base)) return false;
  } else if (magic == 0x10B) {
    std::uint32_t base = 0;
    if (!readAt(file, optional + 28, base)) return false;
    image.base = base;
  } else {
    return false;
  }
  for (std::uint16_t i = 0; i < sections; ++i) {
    const std::uint64_t section = optional + optionalSize + 40u * i;
    std::uint32_t virtualSize = 0, virtualAddress = 0, characteristics = 0;
    if (!readAt(file, section + 8, virtualSize) || !readAt(file, section + 12, virtualAddress) ||
        !readAt(file, section + 36, characteristics))
      return false;
    if (characteristics & 0x20)  // IMAGE_SCN_CNT_CODE
      image.codeEnd = std::max(image.codeEnd, image.base + virtualAddress + virtualSize);
  }
  return image.codeEnd != 0;
}

// 64-bit ELF: linked at 0 (position independent) or at its addresses; the loader's offset is
// what the program subtracts. The end of the last executable section.
bool elfImage(const std::string& file, Image& image) {
  if (file.size() < 64 ||
      file.compare(0, 4,
                   "\x7F"
                   "ELF") != 0 ||
      file[4] != 2)
    return false;
  std::uint64_t sectionTable = 0;
  std::uint16_t entrySize = 0, count = 0;
  if (!readAt(file, 0x28, sectionTable) || !readAt(file, 0x3A, entrySize) || !readAt(file, 0x3C, count) ||
      entrySize < 40)
    return false;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint64_t section = sectionTable + std::uint64_t(entrySize) * i;
    std::uint64_t flags = 0, address = 0, size = 0;
    if (!readAt(file, section + 8, flags) || !readAt(file, section + 16, address) ||
        !readAt(file, section + 32, size))
      return false;
    if (flags & 0x4)  // SHF_EXECINSTR
      image.codeEnd = std::max(image.codeEnd, address + size);
  }
  image.base = 0;
  return image.codeEnd != 0;
}

bool endsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// "ns::Type::run[abi:cxx11](int, char const*) const [clone .cold]" -> "ns::Type::run"; names
// without a parameter list stay as they are.
std::string shortName(std::string name) {
  if (const std::size_t clone = name.find(" [clone "); clone != std::string::npos) name.resize(clone);
  for (std::size_t tag; (tag = name.find("[abi:cxx11]")) != std::string::npos;) name.erase(tag, 11);
  for (bool again = true; again;) {
    again = false;
    for (std::string_view tail : {" const", " volatile", " &&", " &", " noexcept"})
      if (endsWith(name, tail)) {
        name.resize(name.size() - tail.size());
        again = true;
      }
  }
  if (name.empty() || name.back() != ')') return name;
  int depth = 0;
  for (std::size_t i = name.size(); i-- > 0;) {
    if (name[i] == ')') ++depth;
    if (name[i] == '(' && --depth == 0) return i == 0 ? name : name.substr(0, i);
  }
  return name;
}

bool readText(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "qlet-symdat: cannot read %s\n", path);
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) {
    std::fprintf(stderr, "usage: qlet-symdat PROGRAM NM_LISTING OUT.dat [DISASSEMBLY LINE_TABLE]\n");
    return 2;
  }
  std::ifstream programFile(argv[1], std::ios::binary);
  const std::string program{std::istreambuf_iterator<char>(programFile), std::istreambuf_iterator<char>()};
  Image image;
  if (!peImage(program, image) && !elfImage(program, image)) {
    std::fprintf(stderr, "qlet-symdat: %s is neither a PE image nor a 64-bit ELF file\n", argv[1]);
    return 1;
  }
  std::ifstream listing(argv[2]);
  if (!listing) {
    std::fprintf(stderr, "qlet-symdat: cannot read %s\n", argv[2]);
    return 1;
  }
  std::vector<FunctionSymbol> functions;
  std::string line;
  while (std::getline(listing, line)) {
    // "0000000140001550 T name with blanks(int)"
    const std::size_t first = line.find(' ');
    if (first == std::string::npos || line.size() < first + 4 || line[first + 2] != ' ') continue;
    const char type = line[first + 1];
    if (type != 'T' && type != 't' && type != 'W' && type != 'w') continue;
    std::string name = line.substr(first + 3);
    if (name.empty() || name[0] == '.') continue;  // section and local labels
    std::uint64_t address = 0;
    if (std::from_chars(line.data(), line.data() + first, address, 16).ptr != line.data() + first) continue;
    functions.push_back({address, shortName(std::move(name))});
  }
  std::string moduleName = argv[1];
  if (const std::size_t slash = moduleName.find_last_of("/\\"); slash != std::string::npos)
    moduleName.erase(0, slash + 1);
  std::vector<qlet::CallSite> callSites;
  if (argc == 6) {
    std::string disassembly, lineTable;
    if (!readText(argv[4], disassembly) || !readText(argv[5], lineTable)) return 1;
    callSites = qlet::CallSitesFromLineTable(lineTable, qlet::CallReturnAddresses(disassembly));
  }
  const std::string bytes =
      qlet::WriteSymbolFile(moduleName, image.base, image.codeEnd, std::move(functions), std::move(callSites));
  // Written whole under a temporary name, then renamed: a failed build leaves no half file.
  const std::string temporary = std::string(argv[3]) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "qlet-symdat: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[3]) != 0) {
    std::fprintf(stderr, "qlet-symdat: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
