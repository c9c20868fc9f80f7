// roundtrip_peak: one round trip of a temp file (load, S_Init, S_EntAll with every stored
// attribute kept, save) and the process's peak resident memory afterwards.
//
//   roundtrip_peak IN OUT    prints "peak_kib=<n> input_bytes=<n> output_bytes=<n>"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <sys/resource.h>

#include "tempfile/JwwGaibu.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: roundtrip_peak IN OUT\n", stderr);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path in = argv[1];
  const fs::path out = argv[2];
  {
    JwwGaibu::TJGdata g;
    g.OpenTempFile(in.u16string());
    g.S_Init();
    g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    if (!g.SaveTempFile(out.u16string())) {
      std::fprintf(stderr, "roundtrip_peak: cannot write %s\n", argv[2]);
      return 1;
    }
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::error_code ec;
  std::printf("peak_kib=%ld input_bytes=%lld output_bytes=%lld\n", usage.ru_maxrss,
              static_cast<long long>(fs::file_size(in, ec)),
              static_cast<long long>(fs::file_size(out, ec)));
  return 0;
}
