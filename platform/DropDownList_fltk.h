#ifndef PLATFORM_DROPDOWNLIST_FLTK_H
#define PLATFORM_DROPDOWNLIST_FLTK_H

// The open list of a drop-down box in the FLTK back end, as a native drop-down shows it: a
// borderless window just under the box (above it where the screen ends below), as wide as the
// box, of at most kDropDownRows rows with a vertical scroll bar, opened with the selected entry
// highlighted and in view.
//
// While it is open it has the pointer and the keyboard: the row under the pointer, Up, Down,
// Page Up, Page Down, Home and End move the highlight; a click on a row, Enter, Alt+Up, Alt+Down
// and F4 pick the highlighted entry; Esc and a click outside the list close it with no pick. As
// in a native drop-down, an entry reached by the keys is selected at once (keyed hears of it),
// and stays selected when the list is closed with no pick.

#include <FL/Enumerations.H>
#include <FL/Fl_Widget.H>

#include <functional>
#include <string>
#include <vector>

namespace platform::fltk {

inline constexpr int kDropDownRows = 8;

// Shows items (UTF-8) under box, which must be inside a shown window, with item selected
// highlighted (-1: none), and waits until the list closes or keepOpen returns false; keyed is
// called with the index of each entry that the keys move to. Returns the index of the picked
// entry, -1 when none was picked.
int RunDropDownList(Fl_Widget& box, const std::vector<std::string>& items, int selected,
                    Fl_Font font, Fl_Fontsize size, const std::function<bool()>& keepOpen,
                    const std::function<void(int)>& keyed);

}  // namespace platform::fltk

#endif  // PLATFORM_DROPDOWNLIST_FLTK_H
