// Benchmarks of the temp-file library and of the number routines, each next to the work it is
// held against. Inputs are made before the timed loops: the temp files by the generator (in the
// folder given by --data_dir, made there when missing), the values and texts in memory.
//
//   bench_library [--data_dir=DIR] [Google Benchmark flags]

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "TJGdata/JwwGaibu.h"
#include "bench/TempFileGenerator.h"
#include "common/MyFunc.h"
#include "tempfile/PlainNumbers.h"

namespace {

namespace fs = std::filesystem;

fs::path g_dataDir;
bool g_removeDataDir = false;

constexpr std::uint64_t kSeed = 715;

// The selection file of the given size and encoding (0 code page 932, 1 UTF-8), made on first
// use.
fs::path SelectionFile(std::int64_t lines, std::int64_t encoding) {
  const bool utf8 = encoding != 0;
  const fs::path path =
      g_dataDir / ("selection-" + std::to_string(lines) + (utf8 ? "-utf8.txt" : "-cp932.txt"));
  if (!fs::exists(path)) {
    bench::WriteTempFile(path.string(),
                         bench::GenerateSelection(static_cast<std::size_t>(lines), kSeed),
                         utf8 ? bench::FileEncoding::Utf8WithMark : bench::FileEncoding::Cp932);
  }
  return path;
}

fs::path PolylineFile(std::int64_t curves, std::int64_t perCurve) {
  const fs::path path = g_dataDir / ("polylines-" + std::to_string(curves) + "x" +
                                     std::to_string(perCurve) + "-cp932.txt");
  if (!fs::exists(path)) {
    bench::WriteTempFile(
        path.string(),
        bench::GeneratePolylines(static_cast<int>(curves), static_cast<int>(perCurve), kSeed),
        bench::FileEncoding::Cp932);
  }
  return path;
}

std::int64_t FileBytes(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<std::int64_t>(size);
}

// ---- Loading and the round trip ----

// OpenTempFile on a fresh object, as a run of the tool does it (the object's end included).
void BM_OpenTempFile(benchmark::State& state) {
  const fs::path path = SelectionFile(state.range(0), state.range(1));
  const std::u16string name = path.u16string();
  for (auto _ : state) {
    JwwGaibu::TJGdata g;
    g.OpenTempFile(name);
    benchmark::DoNotOptimize(g.EntN);
  }
  state.SetBytesProcessed(state.iterations() * FileBytes(path));
}
BENCHMARK(BM_OpenTempFile)
    ->ArgNames({"lines", "utf8"})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Load, reset the output state, write every entity back with its stored attributes and save: the
// whole work of a tool that hands the selection back.
void BM_RoundTrip(benchmark::State& state) {
  const fs::path path = SelectionFile(state.range(0), state.range(1));
  const std::u16string name = path.u16string();
  const std::u16string out = (g_dataDir / "roundtrip-out.txt").u16string();
  for (auto _ : state) {
    JwwGaibu::TJGdata g;
    g.OpenTempFile(name);
    g.S_Init();
    g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    g.SaveTempFile(out);
    benchmark::DoNotOptimize(g.t_MemN);
  }
  state.SetBytesProcessed(state.iterations() * FileBytes(path));
  fs::remove(g_dataDir / "roundtrip-out.txt");
}
BENCHMARK(BM_RoundTrip)
    ->ArgNames({"lines", "utf8"})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- Writing back with and without polylines ----

// One loaded polyline model per size, kept for the benchmarks that only write it back.
JwwGaibu::TJGdata& PolylineModel(std::int64_t curves, std::int64_t perCurve) {
  static std::map<std::pair<std::int64_t, std::int64_t>, std::unique_ptr<JwwGaibu::TJGdata>> cache;
  auto& slot = cache[{curves, perCurve}];
  if (!slot) {
    slot = std::make_unique<JwwGaibu::TJGdata>();
    slot->OpenTempFile(PolylineFile(curves, perCurve).u16string());
  }
  return *slot;
}

template <bool kPolylines>
void WriteBack(benchmark::State& state) {
  JwwGaibu::TJGdata& g = PolylineModel(state.range(0), state.range(1));
  for (auto _ : state) {
    g.S_Init();
    if (kPolylines) {
      g.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    } else {
      g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    }
    benchmark::DoNotOptimize(g.t_MemN);
    state.PauseTiming();
    g.StopJwwGaibu();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * g.EntN);
}

void BM_S_EntAll(benchmark::State& state) {
  WriteBack<false>(state);
}
void BM_S_EntAllp(benchmark::State& state) {
  WriteBack<true>(state);
}
BENCHMARK(BM_S_EntAll)
    ->ArgNames({"curves", "per"})
    ->Args({1000, 10})
    ->Args({10000, 10})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_S_EntAllp)
    ->ArgNames({"curves", "per"})
    ->Args({1000, 10})
    ->Args({10000, 10})
    ->Unit(benchmark::kMillisecond);

// ---- Plain lines ----

// The plain four-number lines of the 100,000-line selection, one after another in one buffer as
// in the file, each read by ReadPlainFourNumbersLine: the time per iteration is the time per line.
void BM_ReadPlainFourNumbersLine(benchmark::State& state) {
  std::FILE* f = std::fopen(SelectionFile(100000, 0).string().c_str(), "rb");
  if (f == nullptr) {
    state.SkipWithError("no selection file");
    return;
  }
  std::string file;
  char chunk[65536];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) file.append(chunk, got);
  std::fclose(f);
  // The lines that start with a number's character, the way the reader asks for them.
  std::string bytes;
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < file.size();) {
    std::size_t end = file.find('\n', at);
    end = end == std::string::npos ? file.size() : end + 1;
    const char c = file[at];
    if ((c >= '0' && c <= '9') || c == '-') {
      starts.push_back(bytes.size());
      bytes.append(file, at, end - at);
    }
    at = end;
  }
  bytes.append(128, ' ');  // every line is read with its window
  const std::string_view all(bytes);
  double v[4];
  std::size_t i = 0;
  std::size_t plain = 0;
  for (auto _ : state) {
    const std::size_t length = JwwGaibu::detail::ReadPlainFourNumbersLine(all.substr(starts[i]), v);
    plain += length != std::string_view::npos ? 1 : 0;
    benchmark::DoNotOptimize(v);
    if (++i == starts.size()) i = 0;
  }
  benchmark::DoNotOptimize(plain);
  // Lines a second; a counter of its own would break the CSV output, which holds the same
  // columns for every benchmark.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ReadPlainFourNumbersLine);

// ---- Numbers ----

// Value sets: 0 drawing coordinates with up to four decimals (as the host writes them), 1 whole
// numbers, 2 results of computation with 15 significant digits (rotated points), 3 very small and
// very large magnitudes (written with an exponent).
constexpr std::size_t kValueCount = 4096;  // a power of two: indexes wrap with a mask

std::vector<double> Values(std::int64_t set) {
  std::mt19937_64 rng(kSeed + static_cast<std::uint64_t>(set));
  std::vector<double> v(kValueCount);
  for (double& x : v) {
    const double sign = rng() % 2 == 0 ? 1.0 : -1.0;
    switch (set) {
      case 0:
        x = sign * static_cast<double>(rng() % 200000001) / 10000.0;
        break;
      case 1:
        x = sign * static_cast<double>(rng() % 100001);
        break;
      case 2:
        x = sign * static_cast<double>(rng() % 20000) *
            (1.0 + static_cast<double>(rng() % 1000000007) / 1000000007.0);
        break;
      default:
        x = sign * static_cast<double>(1 + rng() % 999) * (rng() % 2 == 0 ? 1e-9 : 1e18) /
            static_cast<double>(1 + rng() % 7);
        break;
    }
  }
  return v;
}

std::vector<std::u16string> Texts(std::int64_t set) {
  std::vector<std::u16string> t;
  for (const double x : Values(set)) t.push_back(MyFunc::FloatToText(x));
  return t;
}

std::vector<std::string> NarrowTexts(std::int64_t set) {
  std::vector<std::string> t;
  for (const std::u16string& w : Texts(set)) t.emplace_back(w.begin(), w.end());
  return t;
}

std::int64_t TotalLength(const std::vector<std::u16string>& texts) {
  std::int64_t n = 0;
  for (const auto& t : texts) n += static_cast<std::int64_t>(t.size());
  return n;
}

// Bytes of text made or read per call, on average over the set.
void SetTextBytes(benchmark::State& state, std::int64_t totalUnits, std::int64_t unitSize) {
  state.SetBytesProcessed(state.iterations() * totalUnits * unitSize /
                          static_cast<std::int64_t>(kValueCount));
}

// One call per iteration: the time per iteration is the time per call.
void BM_FloatToText(benchmark::State& state) {
  const std::vector<double> v = Values(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    std::u16string s = MyFunc::FloatToText(v[i++ & (kValueCount - 1)]);
    benchmark::DoNotOptimize(s.data());
  }
  SetTextBytes(state, TotalLength(Texts(state.range(0))), 2);
}
BENCHMARK(BM_FloatToText)->ArgName("set")->DenseRange(0, 3);

// The output side's form: appended to one reused buffer.
void BM_AppendFloatText(benchmark::State& state) {
  const std::vector<double> v = Values(state.range(0));
  std::u16string out;
  out.reserve(64);
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    MyFunc::AppendFloatText(out, v[i++ & (kValueCount - 1)]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetTextBytes(state, TotalLength(Texts(state.range(0))), 2);
}
BENCHMARK(BM_AppendFloatText)->ArgName("set")->DenseRange(0, 3);

// Baseline: the same values rounded to 15 significant digits in the general form.
void BM_ToChars15(benchmark::State& state) {
  const std::vector<double> v = Values(state.range(0));
  char buf[40];
  std::size_t i = 0;
  for (auto _ : state) {
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v[i++ & (kValueCount - 1)],
                                                 std::chars_format::general, 15);
    benchmark::DoNotOptimize(r.ptr);
    benchmark::ClobberMemory();
  }
  SetTextBytes(state, TotalLength(Texts(state.range(0))), 1);
}
BENCHMARK(BM_ToChars15)->ArgName("set")->DenseRange(0, 3);

// For reference: the shortest text that reads back as the value.
void BM_ToCharsShortest(benchmark::State& state) {
  const std::vector<double> v = Values(state.range(0));
  char buf[40];
  std::size_t i = 0;
  for (auto _ : state) {
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v[i++ & (kValueCount - 1)]);
    benchmark::DoNotOptimize(r.ptr);
    benchmark::ClobberMemory();
  }
  SetTextBytes(state, TotalLength(Texts(state.range(0))), 1);
}
BENCHMARK(BM_ToCharsShortest)->ArgName("set")->DenseRange(0, 3);

void BM_TextToFloat(benchmark::State& state) {
  const std::vector<std::u16string> t = Texts(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MyFunc::TextToFloat(t[i++ & (kValueCount - 1)]));
  }
  SetTextBytes(state, TotalLength(t), 2);
}
BENCHMARK(BM_TextToFloat)->ArgName("set")->DenseRange(0, 3);

// Baseline: the same texts, narrowed beforehand.
void BM_FromChars(benchmark::State& state) {
  const std::vector<std::string> t = NarrowTexts(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& s = t[i++ & (kValueCount - 1)];
    double x = 0;
    std::from_chars(s.data(), s.data() + s.size(), x);
    benchmark::DoNotOptimize(x);
  }
  SetTextBytes(state, TotalLength(Texts(state.range(0))), 1);
}
BENCHMARK(BM_FromChars)->ArgName("set")->DenseRange(0, 3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const char* flag = "--data_dir=";
    if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) {
      g_dataDir = argv[i] + std::strlen(flag);
    } else {
      std::fprintf(stderr, "bench_library: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (g_dataDir.empty()) {
    g_dataDir =
        fs::temp_directory_path() / ("k715-bench-" + std::to_string(std::random_device{}()));
    g_removeDataDir = true;
  }
  std::error_code ec;
  fs::create_directories(g_dataDir, ec);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_removeDataDir) fs::remove_all(g_dataDir, ec);
  return 0;
}
