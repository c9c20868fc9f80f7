#ifndef PLATFORM_X11WINDOW_FLTK_H
#define PLATFORM_X11WINDOW_FLTK_H

// What the FLTK back end asks of the X server about a top-level window beyond what FLTK does.

#include <X11/Xlib.h>

#include <string>

namespace platform::fltk {

// The widths of the window manager's frame around a window's client area, from
// _NET_FRAME_EXTENTS; all 0 and not known while the window has no such property (no window
// manager, or one that has not framed the window yet).
struct FrameExtents {
  bool known = false;
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};
FrameExtents FrameExtentsOf(Display* display, Window window);

// Whether a window manager of the desktop conventions runs on the display's default screen.
bool WindowManagerRunning(Display* display);

// Sets the legacy title properties WM_NAME and WM_ICON_NAME from UTF-8 texts, encoded as the
// X conventions ask: STRING where Latin-1 holds the text, else COMPOUND_TEXT. _NET_WM_NAME and
// _NET_WM_ICON_NAME, which hold UTF-8, are left alone.
void SetLegacyTitle(Display* display, Window window, const std::string& name,
                    const std::string& iconName);

}  // namespace platform::fltk

#endif  // PLATFORM_X11WINDOW_FLTK_H
