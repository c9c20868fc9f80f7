// proc_timer: runs a program many times and reports its wall time per run and its peak memory;
// given several programs, runs them in turn (A B C A B C ...), so that a drift of the machine's
// speed falls on all of them alike.
//
//   proc_timer [--warmup N] [--runs N] [--spin MS] [--warm-memory MIB] [--restore SRC DST]
//              -- PROGRAM [ARGS...] [--vs PROGRAM [ARGS...]]...
//
// Each run is one posix_spawn and wait4 of PROGRAM, timed with the monotonic clock; its standard
// output goes to /dev/null. --spin keeps every processor that proc_timer may use busy for MS
// milliseconds before each run, outside the timing: a processor that has been idle runs slowly
// for its first tenths of a second on some machines (virtual ones above all), and a short program
// would otherwise be timed at a speed that depends on how long the processor rested before it.
// --warm-memory writes MIB mebibytes of fresh memory in large pages and gives them back right
// before each run, outside the timing: a virtual machine that hands the memory freed for some
// seconds back to its host (free page reporting) makes the first write to each 4 KiB of such
// memory a fault of the host's, and a program's large pages taken from it cost it several times
// their time; memory just given back is taken again without that, as on a machine that keeps it.
// --restore copies SRC over DST before every run, outside the timing (the tool replaces its input
// file, so each run must find the host's file again). Prints one line for each program, in the
// order given,
//   runs=<n> median_ms=<t> mean_ms=<t> min_ms=<t> stddev_ms=<t> maxrss_kib=<largest of the runs>
// and exits non-zero when a run fails.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

int Usage() {
  std::fputs(
      "usage: proc_timer [--warmup N] [--runs N] [--spin MS] [--warm-memory MIB]\n"
      "                  [--restore SRC DST] -- PROGRAM [ARGS...] [--vs PROGRAM [ARGS...]]...\n",
      stderr);
  return 2;
}

struct RunResult {
  bool ok = false;
  double ms = 0;
  long maxrssKib = 0;
};

RunResult RunOnce(char** argv, const posix_spawn_file_actions_t& actions) {
  RunResult result;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) return result;
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return result;
  }
  const auto end = std::chrono::steady_clock::now();
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  result.ms = std::chrono::duration<double, std::milli>(end - start).count();
  result.maxrssKib = usage.ru_maxrss;
  return result;
}

// Keeps each processor of this process's affinity busy for ms milliseconds, one thread pinned to
// each, and returns when all are done.
void Spin(int ms) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (ms <= 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::vector<std::thread> threads;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    threads.emplace_back([cpu, until] {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      sched_setaffinity(0, sizeof one, &one);
      volatile unsigned sink = 0;
      while (std::chrono::steady_clock::now() < until) {
        for (int k = 0; k < 1000; ++k) sink = sink + 1;
      }
    });
  }
  for (std::thread& t : threads) t.join();
}

// Writes mib mebibytes of fresh anonymous memory, asked to be backed by large pages, a byte in
// every 4 KiB page, in a child process of its own, and waits for it: the memory is given back at
// its end. Not in this process, whose peak resident memory a child spawned from it would report
// as its own.
void WarmMemory(int mib) {
  if (mib <= 0) return;
  const pid_t pid = fork();
  if (pid < 0) return;
  if (pid == 0) {
    constexpr std::size_t kLarge = std::size_t{2} << 20;
    const std::size_t bytes = static_cast<std::size_t>(mib) << 20;
    void* const map =
        mmap(nullptr, bytes + kLarge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) _exit(1);
    const auto at = (reinterpret_cast<std::uintptr_t>(map) + kLarge - 1) & ~(kLarge - 1);
    auto* const data = reinterpret_cast<volatile char*>(at);
    madvise(reinterpret_cast<void*>(at), bytes, MADV_HUGEPAGE);  // only a hint
    for (std::size_t k = 0; k < bytes; k += 4096) data[k] = 1;
    _exit(0);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  int warmup = 3;
  int runs = 10;
  int spinMs = 0;
  int warmMib = 0;
  std::string restoreFrom;
  std::string restoreTo;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--warmup" && i + 1 < argc) {
      warmup = std::atoi(argv[++i]);
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (a == "--spin" && i + 1 < argc) {
      spinMs = std::atoi(argv[++i]);
    } else if (a == "--warm-memory" && i + 1 < argc) {
      warmMib = std::atoi(argv[++i]);
    } else if (a == "--restore" && i + 2 < argc) {
      restoreFrom = argv[++i];
      restoreTo = argv[++i];
    } else {
      return Usage();
    }
  }
  if (i >= argc || runs < 1 || warmup < 0) return Usage();
  // The programs: argv from i on, split at each "--vs" (replaced by the null that ends the one
  // before it).
  std::vector<char**> programs{argv + i};
  for (int k = i; k < argc; ++k) {
    if (std::string_view(argv[k]) != "--vs") continue;
    if (k + 1 >= argc || k == i) return Usage();
    argv[k] = nullptr;
    programs.push_back(argv + k + 1);
  }
  for (char** program : programs) {
    if (program[0] == nullptr || std::string_view(program[0]) == "--vs") return Usage();
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

  std::vector<std::vector<double>> times(programs.size());
  std::vector<long> maxrss(programs.size(), 0);
  for (int k = 0; k < warmup + runs; ++k) {
    for (std::size_t p = 0; p < programs.size(); ++p) {
      if (!restoreFrom.empty()) {
        std::error_code ec;
        std::filesystem::copy_file(restoreFrom, restoreTo,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
          std::fprintf(stderr, "proc_timer: cannot copy %s: %s\n", restoreFrom.c_str(),
                       ec.message().c_str());
          return 1;
        }
      }
      Spin(spinMs);
      WarmMemory(warmMib);
      const RunResult r = RunOnce(programs[p], actions);
      if (!r.ok) {
        std::fprintf(stderr, "proc_timer: %s failed\n", programs[p][0]);
        return 1;
      }
      if (k >= warmup) {
        times[p].push_back(r.ms);
        maxrss[p] = std::max(maxrss[p], r.maxrssKib);
      }
    }
  }
  posix_spawn_file_actions_destroy(&actions);

  for (std::size_t p = 0; p < programs.size(); ++p) {
    std::vector<double> sorted = times[p];
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    double mean = 0;
    for (const double t : sorted) mean += t;
    mean /= static_cast<double>(n);
    double var = 0;
    for (const double t : sorted) var += (t - mean) * (t - mean);
    const double stddev = n > 1 ? std::sqrt(var / static_cast<double>(n - 1)) : 0;
    std::printf("runs=%zu median_ms=%.4f mean_ms=%.4f min_ms=%.4f stddev_ms=%.4f maxrss_kib=%ld\n",
                n, median, mean, sorted[0], stddev, maxrss[p]);
  }
  return 0;
}
