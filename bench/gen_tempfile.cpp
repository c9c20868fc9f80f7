// gen_tempfile: writes a large, realistic JWC_TEMP.TXT for the benchmarks.
//
//   gen_tempfile selection OUT LINES [SEED] [cp932|utf8]   a selection of LINES lines
//   gen_tempfile polylines OUT CURVES PER_CURVE [SEED] [cp932|utf8]
//   gen_tempfile points OUT COUNT [SEED] [cp932|utf8]      header and COUNT indicated points
//
// The same arguments give the same bytes on every machine. Code page 932 (no mark) is the default.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/TempFileGenerator.h"

namespace {

int Usage() {
  std::fputs(
      "usage: gen_tempfile selection OUT LINES [SEED] [cp932|utf8]\n"
      "       gen_tempfile polylines OUT CURVES PER_CURVE [SEED] [cp932|utf8]\n"
      "       gen_tempfile points OUT COUNT [SEED] [cp932|utf8]\n",
      stderr);
  return 2;
}

long long Number(const char* text) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  return (end == text || *end != '\0' || v < 0) ? -1 : v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string_view kind = argv[1];
  const std::string out = argv[2];
  const int counts = kind == "polylines" ? 2 : 1;
  if (kind != "selection" && kind != "polylines" && kind != "points") return Usage();
  if (argc < 3 + counts) return Usage();
  std::vector<long long> n;
  for (int i = 0; i < counts; ++i) {
    n.push_back(Number(argv[3 + i]));
    if (n.back() < 0) return Usage();
  }
  int next = 3 + counts;
  long long seed = 1;
  if (next < argc && std::string_view(argv[next]) != "cp932" &&
      std::string_view(argv[next]) != "utf8") {
    seed = Number(argv[next++]);
    if (seed < 0) return Usage();
  }
  bench::FileEncoding encoding = bench::FileEncoding::Cp932;
  if (next < argc) {
    const std::string_view e = argv[next++];
    if (e == "utf8") {
      encoding = bench::FileEncoding::Utf8WithMark;
    } else if (e != "cp932") {
      return Usage();
    }
  }
  if (next != argc) return Usage();

  std::vector<std::u16string> lines;
  const auto s = static_cast<std::uint64_t>(seed);
  if (kind == "selection") {
    lines = bench::GenerateSelection(static_cast<std::size_t>(n[0]), s);
  } else if (kind == "polylines") {
    lines = bench::GeneratePolylines(static_cast<int>(n[0]), static_cast<int>(n[1]), s);
  } else {
    lines = bench::GeneratePoints(static_cast<int>(n[0]), s);
  }
  if (!bench::WriteTempFile(out, lines, encoding)) {
    std::fprintf(stderr, "gen_tempfile: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
