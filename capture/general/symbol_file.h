#pragma once

// The symbol file of a program: NAME.dat beside NAME.exe, made at build time from the
// linker's symbols (symbol_file_tool.cpp runs on the output of `nm -C`), read by BackTrace
// so that crash traces name functions.
//
// The file is text whose every byte is XOR-ed with kSymbolFileKey (so that it does not read
// as a plain list of the program's insides). Unscrambled, it is lines ending in "\n":
//
//   QLETSYM 1                 signature and version
//   B 140000000               the image base the program was linked at (hex)
//   E 140023420               the end of its code (hex; addresses from here on are not named)
//   M qlet.exe                the module's name
//   F 140001550 BackTrace     a function: its linked start address (hex) and name, one line
//   ...                         per function, addresses strictly increasing, all below E
//   C 1A2B3C4D                FNV-1a (32 bits, hex) of every byte before this line
//
// Names hold no line feed and are at most kMaxSymbolName bytes. Anything else (a missing or
// unknown line, a bad number, addresses out of order, a wrong check sum, bytes after the
// check line) makes the whole file unusable: the trace then shows addresses only.
//
// This file is plain C++ without the rest of the library: the build runs the writer on the
// build machine.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlet {

inline constexpr unsigned char kSymbolFileKey = 0xA7;
inline constexpr std::size_t kMaxSymbolName = 255;
// Larger files are not read: no program of ours comes near.
inline constexpr std::size_t kMaxSymbolFileBytes = 64u << 20;

struct FunctionSymbol {
  std::uint64_t address = 0;  // linked address
  std::string name;
};

class SymbolTable {
 public:
  // The table of a file image as stored (scrambled); nullopt when it is damaged in any way.
  static std::optional<SymbolTable> Parse(std::string_view scrambled);

  // The function that holds the linked address (the nearest symbol at or below it), or
  // nullptr for an address outside the program's code.
  const FunctionSymbol* find(std::uint64_t linkedAddress) const;

  std::uint64_t imageBase() const { return imageBase_; }
  std::uint64_t codeEnd() const { return codeEnd_; }
  const std::string& module() const { return module_; }
  const std::vector<FunctionSymbol>& functions() const { return functions_; }

 private:
  std::uint64_t imageBase_ = 0;
  std::uint64_t codeEnd_ = 0;
  std::string module_;
  std::vector<FunctionSymbol> functions_;
};

// The scrambled file image. `functions` may come in any order and with several names for one
// address (the first is kept); names are cut to kMaxSymbolName and line breaks become
// blanks; functions at or past `codeEnd` are left out.
std::string WriteSymbolFile(std::string_view module, std::uint64_t imageBase, std::uint64_t codeEnd,
                            std::vector<FunctionSymbol> functions);

// XOR with kSymbolFileKey: scrambles and unscrambles.
void ScrambleSymbolBytes(std::string& bytes);

}  // namespace qlet
