/*
 * Checks the symbol file from writing to reading to use in a trace. The first tests build images
 * with WriteSymbolFile and read them back with SymbolTable::Parse, looking at what the writer
 * sorts, drops and cuts and at which function or line an address gets. One test feeds the two
 * objdump readers small listings, and another hands Parse damaged images that it has to refuse
 * whole. The SymbolTraceTest cases then put a file on disk, install a host with fixed return
 * addresses and compare the text of BackTrace. Those cases share the installed host and the loaded
 * symbols, so SetUp and TearDown reload the symbols around every test.
 */
#include "capture/general/symbol_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "capture/general/error_frame.h"
#include "capture/general/scratch_settings_test.h"
#include "capture/general/test_host.h"

namespace qlet {
namespace {

// With the code end of 0x140004000 that sampleFile passes, three of the five entries survive, in
// the order First, Second, Third. SecondAlias loses to the earlier entry of its address, and
// 0x140009000 lies past the end.
std::vector<FunctionSymbol> sampleFunctions() {
  // Out of order, a second name for one address, one past the end of the code.
  return {{0x140002000, "qlet::Second"},
          {0x140001000, "qlet::First"},
          {0x140002000, "qlet::SecondAlias"},
          {0x140003000, "qlet::Third"},
          {0x140009000, "past the code"}};
}

std::string sampleFile() {
  return WriteSymbolFile("Q-Let.exe", 0x140000000, 0x140004000, sampleFunctions());
}

TEST(SymbolFile, RoundTripKeepsSortedFunctionsAndScramblesEveryByte) {
  const std::string file = sampleFile();
  // No readable trace of the names in the stored bytes.
  EXPECT_EQ(std::string::npos, file.find("qlet::"));
  EXPECT_EQ(std::string::npos, file.find("QLETSYM"));

  const auto table = SymbolTable::Parse(file);
  ASSERT_TRUE(table);
  EXPECT_EQ(0x140000000u, table->imageBase());
  EXPECT_EQ(0x140004000u, table->codeEnd());
  EXPECT_EQ("Q-Let.exe", table->module());
  ASSERT_EQ(3u, table->functions().size());
  EXPECT_EQ("qlet::First", table->functions()[0].name);
  EXPECT_EQ("qlet::Second", table->functions()[1].name);
  EXPECT_EQ(0x140003000u, table->functions()[2].address);

  // XOR with one constant key undoes itself, so the call that scrambles also gives back the plain
  // text.
  std::string plain = file;
  ScrambleSymbolBytes(plain);
  // Position 0 means the image starts with exactly these lines. First leads although it was handed
  // over second, which shows the sorting in the stored text too.
  EXPECT_EQ(0u, plain.find("QLETSYM 2\nB 140000000\nE 140004000\nM Q-Let.exe\nF 140001000 qlet::First\n"));
}

TEST(SymbolFile, CallSitesAreFiledUnderTheirReturnAddresses) {
  // The sites come unsorted, 0x401020 before 0x401010, since the writer has to order them: the
  // reader refuses addresses that do not increase.
  const auto table = SymbolTable::Parse(WriteSymbolFile(
      "Q-Let.exe", 0x400000, 0x404000, {{0x401000, "qlet::First"}},
      {{0x401020, "general/log.cpp", 88},
       {0x401010, "general/settings.cpp", 120},
       {0x401020, "general/other.cpp", 1},    // a second site for one address: the first wins
       {0x401030, "general/log.cpp", 0},      // no line
       {0x401040, "", 5},                     // no file
       {0x404000, "general/log.cpp", 9}}));  // past the code
  ASSERT_TRUE(table);
  EXPECT_EQ("general/settings.cpp:120", table->sourceLineOf(0x401010));
  EXPECT_EQ("general/log.cpp:88", table->sourceLineOf(0x401020));
  // A line needs an exact return address, unlike a function, which covers a range: 0x401011 and
  // 0x40101F sit just beside the two known sites and get nothing.
  for (std::uint64_t nothing : {0x401011u, 0x40101Fu, 0x401030u, 0x401040u, 0x404000u, 0u})
    EXPECT_EQ("", table->sourceLineOf(nothing)) << std::hex << nothing;
}

// What binutils print, cut down: the two readers find each call's return address and the
// source line the call was made on.
TEST(SymbolFile, CallSitesFromObjdumpListings) {
  // The call at 0x100b ends its function, so its return address is the first instruction of the
  // next one, 0x1010. The reader must carry a pending call across the blank line and the symbol
  // heading.
  const std::string disassembly =
      "\n"
      "qlet:     file format elf64-x86-64\n"
      "\n"
      "0000000000001000 <first>:\n"
      "    1000:\tpush   %rbp\n"
      "    1001:\tcall   1100 <second>\n"
      "    1006:\tmov    %eax,%ebx\n"
      "    1008:\tcall   *%rax\n"
      "    100a:\tret\n"
      "    100b:\tcall   1100 <second>\n"
      "\n"
      "0000000000001010 <third>:\n"
      "    1010:\tnop\n"
      "\t...\n";
  EXPECT_EQ((std::vector<std::uint64_t>{0x1006, 0x100a, 0x1010}), CallReturnAddresses(disassembly));

  // A row with "-" for its line number ends a sequence: from that address on no line applies until
  // another row begins. That is why 0x2000 finds nothing after the end at 0x1010.
  const std::string lineTable =
      "Contents of the .debug_line section:\n"
      "\n"
      "CU: /src/capture/general/first.cpp:\n"
      "File name                            Line number    Starting address    View    Stmt\n"
      "first.cpp                                     10              0x1000               x\n"
      "first.cpp                                     11              0x1001               x\n"
      "\n"
      "/usr/include/c++/12/bits/stl_vector.h:\n"
      "stl_vector.h                                 1234              0x1006               x\n"
      "stl_vector.h                                 1235              0x1008\n"
      "stl_vector.h                                    -              0x100a\n"
      "first.cpp                                     20              0x100b               x\n"
      "first.cpp                                     21              0x100b       1       x\n"
      "first.cpp                                      -              0x1010\n";
  const std::vector<CallSite> sites =
      CallSitesFromLineTable(lineTable, {0x1010, 0x1006, 0x100a, 0x2000, 0x0FFF});
  // 0x0FFF comes before every row, 0x2000 after the end of the last sequence.
  ASSERT_EQ(3u, sites.size());
  EXPECT_EQ(0x1006u, sites[0].returnAddress);
  EXPECT_EQ("general/first.cpp", sites[0].file);  // the row names the base; the header the folder
  EXPECT_EQ(11u, sites[0].line);
  EXPECT_EQ("bits/stl_vector.h", sites[1].file);  // a call inlined from a header
  EXPECT_EQ(1235u, sites[1].line);
  EXPECT_EQ(0x1010u, sites[2].returnAddress);
  EXPECT_EQ(21u, sites[2].line);  // of two rows at one address, the last
}

TEST(SymbolFile, LongAndMultiLineNamesAreKeptToOneLine) {
  const std::string longName(400, 'x');
  // A line feed inside a name would end its line early, and a name over kMaxSymbolName would break
  // the format, so the writer has to mend both or the reader would refuse the whole file.
  const auto table =
      SymbolTable::Parse(WriteSymbolFile("a\nb", 0, 0x100, {{0x10, longName}, {0x20, "two\nlines"}}));
  ASSERT_TRUE(table);
  EXPECT_EQ("a b", table->module());
  EXPECT_EQ(kMaxSymbolName, table->functions()[0].name.size());
  EXPECT_EQ("two lines", table->functions()[1].name);
}

TEST(SymbolFile, LookupNamesTheNearestFunctionAtOrBelow) {
  const auto table = SymbolTable::Parse(sampleFile());
  ASSERT_TRUE(table);
  struct Case {
    std::uint64_t address;
    const char* name;  // nullptr: nothing
  } cases[] = {
      {0x140000FFF, nullptr},  // before the first function
      {0x140001000, "qlet::First"},  {0x140001FFF, "qlet::First"},
      {0x140002000, "qlet::Second"}, {0x140003ABC, "qlet::Third"},
      {0x140004000, nullptr},  // the end of the code
      {0x7FF612340000, nullptr},     {0, nullptr},
  };
  for (const Case& c : cases) {
    const FunctionSymbol* found = table->find(c.address);
    // A null name marks an address that must find nothing. In the other branch "(none)" stands in
    // for a missing symbol, so a failed lookup is reported instead of dereferencing a null
    // pointer.
    if (!c.name)
      EXPECT_EQ(nullptr, found) << std::hex << c.address;
    else
      EXPECT_EQ(c.name, found ? found->name : "(none)") << std::hex << c.address;
  }
}

TEST(SymbolFile, DamagedFilesAreRejectedWhole) {
  const std::string good = sampleFile();
  std::string plain = good;
  ScrambleSymbolBytes(plain);
  // Rewrites the plain text and scrambles it again with a fresh check line.
  auto resealed = [](std::string body) {
    // The 32-bit FNV-1a start value and prime; the product wraps modulo 2^32. With a matching
    // check sum, a refusal of a resealed body must come from the rule its case breaks.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : body) hash = (hash ^ c) * 16777619u;
    // Room enough: "C ", at most eight hex digits, the line feed and the closing zero make 12
    // bytes.
    char check[16];
    std::snprintf(check, sizeof check, "C %X\n", hash);
    body += check;
    ScrambleSymbolBytes(body);
    return body;
  };
  // The check line holds no other "C ", so the last match is its start. XOR keeps every byte in
  // place, so the same offset also cuts the scrambled image.
  const std::size_t checkLine = plain.rfind("C ");
  const std::string body = plain.substr(0, checkLine);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not scrambled", plain},
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"last byte missing", good.substr(0, good.size() - 1)},
      {"check line missing", good.substr(0, checkLine)},
      {"one byte changed",
       [&] {
         std::string bad = good;
         bad[good.size() / 2] ^= 0x01;
         return bad;
       }()},
      {"bytes after the check", good + good.substr(0, 10)},
      {"older version", resealed("QLETSYM 1" + body.substr(9))},
      {"functions out of order", resealed("QLETSYM 2\nB 0\nE 100\nM m\nF 20 b\nF 10 a\n")},
      {"function twice", resealed("QLETSYM 2\nB 0\nE 100\nM m\nF 10 a\nF 10 b\n")},
      {"function past the end", resealed("QLETSYM 2\nB 0\nE 100\nM m\nF 100 a\n")},
      {"lower-case hex", resealed("QLETSYM 2\nB 0\nE ff\nM m\n")},
      {"number too long", resealed("QLETSYM 2\nB 12345678901234567\nE 100\nM m\n")},
      {"function without a name", resealed("QLETSYM 2\nB 0\nE 100\nM m\nF 10 \n")},
      {"unknown line", resealed("QLETSYM 2\nB 0\nE 100\nM m\nX 10 file.cpp 12\n")},
      {"line of an unnamed file", resealed("QLETSYM 2\nB 0\nE 100\nM m\nS a/b.cpp\nL 10 1 12\n")},
      {"file named after the lines", resealed("QLETSYM 2\nB 0\nE 100\nM m\nS a/b.cpp\nL 10 0 12\nS c\n")},
      {"function after the files", resealed("QLETSYM 2\nB 0\nE 100\nM m\nS a/b.cpp\nF 10 a\n")},
      {"lines out of order", resealed("QLETSYM 2\nB 0\nE 100\nM m\nS a\nL 20 0 1\nL 10 0 2\n")},
      {"line number 0", resealed("QLETSYM 2\nB 0\nE 100\nM m\nS a\nL 10 0 0\n")},
      {"line past the code", resealed("QLETSYM 2\nB 0\nE 100\nM m\nS a\nL 100 0 5\n")},
      {"line with a word more", resealed("QLETSYM 2\nB 0\nE 100\nM m\nS a\nL 10 0 5 x\n")},
      {"line number not decimal", resealed("QLETSYM 2\nB 0\nE 100\nM m\nS a\nL 10 0 1A\n")},
      {"header cut short", resealed("QLETSYM 2\nB 0\n")},
  };
  for (const Case& c : cases) EXPECT_FALSE(SymbolTable::Parse(c.bytes)) << c.what;
  // A file cut anywhere, or with any one byte changed, is refused.
  for (std::size_t size = 0; size < good.size(); ++size)
    EXPECT_FALSE(SymbolTable::Parse(good.substr(0, size))) << "cut at " << size;
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::string bad = good;
    // Flipping 0x20 changes the case of a letter. In the check line that turns a hex digit A into
    // a, the same value, so only the ban on lower-case hex refuses it.
    bad[i] = char(bad[i] ^ 0x20);
    EXPECT_FALSE(SymbolTable::Parse(bad)) << "byte " << i;
  }
  // The resealing itself makes a readable file.
  EXPECT_TRUE(SymbolTable::Parse(resealed("QLETSYM 2\nB 0\nE 100\nM m\nF 10 a\nF 20 b\nS a\nL 15 0 3\n")));
}

// Traces read the symbol file beside the executable and undo the loader's move of the image.
class SymbolTraceTest : public testing::ScratchSettingsTest {
 protected:
  class MovedImageHost : public testing::TestHost {
   public:
    // Linked at 0x400000, loaded at 0x10000000.
    std::uintptr_t moduleBase() override { return 0x10000000u; }
    // Moved back by load base minus link base, 0x10001234 becomes 0x401234, in First and with a
    // known line, and 0x10002010 becomes 0x402010, in Second without one. 0x1FFF0000 lands past
    // the code end, and 0x1000 lies below the loaded image. The requested count is ignored.
    std::vector<std::uintptr_t> returnAddresses(unsigned) override {
      return {0x10001234u, 0x10002010u, 0x1FFF0000u, 0x1000u};
    }
  };

  void SetUp() override {
    ScratchSettingsTest::SetUp();
    host_.exe = dir_ + "Q-Let.exe";
    // The executable's path is set before the host is installed, and the reload follows both, so
    // traces do not rest on symbols found under another host.
    previous_ = SetSystemHost(&host_);
    ReloadTraceSymbols();
  }
  void TearDown() override {
    // host_ dies with the fixture, so the earlier host must be back in place before that.
    SetSystemHost(previous_);
    ReloadTraceSymbols();
    ScratchSettingsTest::TearDown();
  }
  void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next call reads them.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  static std::string linkedFile() {
    return WriteSymbolFile("Q-Let.exe", 0x400000, 0x404000, {{0x401000, "qlet::First"}, {0x402000, "qlet::Second"}},
                           {{0x401234, "general/settings.cpp", 120}});
  }

  MovedImageHost host_;
  SystemHost* previous_ = nullptr;
};

TEST_F(SymbolTraceTest, EntriesNameTheirFunctionsByTheFlags) {
  writeFile(dir_ + "Q-Let.dat", linkedFile());
  // With the function flag alone, an address without a name is printed bare; the <?> mark appears
  // in the other flag sets below.
  EXPECT_EQ(":qlet::First:qlet::Second:0x1FFF0000:0x00001000", BackTrace(kTraceFunction, ":"));
  EXPECT_EQ(
      "\r\n0x10001234 Q-Let.exe qlet::First line general/settings.cpp:120\r\n0x10002010 Q-Let.exe qlet::Second"
      "\r\n0x1FFF0000 <?>\r\n0x00001000 <?>",
      BackTrace(255, "\r\n"));
  EXPECT_EQ(":qlet::First line general/settings.cpp:120:qlet::Second:0x1FFF0000 <?>:0x00001000 <?>",
            BackTrace(kTraceFunction | kTraceLine, ":"));
  // Even with addresses alone the symbols are consulted: only the two addresses outside the code
  // get <?>.
  EXPECT_EQ("|0x10001234|0x10002010|0x1FFF0000 <?>|0x00001000 <?>", BackTrace(kTraceAddress, "|"));
}

TEST_F(SymbolTraceTest, MissingOrDamagedFileLeavesAddressesOnly) {
  const std::string addressesOnly = "|0x10001234 <?>|0x10002010 <?>|0x1FFF0000 <?>|0x00001000 <?>";
  EXPECT_EQ(addressesOnly, BackTrace(255, "|"));
  std::string damaged = linkedFile();
  // Five bytes fewer cut into the check line.
  damaged.resize(damaged.size() - 5);
  writeFile(dir_ + "Q-Let.dat", damaged);
  // Both traces expect the same text, so the reload is what makes the second one speak for the
  // damaged file.
  ReloadTraceSymbols();
  EXPECT_EQ(addressesOnly, BackTrace(255, "|"));
}

TEST_F(SymbolTraceTest, PreloadedSymbolsServeLaterTraces) {
  PreloadTraceSymbols();  // no file yet: the first trace looks again
  writeFile(dir_ + "Q-Let.dat", linkedFile());
  PreloadTraceSymbols();
  // With the file gone, the names below can come only from what the second preload kept in memory.
  std::remove((dir_ + "Q-Let.dat").c_str());
  EXPECT_EQ(":qlet::First:qlet::Second:0x1FFF0000:0x00001000", BackTrace(kTraceFunction, ":"));
}

TEST_F(SymbolTraceTest, TracePathSettingNamesAnotherFile) {
  writeFile(dir_ + "symbols.bin", linkedFile());
  // Q-Let.dat is never written here, so the names can come only from the file in the setting,
  // which is in place before the first trace.
  WriteString("Options|Trace path", dir_ + "symbols.bin");
  EXPECT_EQ(":qlet::First:qlet::Second:0x1FFF0000:0x00001000", BackTrace(kTraceFunction, ":"));
}

}  // namespace
}  // namespace qlet
