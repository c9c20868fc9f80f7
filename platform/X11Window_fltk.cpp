/*
 * Reads window manager hints from X properties and writes the older title properties. Both queries
 * go through one reader that returns an empty list on failure, so a missing property and one of
 * another type look alike to them. The title setter converts each text first and frees the
 * converted bytes once Xlib has been given them.
 */
#include "platform/X11Window_fltk.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <vector>

namespace platform::fltk {

namespace {

// The values of a window's property of format 32 and the given type, at most count of them;
// none when the window has no such property.
std::vector<long> PropertyValues(Display* display, Window window, const char* name, Atom type,
                                 long count) {
  std::vector<long> values;
  const Atom property = XInternAtom(display, name, False);
  Atom actualType = None;
  int format = 0;
  unsigned long got = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // Offset and count are in 32-bit units, and False keeps the property on the window after the
  // read.
  if (XGetWindowProperty(display, window, property, 0, count, False, type, &actualType, &format,
                         &got, &after, &data) == Success &&
      data != nullptr) {
    if (actualType == type && format == 32) {
      // Format 32 comes as longs, whatever their width.
      const auto* longs = reinterpret_cast<const long*>(data);
      values.assign(longs, longs + got);
    }
    // Xlib can return a buffer even when the type differs and no values came, so it is freed on
    // both paths.
    XFree(data);
  }
  return values;
}

// text as STRING or COMPOUND_TEXT; false when Xlib cannot convert it.
bool ToTextProperty(Display* display, const std::string& text, XTextProperty& property) {
  char* list[] = {const_cast<char*>(text.c_str())};
  const int result = Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &property);
  // A positive result counts characters that could not be converted; the property may then be
  // allocated already, so it is freed and cleared.
  if (result == Success) return true;
  if (property.value != nullptr) XFree(property.value);
  property = XTextProperty{};
  return false;
}

}  // namespace

FrameExtents FrameExtentsOf(Display* display, Window window) {
  FrameExtents extents;
  if (display == nullptr || window == 0) return extents;
  const std::vector<long> values =
      PropertyValues(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
  if (values.size() != 4) return extents;
  extents.known = true;
  extents.left = static_cast<int>(values[0]);
  extents.right = static_cast<int>(values[1]);
  extents.top = static_cast<int>(values[2]);
  extents.bottom = static_cast<int>(values[3]);
  return extents;
}

bool WindowManagerRunning(Display* display) {
  if (display == nullptr) return false;
  return PropertyValues(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW,
                        1)
             .size() == 1;
}

void SetLegacyTitle(Display* display, Window window, const std::string& name,
                    const std::string& iconName) {
  if (display == nullptr || window == 0) return;
  XTextProperty property{};
  if (ToTextProperty(display, name, property)) {
    XSetWMName(display, window, &property);
    XFree(property.value);
  }
  // Clears the pointer just freed, which a failed second conversion could otherwise free again.
  property = XTextProperty{};
  if (ToTextProperty(display, iconName, property)) {
    XSetWMIconName(display, window, &property);
    XFree(property.value);
  }
}

}  // namespace platform::fltk
