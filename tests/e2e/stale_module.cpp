// A dialog module as a build against another Forms.h leaves it: its interface is not the
// program's, so the program must never call its entry point, which aborts to show that it was.

#include <cstdlib>

extern "C" __attribute__((visibility("default"))) const char* k715_forms_interface() {
  return "a Forms.h of another build";
}

extern "C" __attribute__((visibility("default"))) void* k715_forms_backend() {
  std::abort();
}
