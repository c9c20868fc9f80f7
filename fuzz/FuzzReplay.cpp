// The main of a fuzz target built without libFuzzer (g++, MinGW, or clang without K715_FUZZ):
// runs LLVMFuzzerTestOneInput once on every file named on the command line and on every file
// below every folder named there, so that the seed corpora run as tests in every build.
// Options in libFuzzer's form ("-runs=0") are accepted and ignored.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool RunFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A heap buffer of the input's exact size, so that AddressSanitizer sees a read past its end.
  const std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), data.get());
  LLVMFuzzerTestOneInput(data.get(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!arg.empty() && arg[0] == '-') continue;
    std::error_code error;
    if (std::filesystem::is_directory(arg, error)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(arg, error)) {
        if (entry.is_regular_file(error)) files.push_back(entry.path());
      }
    } else {
      files.emplace_back(arg);
    }
  }
  int failed = 0;
  for (const std::filesystem::path& file : files) {
    if (!RunFile(file)) ++failed;
  }
  // Also the empty input, which no corpus holds as a file of its own.
  LLVMFuzzerTestOneInput(nullptr, 0);
  std::printf("%zu inputs replayed, %d unreadable\n", files.size(), failed);
  return failed == 0 && !files.empty() ? 0 : 1;
}
