// tempfile_process: one load or one round trip of a temp file as a whole process, timed from
// outside as iconv is, and the process's peak resident memory afterwards.
//
//   tempfile_process load IN           OpenTempFile, then the object's end
//   tempfile_process roundtrip IN OUT  load, S_Init, S_EntAll with every stored attribute kept,
//                                      SaveTempFile to OUT
//
// Prints "peak_kib=<n> input_bytes=<n> output_bytes=<n>" (output_bytes 0 for a load).

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/resource.h>

#include "TJGdata/JwwGaibu.h"

int main(int argc, char** argv) {
  const bool load = argc == 3 && std::strcmp(argv[1], "load") == 0;
  const bool roundTrip = argc == 4 && std::strcmp(argv[1], "roundtrip") == 0;
  if (!load && !roundTrip) {
    std::fputs("usage: tempfile_process load IN | tempfile_process roundtrip IN OUT\n", stderr);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path in = argv[2];
  {
    JwwGaibu::TJGdata g;
    g.OpenTempFile(in.u16string());
    if (roundTrip) {
      g.S_Init();
      g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
      if (!g.SaveTempFile(fs::path(argv[3]).u16string())) {
        std::fprintf(stderr, "tempfile_process: cannot write %s\n", argv[3]);
        return 1;
      }
    }
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::error_code inError;
  std::error_code outError;
  const auto inBytes = fs::file_size(in, inError);
  const auto outBytes = roundTrip ? fs::file_size(fs::path(argv[3]), outError) : 0;
  std::printf("peak_kib=%ld input_bytes=%lld output_bytes=%lld\n", usage.ru_maxrss,
              inError ? 0LL : static_cast<long long>(inBytes),
              outError ? 0LL : static_cast<long long>(outBytes));
  return 0;
}
