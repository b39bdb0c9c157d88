#pragma once

// The symbol file of a program: NAME.dat beside NAME.exe, made at build time from the
// linker's symbols (symbol_file_tool.cpp runs on the output of `nm -C`) and the debug line
// table, read by BackTrace so that crash traces name functions and source lines.
//
// The file is text whose every byte is XOR-ed with kSymbolFileKey (so that it does not read
// as a plain list of the program's insides). Unscrambled, it is lines ending in "\n":
//
//   QLETSYM 2                 signature and version
//   B 140000000               the image base the program was linked at (hex)
//   E 140023420               the end of its code (hex; addresses from here on are not named)
//   M qlet.exe                the module's name
//   F 140001550 BackTrace     a function: its linked start address (hex) and name, one line
//   ...                         per function, addresses strictly increasing, all below E
//   S general/error_frame.cpp a source file ("folder/name"), numbered from 0 in file order
//   L 140001563 0 152         a call's return address (hex), the number of its source file
//   ...                         and the line of the call (decimal, 1 to 9999999); addresses
//                               strictly increasing, all below E; a file is named before use
//   C 1A2B3C4D                FNV-1a (32 bits, hex) of every byte before this line
//
// Only return addresses get lines: a trace is made of nothing else, and the file stays small
// (one line per call site instead of the whole line table).
//
// Names and source files hold no line feed and are at most kMaxSymbolName bytes. F, S and L
// lines come in that order. Anything else (a missing or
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

// The source line of a call, filed under the call's return address.
struct CallSite {
  std::uint64_t returnAddress = 0;  // linked address
  std::string file;                 // "folder/name"
  std::uint32_t line = 0;
};

class SymbolTable {
 public:
  // The table of a file image as stored (scrambled); nullopt when it is damaged in any way.
  static std::optional<SymbolTable> Parse(std::string_view scrambled);

  // The function that holds the linked address (the nearest symbol at or below it), or
  // nullptr for an address outside the program's code.
  const FunctionSymbol* find(std::uint64_t linkedAddress) const;
  // "folder/name:line" of the call that returns to the linked address; empty when the file
  // knows no call there.
  std::string sourceLineOf(std::uint64_t returnAddress) const;

  std::uint64_t imageBase() const { return imageBase_; }
  std::uint64_t codeEnd() const { return codeEnd_; }
  const std::string& module() const { return module_; }
  const std::vector<FunctionSymbol>& functions() const { return functions_; }

 private:
  std::uint64_t imageBase_ = 0;
  std::uint64_t codeEnd_ = 0;
  std::string module_;
  std::vector<FunctionSymbol> functions_;
  struct Line {
    std::uint64_t address;
    std::uint32_t file;
    std::uint32_t line;
  };
  std::vector<std::string> files_;
  std::vector<Line> lines_;
};

// The scrambled file image. `functions` may come in any order and with several names for one
// address (the first is kept); names are cut to kMaxSymbolName and line breaks become
// blanks; functions at or past `codeEnd` are left out.
// Call sites likewise: sorted, the first of an address kept, those past the code, without a
// file or with a line outside 1..9999999 left out.
std::string WriteSymbolFile(std::string_view module, std::uint64_t imageBase, std::uint64_t codeEnd,
                            std::vector<FunctionSymbol> functions, std::vector<CallSite> callSites = {});

// Build-time readers of binutils' output (objdump), for the writer.
// The return addresses of `objdump -d --no-show-raw-insn`: the address of each instruction
// that follows a call.
std::vector<std::uint64_t> CallReturnAddresses(std::string_view disassembly);
// The call sites of those return addresses, from `objdump --dwarf=decodedline`: the row that
// covers the call (the byte before its return address); files named "folder/name".
std::vector<CallSite> CallSitesFromLineTable(std::string_view lineTable, std::vector<std::uint64_t> returns);

// XOR with kSymbolFileKey: scrambles and unscrambles.
void ScrambleSymbolBytes(std::string& bytes);

}  // namespace qlet
