// Finding the native back end on POSIX systems: the FLTK back end is a module of its own, loaded
// with dlopen only when a form survives its show handler, so that the executable links neither
// FLTK nor X11 and a mode run never pays for them. The module is looked for in the folder the
// program was started from first, then beside the executable a symbolic link leads to, then where
// the build put it.

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "platform/Forms.h"
#include "platform/FormsModule.h"
#include "platform/ProcessDetail.h"
#include "platform/Utf.h"

#ifndef K715_FORMS_MODULE_NAME
#define K715_FORMS_MODULE_NAME ""
#endif
#ifndef K715_FORMS_MODULE_BUILD_PATH
#define K715_FORMS_MODULE_BUILD_PATH ""
#endif

namespace platform {

namespace {

// The back end of the module at path, or nullptr; also nullptr when the module was built against
// another Forms.h. A loaded module stays loaded until the process ends: FLTK keeps state that
// outlives the back end object.
std::unique_ptr<FormsBackEnd> LoadModule(const std::string& path) {
  if (path.empty()) return nullptr;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  void* builtAgainst = dlsym(handle, kFormsModuleInterface);
  void* entry = dlsym(handle, kFormsModuleEntry);
  if (builtAgainst == nullptr || entry == nullptr ||
      std::strcmp(reinterpret_cast<FormsModuleInterface>(builtAgainst)(), kFormsInterface) != 0) {
    dlclose(handle);
    return nullptr;
  }
  auto create = reinterpret_cast<FormsModuleEntry>(entry);
  return std::unique_ptr<FormsBackEnd>(create());
}

}  // namespace

std::unique_ptr<FormsBackEnd> OpenNativeBackEnd(const std::u16string& programFolder) {
  const std::string name = K715_FORMS_MODULE_NAME;
  if (name.empty()) return nullptr;
  if (auto backEnd = LoadModule(detail::Utf16ToUtf8(programFolder) + name)) return backEnd;
  // Started through a symbolic link: the module lies beside the executable the link leads to.
  const std::string resolved = detail::Utf16ToUtf8(detail::ResolvedExecutablePath());
  const std::size_t slash = resolved.rfind('/');
  if (slash != std::string::npos) {
    if (auto backEnd = LoadModule(resolved.substr(0, slash + 1) + name)) return backEnd;
  }
  return LoadModule(K715_FORMS_MODULE_BUILD_PATH);
}

}  // namespace platform
