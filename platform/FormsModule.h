#ifndef PLATFORM_FORMSMODULE_H
#define PLATFORM_FORMSMODULE_H

// The one entry point of a back-end module (the FLTK back end on POSIX systems): a C function of
// this name that returns a new back end, owned by the caller. Internal to platform/. The version
// in the name changes whenever Forms.h changes in a way that a module built against the old one
// could not follow.

#include "platform/Forms.h"

namespace platform {

using FormsModuleEntry = FormsBackEnd* (*)();
inline constexpr const char* kFormsModuleEntry = "k715_forms_backend_v1";

}  // namespace platform

#endif  // PLATFORM_FORMSMODULE_H
