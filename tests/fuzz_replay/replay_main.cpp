// Replays fuzz corpora without libFuzzer: every file named on the command line, and every
// file below every folder named there, goes once through the target's LLVMFuzzerTestOneInput,
// in name order. Built with the normal compilers, so CI catches a regression on a known input
// without clang; a crash, a sanitizer report or a trap in the target fails the run. A run that
// finds no input at all fails too: a corpus that went missing must not pass unseen.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// The files that `argument` names: itself, or the regular files below it.
bool collect(const fs::path& argument, std::vector<fs::path>& inputs) {
  std::error_code error;
  if (fs::is_regular_file(argument, error)) {
    inputs.push_back(argument);
    return true;
  }
  if (!fs::is_directory(argument, error)) {
    std::fprintf(stderr, "fuzz replay: no such file or folder: %s\n", argument.string().c_str());
    return false;
  }
  std::vector<fs::path> found;
  for (fs::recursive_directory_iterator it(argument, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file()) found.push_back(it->path());
  if (error) {
    std::fprintf(stderr, "fuzz replay: cannot list %s: %s\n", argument.string().c_str(),
                 error.message().c_str());
    return false;
  }
  std::sort(found.begin(), found.end());
  inputs.insert(inputs.end(), found.begin(), found.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i)
    if (!collect(argv[i], inputs)) return 1;
  if (inputs.empty()) {
    std::fprintf(stderr, "fuzz replay: the corpus is empty\n");
    return 1;
  }
  for (const fs::path& input : inputs) {
    std::ifstream file(input, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
      std::fprintf(stderr, "fuzz replay: cannot read %s\n", input.string().c_str());
      return 1;
    }
    // Named before it runs, so that a crash shows which input caused it.
    std::printf("%s (%zu bytes)\n", input.string().c_str(), bytes.size());
    std::fflush(stdout);
    // A copy of exactly the input's size, so that a read past its end is seen by ASan.
    std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
  }
  std::printf("replayed %zu inputs\n", inputs.size());
  return 0;
}
