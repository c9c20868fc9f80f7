#include "platform/DropDownList_fltk.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace platform::fltk {
namespace {

// The rows of the list, with what the window needs to know of them.
class Rows : public Fl_Hold_Browser {
 public:
  Rows(int x, int y, int w, int h) : Fl_Hold_Browser(x, y, w, h) {
    box(FL_BORDER_BOX);
    format_char(0);  // entries are shown as they are, never as "@" formats
    has_scrollbar(VERTICAL);
    when(FL_WHEN_NEVER);
  }

  int RowHeight() const {
    void* first = item_first();
    return first != nullptr ? item_height(first) : textsize() + 2;
  }
  // The line (from 1) under the pointer, 0 when there is none.
  int LineAtPointer() {
    void* item = find_item(Fl::event_y());
    return item != nullptr ? lineno(item) : 0;
  }
  bool PointerOnScrollbar() const { return scrollbar.visible() && Fl::event_inside(&scrollbar); }
  // Highlights line and scrolls it into view.
  void Highlight(int line) {
    if (line < 1 || line > size()) return;
    if (value() != line) value(line);
    if (!displayed(line)) lineposition(line, line < topline() ? TOP : BOTTOM);
  }
};

class ListWindow : public Fl_Double_Window {
 public:
  ListWindow(int w, int h) : Fl_Double_Window(0, 0, w, h) {
    clear_border();
    set_override();
    set_menu_window();
    rows = new Rows(0, 0, w, h);
    end();
  }

  int handle(int event) override;

  Rows* rows;
  bool done = false;
  int picked = -1;  // from 0
  std::function<void(int)> keyed;

 private:
  void Pick() {
    picked = rows->value() - 1;
    done = true;
  }
  bool PointerInside() { return Fl::event_inside(0, 0, w(), h()); }
  bool scrolling_ = false;  // a press on the scroll bar: the drag and release are its own
};

int ListWindow::handle(int event) {
  switch (event) {
    case FL_PUSH:
      if (!PointerInside()) {
        done = true;
        return 1;
      }
      scrolling_ = rows->PointerOnScrollbar();
      if (scrolling_) return Fl_Double_Window::handle(event);
      rows->Highlight(rows->LineAtPointer());
      return 1;
    case FL_DRAG:
    case FL_MOVE:
      if (scrolling_) return Fl_Double_Window::handle(event);
      if (PointerInside() && !rows->PointerOnScrollbar()) rows->Highlight(rows->LineAtPointer());
      return 1;
    case FL_RELEASE:
      if (scrolling_) {
        scrolling_ = false;
        return Fl_Double_Window::handle(event);
      }
      // The release of the click that opened the list falls outside it and picks nothing.
      if (PointerInside() && !rows->PointerOnScrollbar() && rows->LineAtPointer() > 0) {
        rows->Highlight(rows->LineAtPointer());
        Pick();
      }
      return 1;
    case FL_MOUSEWHEEL:
      return rows->handle(event);
    case FL_KEYBOARD: {
      const int key = Fl::event_key();
      const int mods = Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
      const int line = rows->value();
      const int page = kDropDownRows - 1;
      if (key == FL_Escape && mods == 0) {
        done = true;
      } else if (((key == FL_Enter || key == FL_KP_Enter || key == FL_F + 4) && mods == 0) ||
                 ((key == FL_Up || key == FL_Down) && mods == FL_ALT)) {
        Pick();
      } else if (mods == 0) {
        const int before = rows->value();
        switch (key) {
          case FL_Down:
            rows->Highlight(line == 0 ? 1 : line + 1);
            break;
          case FL_Up:
            rows->Highlight(line == 0 ? 1 : line - 1);
            break;
          case FL_Page_Down:
            rows->Highlight(std::min(line + page, rows->size()));
            break;
          case FL_Page_Up:
            rows->Highlight(std::max(line - page, 1));
            break;
          case FL_Home:
            rows->Highlight(1);
            break;
          case FL_End:
            rows->Highlight(rows->size());
            break;
          default:
            break;
        }
        if (rows->value() != before && keyed) keyed(rows->value() - 1);
      }
      return 1;  // every key belongs to the open list
    }
    default:
      return Fl_Double_Window::handle(event);
  }
}

}  // namespace

int RunDropDownList(Fl_Widget& box, const std::vector<std::string>& items, int selected,
                    Fl_Font font, Fl_Fontsize size, const std::function<bool()>& keepOpen,
                    const std::function<void(int)>& keyed) {
  Fl_Window* owner = box.window();
  if (owner == nullptr || !owner->shown() || items.empty()) return -1;

  ListWindow list(box.w(), 10);
  list.keyed = keyed;
  list.rows->textfont(font);
  list.rows->textsize(size);
  for (const std::string& item : items) list.rows->add(item.c_str());
  const int rows = std::min<int>(kDropDownRows, static_cast<int>(items.size()));
  const int height = rows * list.rows->RowHeight() + Fl::box_dh(FL_BORDER_BOX);

  // Under the box; above it where the screen's work area ends first.
  const int left = owner->x_root() + box.x();
  const int boxTop = owner->y_root() + box.y();
  int top = boxTop + box.h();
  int sx = 0, sy = 0, sw = 0, sh = 0;
  Fl::screen_work_area(sx, sy, sw, sh, left, boxTop);
  if (top + height > sy + sh && boxTop - height >= sy) top = boxTop - height;
  list.resize(left, top, box.w(), height);
  list.rows->resize(0, 0, box.w(), height);
  if (selected >= 0 && selected < static_cast<int>(items.size())) {
    list.rows->value(selected + 1);
    // The selected entry at the top, unless that would leave rows empty at the bottom.
    list.rows->topline(std::min(selected + 1, static_cast<int>(items.size()) - rows + 1));
  }

  list.show();
  Fl::grab(&list);
  while (!list.done && list.shown() && keepOpen()) Fl::wait();
  Fl::grab(nullptr);
  list.hide();
  return list.done ? list.picked : -1;
}

}  // namespace platform::fltk
