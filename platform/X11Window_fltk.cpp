#include "platform/X11Window_fltk.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace platform::fltk {

FrameExtents FrameExtentsOf(Display* display, Window window) {
  FrameExtents extents;
  if (display == nullptr || window == 0) return extents;
  const Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    if (type == XA_CARDINAL && format == 32 && count == 4) {
      // Format 32 comes as longs, whatever their width.
      const auto* values = reinterpret_cast<const long*>(data);
      extents.known = true;
      extents.left = static_cast<int>(values[0]);
      extents.right = static_cast<int>(values[1]);
      extents.top = static_cast<int>(values[2]);
      extents.bottom = static_cast<int>(values[3]);
    }
    XFree(data);
  }
  return extents;
}

bool WindowManagerRunning(Display* display) {
  if (display == nullptr) return false;
  const Atom property = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool found =
      XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1, False, XA_WINDOW,
                         &type, &format, &count, &after, &data) == Success &&
      type == XA_WINDOW && count == 1;
  if (data != nullptr) XFree(data);
  return found;
}

namespace {

// text as STRING or COMPOUND_TEXT; false when Xlib cannot convert it.
bool ToTextProperty(Display* display, const std::string& text, XTextProperty& property) {
  char* list[] = {const_cast<char*>(text.c_str())};
  const int result = Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &property);
  if (result == Success) return true;
  if (property.value != nullptr) XFree(property.value);
  property = XTextProperty{};
  return false;
}

}  // namespace

void SetLegacyTitle(Display* display, Window window, const std::string& name,
                    const std::string& iconName) {
  if (display == nullptr || window == 0) return;
  XTextProperty property{};
  if (ToTextProperty(display, name, property)) {
    XSetWMName(display, window, &property);
    XFree(property.value);
  }
  property = XTextProperty{};
  if (ToTextProperty(display, iconName, property)) {
    XSetWMIconName(display, window, &property);
    XFree(property.value);
  }
}

}  // namespace platform::fltk
