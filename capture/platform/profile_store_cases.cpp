/*
 * Exercises the settings store with a table of small scripts, each paired with the starting files
 * it needs and the transcript expected from it. RunCase empties the fixture, writes those files,
 * points the store at the fixture's backend and collects what the script returns. It then restores
 * the store's global state and masks the directory name, so that transcripts compare equal across
 * fixtures. Scripts reach the registry only through the Fixture interface; PortableFixture
 * implements it with files under a temporary directory.
 */
#include "capture/platform/profile_store_cases.h"

#include <fstream>

#include "capture/general/app_error.h"
#include "capture/general/settings.h"

namespace qlet::store_cases {
namespace {

// Transcript line: what a read gave, with line feeds shown as "\n".
std::string show(std::string_view text) {
  std::string out = "[";
  // Both arms are strings so that the conditional has one type. Carriage returns pass through
  // unchanged, so a stray one would show up as a mismatch.
  for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out + "]\n";
}

// Collects transcript pieces in the order written (operands of << are sequenced).
struct Transcript {
  std::string text;
  // As a member this can be called on the temporary `Transcript{}` that starts most chains, which
  // a free function taking a non-const reference could not.
  Transcript& operator<<(std::string_view piece) {
    text += piece;
    return *this;
  }
  // Lets a script return a whole chain where its signature asks for std::string.
  operator std::string() const { return text; }
};

std::string bytesText(const unsigned char* bytes, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += Format("%02X", unsigned(bytes[i]));
  return out;
}

// Builds an absolute path, marked by the leading bar. Callers append "|text" to add a default, as
// in reg("Run", "Number") + "|dw".
std::string reg(std::string_view subkey, std::string_view name) {
  return Format("|HKEY_CURRENT_USER|%s\\%s|%s", kRegistryKey, subkey, name);
}

std::string file(const std::string& dir, std::string_view name) {
  return dir + std::string(name);
}

// Each row gives a name, the starting files, the script and the expected transcript. Many scripts
// read a key that an earlier read has just written, so the order of reads within a row is part of
// the test.
const std::vector<Case> kCases = {
    {"plain read, blanks trimmed",
     {{"Q-Let.Ini", "[Options]\r\n  Name  =   two words   \r\nTab=\tx\t\r\n"}},
     [](const std::string&, Fixture&) -> std::string {
       return Transcript{} << show(ReadString("Options|Name")) << show(ReadString("Options|Tab"));
     },
     "[two words]\n[x]\n"},
    {"sections and keys ignore case",
     {{"Q-Let.Ini", "[OPTIONS]\r\nSelection MODE=5\r\n"}},
     [](const std::string&, Fixture&) -> std::string {
       return Transcript{} << show(ReadString("options|selection mode"))
                           << Format("%ld\n", ReadInt("Options|Selection Mode", 3));
     },
     "[5]\n5\n"},
    {"one pair of matching quotes removed",
     {{"Q-Let.Ini",
       "[Q]\r\nd=\"double\"\r\ns='single'\r\nm=\"mixed'\r\none=\"\r\nempty=\"\"\r\ninner=a\"b\"\r\n"
       "twice=\"\"x\"\"\r\nspaced= \" pad \" \r\n"}},
     [](const std::string&, Fixture&) -> std::string {
       Transcript out;
       // The default "-" would appear if a key counted as missing, so "[]" for `empty` shows a
       // present but empty value. A lone quote is no pair, `inner` doesn't start with a quote, and
       // `twice` loses just its outer pair. For `spaced` the outer blanks go first and then the
       // quotes, which keeps the blanks inside.
       for (const char* key : {"d", "s", "m", "one", "empty", "inner", "twice", "spaced"})
         out << show(ReadString(Format("?Q|%s|-", key)));
       return out;
     },
     "[double]\n[single]\n[\"mixed']\n[\"]\n[]\n[a\"b\"]\n[\"x\"]\n[ pad ]\n"},
    {"missing file, section and key by mode",
     {{"Q-Let.Ini", "[Options]\r\nA=1\r\n"}},
     [](const std::string& dir, Fixture&) -> std::string {
       // A missing value without a default comes back as a message, not as an exception. With "?"
       // the default is returned but not stored, so the next read still reports the key missing.
       // Without a prefix the default is stored, which is why the last read gives "written" and
       // not "other".
       return Transcript{} << show(ReadString(Format("|%s|Options|A", file(dir, "None.ini"))))
                           << show(ReadString("Nothing|Key")) << show(ReadString("Options|Missing"))
                           << show(ReadString("?Options|Missing|fallback"))
                           << show(ReadString("Options|Missing"))
                           << show(ReadString("Options|Missing|written"))
                           << show(ReadString("Options|Missing|other"));
     },
     "[<dir>None.ini [Options] A= not found]\n[<dir>Q-Let.Ini [Nothing] Key= not found]\n"
     "[<dir>Q-Let.Ini [Options] Missing= not found]\n[fallback]\n"
     "[<dir>Q-Let.Ini [Options] Missing= not found]\n[written]\n[written]\n"},
    {"empty values and the trailing bar",
     {{"Q-Let.Ini", "[Internet]\r\nEmpty=\r\nBare\r\n"}},
     [](const std::string&, Fixture&) -> std::string {
       // The trailing bar supplies an empty default, and this read stores it. The following "?"
       // read therefore finds an empty value and ignores its own default. `Empty` likewise counts
       // as present, so "x" is not used.
       return Transcript{} << show(ReadString("Internet|Empty")) << show(ReadString("Internet|MHome|"))
                           << show(ReadString("?Internet|MHome|not written"))
                           << show(ReadString("?Internet|Empty|x"));
     },
     "[]\n[]\n[]\n[]\n"},
    {"a default part keeps its bars",
     {},
     [](const std::string&, Fixture&) -> std::string {
       // Everything after the bar that ends the key belongs to the default, so "||%s|%s|%s" yields
       // "|%s|%s|%s". The "=" read stores "c|d", which the last read finds in place of "e".
       return Transcript{} << show(ReadString("?Options|Language||%s|%s|%s")) << show(ReadString("=A|B|c|d"))
                           << show(ReadString("?A|B|e"));
     },
     "[|%s|%s|%s]\n[c|d]\n[c|d]\n"},
    {"prefixes in absolute paths",
     {{"Other.ini", "[S]\r\nK=v\r\n"}},
     [](const std::string& dir, Fixture&) -> std::string {
       // "?" is accepted before the section as well as before the key. The third read still
       // reports `Missing` as not found, so the first one stored nothing.
       return Transcript{} << show(ReadString(Format("|%s|?S|Missing|d", file(dir, "Other.ini"))))
                           << show(ReadString(Format("|%s|S|?Missing2|d", file(dir, "Other.ini"))))
                           << show(ReadString(Format("|%s|S|Missing", file(dir, "Other.ini"))))
                           << show(ReadString(Format("|%s|S|K", file(dir, "Other.ini"))));
     },
     "[d]\n[d]\n[<dir>Other.ini [S] Missing= not found]\n[v]\n"},
    {"continuation keys",
     {{"Q-Let.Ini",
       "[Message]\r\nGap1=first\r\nGap3=third\r\nAll1=1\r\nAll2=2\r\nAll9=9\r\nAllA=A\r\nAllZ=Z\r\n"
       "Own=own\r\nOwn1=not used\r\nNo2=two\r\n"}},
     [](const std::string&, Fixture&) -> std::string {
       // When the plain key is absent, the values of numbered keys are joined with line feeds,
       // with suffixes 1 to 9 and then A to Z. A hole after the first is skipped, as with Gap1 and
       // Gap3, but `No` has no No1, so No2 is never reached and the default applies. `Own` exists
       // itself, so Own1 is ignored.
       return Transcript{} << show(ReadString("Message|Gap")) << show(ReadString("Message|All"))
                           << show(ReadString("Message|Own")) << show(ReadString("?Message|No|none"));
     },
     "[first\\nthird]\n[1\\n2\\n9\\nA\\nZ]\n[own]\n[none]\n"},
    {"the sentinel counts as present",
     {{"Q-Let.Ini", "[S]\r\nK=)(@*#_$)*R&\r\n"}},
     [](const std::string&, Fixture&) -> std::string {
       ConfigPath path = ConfigPath::Parse("?S|K|default");
       std::string value = Read(path);
       // The + binds tighter than <<, so value and verdict arrive as one piece. `found` must be
       // read after Read has run.
       return Transcript{} << show(value) + (path.found ? "found\n" : "missing\n");
     },
     "[)(@*#_$)*R&]\nfound\n"},
    {"profile reads stop at 1023 bytes, continuations at 2047",
     {},
     [](const std::string&, Fixture&) -> std::string {
       WriteString("Long|One", std::string(1500, 'a'));
       WriteString("Long|Many1", std::string(1000, 'b'));
       WriteString("Long|Many2", std::string(1000, 'c'));
       WriteString("Long|Many3", std::string(1000, 'd'));
       const std::string one = ReadString("Long|One"), many = ReadString("Long|Many");
       // The joined text has 1000 b's, a line feed, 1000 c's and another line feed, so the first d
       // is at index 2002. The limit of 2047 leaves 45 d's. The single value is written with 1500
       // bytes and comes back with 1023.
       return Format("%d %d %d\n", int(one.size()), int(many.size()), int(many.find('d')));
     },
     "1023 2047 2002\n"},
    {"integers read like atol",
     {{"Q-Let.Ini", "[N]\r\nDigits=12abc\r\nLetters=abc\r\nSigned=  -7\r\nPlus=+42\r\nEmpty=\r\n"}},
     [](const std::string&, Fixture&) -> std::string {
       // A present value never falls back to the default: "abc" and the empty value give 0, not 5.
       // The arguments of one call have no fixed order, which is harmless here because the six
       // keys differ. The default 3 for `Missing` is stored, while the "?" read of `Quiet` stores
       // nothing.
       return Transcript{} << Format("%ld %ld %ld %ld %ld %ld ", ReadInt("N|Digits", 5),
                                     ReadInt("N|Letters", 5), ReadInt("N|Signed", 5), ReadInt("N|Plus", 5),
                                     ReadInt("N|Empty", 5), ReadInt("N|Missing", 3))
                           << show(ReadString("N|Missing")) << Format("%ld\n", ReadInt("?N|Quiet", 9))
                           << show(ReadString("?N|Quiet|not written"));
     },
     "12 0 -7 42 0 3 [3]\n9\n[not written]\n"},
    {"increment and integer writes",
     {},
     [](const std::string&, Fixture&) -> std::string {
       // The missing key starts from the default 5 and the new value is returned, so the calls
       // give 6 and 7. Separate statements fix their order, which arguments of one call would not.
       const long first = Increment("Action|Main1Time", 5);
       const long second = Increment("Action|Main1Time", 5);
       WriteInt("Action|Negative", -12);
       WriteFormatted("Action|Formatted", "%s-%03d", "x", 7);
       return Transcript{} << Format("%ld %ld ", first, second) << show(ReadString("Action|Negative"))
                           << show(ReadString("Action|Formatted"));
     },
     "6 7 [-12]\n[x-007]\n"},
    {"writes: new keys, new sections, replaced values",
     {{"Q-Let.Ini", "[A]\r\nOne=1\r\n[B]\r\nTwo=2\r\n"}},
     [](const std::string&, Fixture&) -> std::string {
       WriteString("A|Three", "3");
       WriteString("C|Four", "4");
       // Matches the existing [B] and Two despite the different case, and replaces the value
       // instead of adding a second key.
       WriteString("b|TWO", "22");
       // The blanks don't survive the round trip, because reads trim unquoted values.
       WriteString("A|Spaced", "  s  ");
       return Transcript{} << show(ReadString("A|Three")) << show(ReadString("C|Four"))
                           << show(ReadString("B|Two")) << show(ReadString("A|One"))
                           << show(ReadString("A|Spaced"));
     },
     "[3]\n[4]\n[22]\n[1]\n[s]\n"},
    {"byte arrays",
     {{"Q-Let.Ini",
       "[Options]\r\nShort=0004 7F 7F\r\nCount=0003 7F 7F 7F 20\r\nLower=0002 ab cd\r\n"
       "Bad=0002 11 2G\r\n"}},
     [](const std::string&, Fixture&) -> std::string {
       const unsigned char hilight[4] = {0x7F, 0x7F, 0x7F, 0x20};
       // The stored form is a four-digit count followed by two hex digits per byte.
       WriteBytes("Options|Hilight Mode", hilight, 4);
       Transcript out;
       out << show(ReadString("Options|Hilight Mode"));
       // Reads one array into a buffer holding `initial` and notes result, buffer and stored text.
       auto step = [&out](const char* path, std::vector<unsigned char> buffer, const char* end) {
         const bool ok = ReadBytes(path, buffer.data(), buffer.size());
         out << Format("%d %s", ok, bytesText(buffer.data(), buffer.size())) << end;
         // `end` doubles as a switch: a blank also prints the stored text. The parsed key carries
         // no "=" prefix, and "?" with "-" keeps this check from writing anything itself.
         if (*end == ' ')
           out << show(ReadString(Format("?%s|-", ConfigPath::Parse(path).key.insert(0, "Options|"))));
       };
       step("Options|Hilight Mode", {1, 2, 3, 4}, "\n");
       // The count says four but two bytes follow, so the read fails and leaves the buffer alone.
       // The "=" then stores the buffer as the new value, "0004 09 08 07 06".
       step("=Options|Short", {9, 8, 7, 6}, " ");
       // A count of 3 doesn't fit the four-byte buffer. Without "=" both the buffer and the stored
       // text stay as they were.
       step("Options|Count", {5, 5, 5, 5}, " ");
       step("Options|Lower", {0, 0}, "\n");
       // Decoding stops at "2G", after 11 has already replaced 55, so a failed read can leave the
       // buffer partly changed. The mixture 11 66 is what gets stored.
       step("=Options|Bad", {0x55, 0x66}, " ");
       step("=Options|New", {0xAB, 0x01}, " ");
       // Unlike a text default, the initial bytes are not stored for a missing key unless the path
       // has "=".
       step("Options|Absent", {0xAB, 0x01}, " ");
       return out;
     },
     "[0004 7F 7F 7F 20]\n1 7F7F7F20\n0 09080706 [0004 09 08 07 06]\n0 05050505 [0003 7F 7F 7F 20]\n"
     "1 ABCD\n0 1166 [0002 11 66]\n0 AB01 [0002 AB 01]\n0 AB01 [-]\n"},
    {"registry values",
     {},
     [](const std::string&, Fixture& fixture) -> std::string {
       fixture.createKey("Run");
       fixture.setText("Run", "Q-Let", "C:\\Q-Let\\Q-Let.exe");
       fixture.setText("Run", "", "default value");
       fixture.setDword("Run", "Number", 42);
       Transcript out;
       // Value names ignore case and an empty name selects the key's default value. `Number` holds
       // a dword, which a text read doesn't accept, so its default "dw" is returned.
       out << show(ReadString(reg("Run", "Q-Let"))) << show(ReadString(reg("Run", "q-let")))
           << show(ReadString(reg("Run", ""))) << show(ReadString(reg("Run", "Number") + "|dw"));
       out << show(ReadString(reg("Run", "Missing") + "|written")) << show(ReadString(reg("Run", "Missing")));
       WriteString(reg("Run", "Q-Let"), "changed");
       out << show(ReadString(reg("Run", "Q-Let")));
       // A key that does not exist is not created.
       WriteString(reg("Absent", "Value"), "lost");
       out << show(ReadString(reg("Absent", "Value") + "|gone"));
       return out;
     },
     "[C:\\Q-Let\\Q-Let.exe]\n[C:\\Q-Let\\Q-Let.exe]\n[default value]\n[dw]\n[written]\n[written]\n"
     "[changed]\n[gone]\n"},
    {"registry continuation keys and long values",
     {},
     [](const std::string&, Fixture& fixture) -> std::string {
       fixture.createKey("Text");
       fixture.setText("Text", "Lines1", "one");
       fixture.setText("Text", "Lines2", "two");
       // One byte over the registry limit makes the read fall back to its default, whereas an
       // overlong value in a file is cut. 2047 bytes still come back whole.
       fixture.setText("Text", "Huge", std::string(2048, 'h'));
       fixture.setText("Text", "Fits", std::string(2047, 'f'));
       return Transcript{} << show(ReadString(reg("Text", "Lines")))
                           << show(ReadString(reg("Text", "Huge") + "|too long"))
                           << Format("%d\n", int(ReadString(reg("Text", "Fits")).size()));
     },
     "[one\\ntwo]\n[too long]\n2047\n"},
    {"translated reads fall back to the untranslated location",
     {{"Q-Let.Ini",
       "[Options]\r\nLanguage=|%s.lang|%s|%s\r\n[Message]\r\nHelloText=Hello\r\nBothText=Both\r\n"},
      {"Q-Let.Ini.lang", "[Message]\r\nBothText=Beide\r\nOnlyText=Nur\r\n"}},
     [](const std::string& dir, Fixture&) -> std::string {
       // The Language entry "|%s.lang|%s|%s" sends backquoted paths to Q-Let.Ini.lang. HelloText
       // is absent there and falls back to the settings file, while OnlyText exists nowhere else.
       // If both lack the key, the message names the settings file.
       SetStoreFile(dir + "Q-Let.Ini", true);
       return Transcript{} << show(LanguageTemplate()) << show(ReadString("`Message|HelloText"))
                           << show(ReadString("`Message|BothText")) << show(ReadString("`Message|OnlyText"))
                           << show(ReadString("Message|BothText")) << show(ReadString("`Message|NoneText"))
                           << show(ReadString("?`Message|NoneText|d"));
     },
     "[|%s.lang|%s|%s]\n[Hello]\n[Beide]\n[Nur]\n[Both]\n[<dir>Q-Let.Ini [Message] NoneText= not "
     "found]\n[d]\n"},
    {"the language check of the settings file",
     {{"Q-Let.Ini", "[Options]\r\nOther=1\r\n"}},
     [](const std::string& dir, Fixture&) -> std::string {
       Transcript out;
       try {
         SetStoreFile(dir + "Missing.Ini", true);
       } catch (const AppError& error) {
         // is() is given the unexpanded format, so the error can be recognised whatever file name
         // its text contains.
         out << show(error.text()) << (error.is("%s file not found") ? "identity\n" : "other\n");
       }
       SetStoreFile(dir + "Q-Let.Ini", false);
       // The file started without a Language entry, so the template read here was put there by the
       // preceding SetStoreFile call.
       return out << show(ReadString("Options|Language")) << show(LanguageTemplate());
     },
     "[<dir>Missing.Ini file not found]\nidentity\n[|%s|%s|%s]\n[|%s|%s|%s]\n"},
};

}  // namespace

const std::vector<Case>& Cases() {
  return kCases;
}

std::string RunCase(const Case& testCase, Fixture& fixture) {
  // Must come before the files are written, since PortableFixture's reset deletes and recreates
  // their directory.
  fixture.reset();
  const std::string dir = fixture.directory();
  for (const File& entry : testCase.files) {
    // Binary mode keeps the \r\n pairs exactly as listed. The stream closes at the end of each
    // pass, so the bytes are on disk before the store reads them.
    std::ofstream out(dir + entry.name, std::ios::binary);
    out << entry.bytes;
  }
  // Taken before the backend and base are changed, so that RestoreStoreState can undo both.
  const StoreSnapshot saved = SaveStoreState();
  SetProfileBackend(&fixture.backend());
  // Short paths are completed from this base: "Options|A" refers to section Options, key A of
  // Q-Let.Ini in the fixture directory.
  PushBase("|" + dir + "Q-Let.Ini|%s");
  std::string transcript;
  try {
    transcript = testCase.run(dir, fixture);
  } catch (const AppError& error) {
    // The assignment above never happened in this case, so the transcript holds the error line
    // alone and pieces gathered before the throw are lost.
    transcript += "error: " + error.text();
  }
  RestoreStoreState(saved);
  // Replace the fixture directory, which differs between backends.
  for (std::size_t at = transcript.find(dir); at != std::string::npos; at = transcript.find(dir, at))
    transcript.replace(at, dir.size(), "<dir>");
  return transcript;
}

}  // namespace qlet::store_cases

#include <chrono>
#include <random>

namespace qlet::store_cases {

std::filesystem::path MakeTemporaryDirectory(std::string_view stem) {
  std::random_device seed;
  std::mt19937_64 random(seed() ^ std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (;;) {
    auto path =
        std::filesystem::temp_directory_path() / (std::string(stem) + std::to_string(random() % 1000000000));
    // create_directory returns false if the name is already taken, and the loop then draws another
    // number. Other failures throw, so they don't loop forever.
    if (std::filesystem::create_directory(path)) return path;
  }
}

PortableFixture::PortableFixture() : root_(MakeTemporaryDirectory("qlet-store-")) {
  // Neither path exists yet; reset() creates the files directory, so it has to run before files
  // are written.
  backend_ = std::make_unique<PortableProfileBackend>(root_ / "files", root_ / "registry.reg");
}

PortableFixture::~PortableFixture() {
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing, which matters in a
  // destructor.
  std::filesystem::remove_all(root_, ignored);
}

std::string PortableFixture::directory() {
  // The trailing separator is required because callers append file names directly, as in dir +
  // "Q-Let.Ini".
  return (root_ / "files").string() + char(std::filesystem::path::preferred_separator);
}

void PortableFixture::reset() {
  // Only the contents on disk are cleared; the backend object is kept from case to case.
  std::error_code ignored;
  std::filesystem::remove_all(root_ / "files", ignored);
  std::filesystem::remove(root_ / "registry.reg", ignored);
  std::filesystem::create_directories(root_ / "files");
}

void PortableFixture::createKey(std::string_view subkey) {
  // Uses the same kRegistryKey prefix as reg(), so a key made here is the one the scripts' paths
  // refer to.
  backend_->createRegistryKey(RegistryRoot::CurrentUser,
                              std::string(kRegistryKey) + "\\" + std::string(subkey));
}

void PortableFixture::setText(std::string_view subkey, std::string_view name, std::string_view text) {
  backend_->setRegistryValue(RegistryRoot::CurrentUser,
                             std::string(kRegistryKey) + "\\" + std::string(subkey), name,
                             PortableProfileBackend::ValueType::Text, text);
}

void PortableFixture::setDword(std::string_view subkey, std::string_view name, unsigned long value) {
  // The number is handed over as decimal text, 42 as "42", and the value type marks it as a dword.
  backend_->setRegistryValue(RegistryRoot::CurrentUser,
                             std::string(kRegistryKey) + "\\" + std::string(subkey), name,
                             PortableProfileBackend::ValueType::Dword, std::to_string(value));
}

}  // namespace qlet::store_cases
