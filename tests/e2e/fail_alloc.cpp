// A preloaded library that makes the C library's allocations fail, for the allocation sweep of
// the whole process (alloc_sweep.sh; Linux with glibc only).
//
// Counting begins when main is entered (the program's start is wrapped through
// __libc_start_main), so that the dynamic loader's and the C library's own start are left alone.
// From then on every call of malloc, calloc and realloc (with a size) is an allocation point,
// numbered from 1. The environment says which fail:
//   K715_FAIL_AT=N      the N-th allocation point fails (0 or unset: none does);
//   K715_FAIL_FROM=1    with K715_FAIL_AT: every point from the N-th on fails;
//   K715_FAIL_REPORT=F  at exit, the number of points the run went through is written to F.
// A failing call returns a null pointer with errno ENOMEM, as when memory has run out; the
// blocks themselves come from the C library's own allocator (__libc_malloc and its kin), so
// that free needs no replacing and nothing here allocates.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
}

namespace {

std::atomic<bool> g_counting{false};
std::atomic<unsigned long> g_points{0};
unsigned long g_failAt = 0;
bool g_failFrom = false;
const char* g_report = nullptr;

unsigned long ParseCount(const char* text) {
  unsigned long n = 0;
  for (; text != nullptr && *text >= '0' && *text <= '9'; ++text) n = n * 10 + (*text - '0');
  return n;
}

// Whether this allocation point fails.
bool Fails() {
  if (!g_counting.load(std::memory_order_relaxed)) return false;
  const unsigned long n = g_points.fetch_add(1) + 1;
  if (g_failAt == 0) return false;
  if (n == g_failAt || (g_failFrom && n > g_failAt)) {
    errno = ENOMEM;
    return true;
  }
  return false;
}

void Report() {
  if (g_report == nullptr) return;
  char text[32];
  int len = 0;
  unsigned long n = g_points.load();
  char digits[32];
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  for (int i = 0; i < len; ++i) text[i] = digits[len - 1 - i];
  text[len++] = '\n';
  const int fd = open(g_report, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  const ssize_t written = write(fd, text, static_cast<std::size_t>(len));
  static_cast<void>(written);  // a report that cannot be written is found missing by the sweep
  close(fd);
}

using MainFn = int (*)(int, char**, char**);
MainFn g_main = nullptr;

int CountingMain(int argc, char** argv, char** envp) {
  g_counting = true;  // and on through the exit handlers, whose allocations may fail as well
  return g_main(argc, argv, envp);
}

// Written when the process ends through exit (a return from main included), after the
// program's own exit handlers have run.
__attribute__((destructor)) void AtEnd() {
  g_counting = false;
  Report();
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
  return Fails() ? nullptr : __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
  return Fails() ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size) {
  if (p != nullptr && size == 0) return __libc_realloc(p, 0);  // a free, not an allocation
  return Fails() ? nullptr : __libc_realloc(p, size);
}

using StartFn = int (*)(MainFn, int, char**, void (*)(), void (*)(), void (*)(), void*);

int __libc_start_main(MainFn main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*rtld_fini)(), void* stack_end) {
  g_failAt = ParseCount(std::getenv("K715_FAIL_AT"));
  g_failFrom = ParseCount(std::getenv("K715_FAIL_FROM")) != 0;
  g_report = std::getenv("K715_FAIL_REPORT");
  g_main = main;
  const auto start = reinterpret_cast<StartFn>(dlsym(RTLD_NEXT, "__libc_start_main"));
  return start(CountingMain, argc, argv, init, fini, rtld_fini, stack_end);
}

}  // extern "C"
