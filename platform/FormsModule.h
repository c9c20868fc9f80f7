#ifndef PLATFORM_FORMSMODULE_H
#define PLATFORM_FORMSMODULE_H

// The entry points of a back-end module (the FLTK back end on POSIX systems), two C functions:
// kFormsModuleInterface returns the interface the module was built against, kFormsModuleEntry a
// new back end, owned by the caller. The program and the module share the objects of Forms.h, so
// a program takes a back end only from a module whose interface is its own kFormsInterface: the
// build's digest of Forms.h and of this header, which follows every change of either by itself.
// Internal to platform/.

#include "platform/Forms.h"
#include "platform/FormsInterface.h"

namespace platform {

using FormsModuleInterface = const char* (*)();
using FormsModuleEntry = FormsBackEnd* (*)();
inline constexpr const char* kFormsModuleInterface = "k715_forms_interface";
inline constexpr const char* kFormsModuleEntry = "k715_forms_backend";

}  // namespace platform

#endif  // PLATFORM_FORMSMODULE_H
