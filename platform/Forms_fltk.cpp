// The FLTK back end of the form toolkit, built as a module of its own (k715_fltk.so) that
// Forms_posix.cpp loads only when a form survives its show handler.
//
// It decides nothing: it creates one widget per control from the control's state, mirrors every
// later change of state into that widget (ControlPeer::Changed), and turns the user's actions
// into the controls' User* methods and clicks, which change the state and fire the same events as
// the headless controls. The conventions of a Windows dialog that the controls leave to the
// toolkit are kept here: Enter clicks the focused button or else the default button, Esc the
// cancel button, Alt with an access key its button, the close box closes the form.

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/DropDownList_fltk.h"
#include "platform/Forms.h"
#include "platform/FormsModule.h"
#include "platform/Utf.h"
#include "platform/X11Window_fltk.h"

namespace platform {
namespace {

// FLTK 1.3 draws a label with one Xft font and no per-glyph fallback, so the form's font (a
// Windows face) is shown in a face that holds the Japanese captions. The leading blank asks for
// the plain style.
constexpr const char* kUiFace = " Noto Sans CJK JP";
constexpr const char* kUiFaceBold = "BNoto Sans CJK JP";

std::string Utf8(const std::u16string& s) {
  return detail::Utf16ToUtf8(s);
}

std::u16string Utf16(const char* s) {
  return s == nullptr ? std::u16string() : detail::Utf8ToUtf16(s);
}

Fl_Color ToFlColor(int rgb, Fl_Color fallback) {
  if (rgb == kDefaultColor) return fallback;
  return fl_rgb_color(static_cast<uchar>(rgb & 0xFF), static_cast<uchar>((rgb >> 8) & 0xFF),
                      static_cast<uchar>((rgb >> 16) & 0xFF));
}

// The colour that a control shows: its own, else its parent's.
Fl_Color InheritedColor(const Control& c, Fl_Color fallback) {
  for (const Control* p = &c; p != nullptr; p = p->Parent()) {
    if (p->Color() != kDefaultColor) return ToFlColor(p->Color(), fallback);
  }
  return fallback;
}

const Form& FormOf(const Control& c) {
  const Control* p = &c;
  while (p->Parent() != nullptr) p = p->Parent();
  return static_cast<const Form&>(*p);
}

// The menu of a choice or an input choice: item texts and the FLTK item array that points into
// them. Items are not parsed for "/" or "&" as Fl_Menu_::add would.
struct MenuItems {
  std::vector<std::string> texts;
  std::vector<Fl_Menu_Item> items;

  void Build(const std::vector<std::u16string>& list) {
    std::vector<std::string> newTexts;
    newTexts.reserve(list.size());
    for (const std::u16string& s : list) newTexts.push_back(Utf8(s));
    std::vector<Fl_Menu_Item> newItems(newTexts.size() + 1);
    for (std::size_t i = 0; i < newTexts.size(); ++i) {
      newItems[i] = Fl_Menu_Item{};
      newItems[i].text = newTexts[i].c_str();
    }
    newItems.back() = Fl_Menu_Item{};  // text nullptr ends the menu
    texts = std::move(newTexts);       // moving keeps every string where it is
    items = std::move(newItems);
  }
};

class FltkBackEnd;

// A peer: one control and its widget.
class Peer : public ControlPeer {
 public:
  Peer(Control& control, Fl_Widget* widget) : control_(control), widget_(widget) {}
  Control& GetControl() { return control_; }
  Fl_Widget* Widget() { return widget_; }
  void Changed(Control& control, ControlAspect aspect) override;
  void ShowAll();

 private:
  void ShowBounds();
  void ShowCaption();
  void ShowItems();
  void ShowItemIndex();
  void ShowText();

  Control& control_;
  Fl_Widget* widget_;
  std::string caption_;  // the widget's label points here
  MenuItems menu_;
};

// ---- Widgets that report to their controls ----

// A combo box's widgets: the drop-down list (a choice) or the edit field with its arrow (an
// input choice, whose input has the focus).
struct ComboWidgets {
  ComboBox* box;
  Fl_Widget* widget;
};

class FormWindow : public Fl_Double_Window {
 public:
  FormWindow(Form& form, int x, int y, int w, int h) : Fl_Double_Window(x, y, w, h), form_(form) {}

  void resize(int x, int y, int w, int h) override {
    Fl_Double_Window::resize(x, y, w, h);
    ReportPlace();
  }

  int handle(int event) override {
    // The frame's extents may be known only after the window was first placed.
    if (event == FL_PUSH || event == FL_SHORTCUT) {
      UserInput();
    } else if (event == FL_FOCUS) {
      ReportPlace();
    }
    const int handled = Fl_Double_Window::handle(event);
    // Unmapped while still shown: minimised; mapped again: restored. Reported once FLTK has
    // settled the window's visibility, so that the peer finds nothing left to do.
    if (event == FL_HIDE && shown() && !form_.Closed()) {
      form_.UserChangedState(WindowState::Minimized);
    } else if (event == FL_SHOW && !form_.Closed()) {
      form_.UserChangedState(WindowState::Normal);
    }
    return handled;
  }

  // A click or key has come: the place is settled by now, as far as it can be.
  void UserInput() {
    userActed_ = true;
    ReportPlace();
  }
  // The dialog keys, seen before any widget: Enter, Esc and the keys of a focused combo box.
  bool HandleDialogKey();
  // Opens the list of a combo box under its widget and selects the entry picked there.
  void OpenList(const ComboWidgets& combo);
  // The combo box whose widget is w or holds it.
  const ComboWidgets* ComboAt(Fl_Widget* w) const;
  // Whether button shows that Enter clicks it: the focused button, else the default button.
  bool ShowsAsDefault(const Button& button) const;
  // Redraws the buttons when the focus has moved, so that the default frame follows it.
  void FocusMaybeMoved();

  // Moves the window so that its frame's outer corner is at left, top.
  void PlaceFrame(int left, int top, int w, int h);
  // The outer corner of the window manager's frame (the client area's without a frame).
  int FrameLeft() const;
  int FrameTop() const;
  // Shows the title in the legacy properties too.
  void ShowTitle();

  std::vector<Button*> buttons;  // every button of the form, for Enter, Esc and access keys
  std::vector<Fl_Widget*> buttonWidgets;
  std::vector<ComboWidgets> combos;

 private:
  Button* FocusedButton() const;
  bool HandleComboKey(const ComboWidgets& combo, int key, int mods);
  // Tells the form where the frame's corner is now, unless the back end is moving the window.
  void ReportPlace();

  Form& form_;
  bool placing_ = false;    // the back end is moving the window
  bool placed_ = false;     // the first place has been settled
  bool userActed_ = false;  // a click or key has come
  Fl_Widget* lastFocus_ = nullptr;
};

// A button knows its control through its user data.
Button& ButtonOf(Fl_Widget* w) {
  return *static_cast<Button*>(w->user_data());
}

Button* FormWindow::FocusedButton() const {
  Fl_Widget* focus = Fl::focus();
  if (focus == nullptr || focus->window() != this) return nullptr;
  for (Button* b : buttons) {
    if (focus->user_data() == b) return b;
  }
  return nullptr;
}

bool FormWindow::ShowsAsDefault(const Button& button) const {
  const Button* focused = FocusedButton();
  return focused != nullptr ? focused == &button : button.Default();
}

void FormWindow::FocusMaybeMoved() {
  Fl_Widget* focus = Fl::focus();
  if (focus == lastFocus_) return;
  lastFocus_ = focus;
  for (Fl_Widget* w : buttonWidgets) w->redraw();
}

const ComboWidgets* FormWindow::ComboAt(Fl_Widget* w) const {
  for (; w != nullptr && w != this; w = w->parent()) {
    for (const ComboWidgets& combo : combos) {
      if (combo.widget == w) return &combo;
    }
  }
  return nullptr;
}

// The user picked entry i of box: selected, and shown in the edit field also where that field
// had been typed over since the entry was selected.
void PickEntry(ComboBox& box, int i) {
  box.UserSelect(i);
  if (box.ItemIndex() == i && box.Text() != box.Items[i]) box.UserEditText(box.Items[i]);
}

bool FormWindow::HandleDialogKey() {
  const int key = Fl::event_key();
  const int mods = Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
  if ((key == FL_Enter || key == FL_KP_Enter) && mods == 0) {
    if (Button* focused = FocusedButton(); focused != nullptr) {
      focused->Click();
      return true;
    }
    for (Button* b : buttons) {
      if (b->Default()) {
        b->Click();
        return true;
      }
    }
    return false;
  }
  if (key == FL_Escape && mods == 0) {
    for (Button* b : buttons) {
      if (b->Cancel()) {
        b->Click();
        return true;
      }
    }
    form_.Close();
    return true;
  }
  Fl_Widget* focus = Fl::focus();
  if (focus == nullptr || focus->window() != this) return false;
  if (const ComboWidgets* combo = ComboAt(focus); combo != nullptr) {
    return HandleComboKey(*combo, key, mods);
  }
  return false;
}

// A closed drop-down: Alt+Down, Alt+Up and F4 open the list (Space too where there is no edit
// field); Up and Down step to the neighbouring entry, Home and End (where there is no edit
// field, whose caret they move) to the first and last one.
bool FormWindow::HandleComboKey(const ComboWidgets& combo, int key, int mods) {
  ComboBox& box = *combo.box;
  const bool listOnly = box.Style() == ComboStyle::DropDownList;
  if (((key == FL_Down || key == FL_Up) && mods == FL_ALT) || (key == FL_F + 4 && mods == 0) ||
      (key == ' ' && mods == 0 && listOnly)) {
    OpenList(combo);
    return true;
  }
  if (mods != 0) return false;
  const int count = box.Items.Count();
  const int current = box.ItemIndex();  // a typed text has none
  int next = 0;
  switch (key) {
    case FL_Down:
      next = current < 0 ? 0 : std::min(current + 1, count - 1);
      break;
    case FL_Up:
      next = current < 0 ? 0 : std::max(current - 1, 0);
      break;
    case FL_Home:
      if (!listOnly) return false;
      next = 0;
      break;
    case FL_End:
      if (!listOnly) return false;
      next = count - 1;
      break;
    default:
      return false;
  }
  if (count > 0 && (next != box.ItemIndex() || box.Text() != box.Items[next])) {
    PickEntry(box, next);
    if (!listOnly) {
      Fl_Input* input = static_cast<Fl_Input_Choice*>(combo.widget)->input();
      input->position(input->size(), 0);  // the whole entry selected, as after a pick
    }
  }
  return true;
}

void FormWindow::OpenList(const ComboWidgets& combo) {
  ComboBox& box = *combo.box;
  std::vector<std::string> items;
  items.reserve(box.Items.All().size());
  for (const std::u16string& item : box.Items.All()) items.push_back(Utf8(item));
  // A list with an edit field opens on the first entry that begins with the field's text (none
  // for an empty text); a list without one on its selected entry.
  int selected = box.ItemIndex();
  if (box.Style() == ComboStyle::DropDown) {
    selected = -1;
    const std::u16string& text = box.Text();
    const auto& all = box.Items.All();
    for (std::size_t i = 0; i < all.size() && !text.empty(); ++i) {
      if (all[i].compare(0, text.size(), text) == 0) {
        selected = static_cast<int>(i);
        break;
      }
    }
  }
  Fl_Widget* focusTarget = combo.widget;
  if (box.Style() == ComboStyle::DropDown) {
    focusTarget = static_cast<Fl_Input_Choice*>(combo.widget)->input();
  }
  Fl::focus(focusTarget);
  const int picked = fltk::RunDropDownList(
      *combo.widget, items, selected, FL_HELVETICA, FormOf(box).Font().height,
      [this] { return !form_.Closed(); }, [&box](int i) { PickEntry(box, i); });
  if (picked >= 0 && !form_.Closed()) PickEntry(box, picked);
}

// Left and Top are the restored position of the frame's outer corner, where a window is placed
// on Windows too: a minimised window leaves them alone, and without a window manager the corner
// is the client area's. FLTK asks for the static gravity of the X conventions, so that a window
// manager puts the client area, not the frame, where the window asks to be: the request is the
// corner moved in by the frame's extents.
int FormWindow::FrameLeft() const {
  return x() - fltk::FrameExtentsOf(fl_display, fl_xid(this)).left;
}

int FormWindow::FrameTop() const {
  return y() - fltk::FrameExtentsOf(fl_display, fl_xid(this)).top;
}

// The first report waits until a window manager has framed the window (its extents are known),
// then moves the window once so that the frame, not the client area, stands at Left, Top: FLTK
// could only ask for the client area's place before the frame was there. Any input from the user
// ends the wait (a window manager that does not tell its frame's extents).
void FormWindow::ReportPlace() {
  if (placing_ || !shown() || !visible() || form_.Closed()) return;
  const fltk::FrameExtents frame = fltk::FrameExtentsOf(fl_display, fl_xid(this));
  if (!placed_) {
    if (!frame.known && !userActed_ && fltk::WindowManagerRunning(fl_display)) return;
    placed_ = true;
    if (x() - frame.left != form_.Left() || y() - frame.top != form_.Top()) {
      PlaceFrame(form_.Left(), form_.Top(), w(), h());
      return;
    }
  }
  form_.UserMoved(x() - frame.left, y() - frame.top);
}

void FormWindow::PlaceFrame(int left, int top, int w, int h) {
  const fltk::FrameExtents frame = fltk::FrameExtentsOf(fl_display, fl_xid(this));
  placing_ = true;
  resize(left + frame.left, top + frame.top, w, h);
  placing_ = false;
}

void FormWindow::ShowTitle() {
  if (!shown()) return;
  fltk::SetLegacyTitle(fl_display, fl_xid(this), label() != nullptr ? label() : "",
                       iconlabel() != nullptr ? iconlabel() : "");
}

// The window of a widget, as the form's.
FormWindow& FormWindowOf(Fl_Widget& w) {
  return *static_cast<FormWindow*>(w.window());
}

// A button that shows whether Enter clicks it by a dark frame, as a dialog's default button.
class ButtonWidget : public Fl_Button {
 public:
  ButtonWidget(Button& button, int x, int y, int w, int h)
      : Fl_Button(x, y, w, h), button_(button) {}
  void draw() override {
    Fl_Button::draw();
    if (window() != nullptr && FormWindowOf(*this).ShowsAsDefault(button_)) {
      fl_rect(x(), y(), w(), h(), FL_FOREGROUND_COLOR);
    }
  }

 private:
  Button& button_;
};

// A drop-down list: a press of the left button opens its list; the other buttons do nothing.
class ChoiceWidget : public Fl_Choice {
 public:
  ChoiceWidget(ComboBox& box, int x, int y, int w, int h) : Fl_Choice(x, y, w, h), box_(box) {}
  int handle(int event) override {
    if (event == FL_PUSH) {
      if (Fl::event_button() == FL_LEFT_MOUSE) {
        FormWindowOf(*this).OpenList(ComboWidgets{&box_, this});
      }
      return 1;
    }
    return Fl_Choice::handle(event);
  }

 private:
  ComboBox& box_;
};

// A drop-down with an edit field: a press of the left button on its arrow opens its list.
class EditComboWidget : public Fl_Input_Choice {
 public:
  EditComboWidget(ComboBox& box, int x, int y, int w, int h)
      : Fl_Input_Choice(x, y, w, h), box_(box) {}
  int handle(int event) override {
    if (event == FL_PUSH && Fl::event_inside(menubutton())) {
      if (Fl::event_button() == FL_LEFT_MOUSE) {
        FormWindowOf(*this).OpenList(ComboWidgets{&box_, this});
      }
      return 1;
    }
    return Fl_Input_Choice::handle(event);
  }

 private:
  ComboBox& box_;
};

// The list box, as a native one: Enter and Esc belong to the dialog; with no entry selected the
// focus mark stands on the first row and Down or Up selects the first entry; the keys select and
// report only a change; long entries are clipped, with no horizontal scroll bar.
class ListWidget : public Fl_Hold_Browser {
 public:
  ListWidget(ListBox& list, int x, int y, int w, int h) : Fl_Hold_Browser(x, y, w, h), list_(list) {
    has_scrollbar(VERTICAL);
  }

  int handle(int event) override {
    if (event == FL_KEYBOARD) {
      const int key = Fl::event_key();
      if (key == FL_Enter || key == FL_KP_Enter || key == FL_Escape) return 0;
      if ((Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META)) == 0) {
        if (const int line = LineForKey(key); line != -1) {
          if (line > 0 && line != value()) {
            value(line);
            if (!displayed(line)) lineposition(line, line < topline() ? TOP : BOTTOM);
            list_.UserSelect(line - 1);
          }
          return 1;
        }
      }
    }
    return Fl_Hold_Browser::handle(event);
  }

  void draw() override {
    Fl_Hold_Browser::draw();
    if (Fl::focus() == this && Fl::visible_focus() && value() == 0) {
      int bx = 0, by = 0, bw = 0, bh = 0;
      bbox(bx, by, bw, bh);
      void* first = item_first();
      fl_font(textfont(), textsize());
      const int row = first != nullptr ? item_height(first) : fl_height() + 2;
      fl_push_clip(bx, by, bw, bh);
      fl_color(fl_contrast(FL_FOREGROUND_COLOR, color()));
      fl_line_style(FL_DOT);
      fl_rect(bx, by, bw, std::min(row, bh));
      fl_line_style(FL_SOLID);
      fl_pop_clip();
    }
  }

 private:
  // The line (from 1) that key moves the selection to, 0 for none (an empty list), -1 when key
  // does not move it.
  int LineForKey(int key) const {
    const int count = size();
    const int line = value();
    int bx = 0, by = 0, bw = 0, bh = 0;
    bbox(bx, by, bw, bh);
    void* first = item_first();
    const int row = std::max(1, first != nullptr ? item_height(first) : textsize() + 2);
    const int page = std::max(1, bh / row - 1);  // the rows in view but one, as a native list
    int next = -1;
    switch (key) {
      case FL_Down:
        next = line == 0 ? 1 : line + 1;
        break;
      case FL_Up:
        next = line == 0 ? 1 : line - 1;
        break;
      case FL_Home:
        next = 1;
        break;
      case FL_End:
        next = count;
        break;
      case FL_Page_Down:
        next = line == 0 ? 1 : line + page;
        break;
      case FL_Page_Up:
        next = line == 0 ? 1 : line - page;
        break;
      default:
        return -1;
    }
    if (count == 0) return 0;
    return std::clamp(next, 1, count);
  }

  ListBox& list_;
};

// ---- Creating the widgets ----

void OnButton(Fl_Widget* w, void*) {
  ButtonOf(w).Click();
}

void OnChoice(Fl_Widget* w, void* data) {
  static_cast<ComboBox*>(data)->UserSelect(static_cast<Fl_Choice*>(w)->value());
}

void OnEditPicked(Fl_Widget* w, void* data) {
  static_cast<ComboBox*>(data)->UserSelect(static_cast<Fl_Menu_Button*>(w)->value());
}

void OnEditTyped(Fl_Widget* w, void* data) {
  static_cast<ComboBox*>(data)->UserEditText(Utf16(static_cast<Fl_Input*>(w)->value()));
}

void OnList(Fl_Widget* w, void* data) {
  static_cast<ListBox*>(data)->UserSelect(static_cast<Fl_Hold_Browser*>(w)->value() - 1);
}

void OnCloseBox(Fl_Widget*, void* data) {
  static_cast<Form*>(data)->Close();
}

class FltkBackEnd : public FormsBackEnd {
 public:
  bool Run(const Application& app, Form& form) override;

 private:
  void Build(Control& parent, FormWindow& window);
  Fl_Widget* Create(Control& c, FormWindow& window);
  void Attach(Control& c, Fl_Widget* w);
  void DetachAll();

  std::vector<std::unique_ptr<Peer>> peers_;  // outlive the widgets, whose labels they hold
  std::string title_;
};

// The form being run, for the last-resort error handler, and its window.
Form* g_running = nullptr;
FormWindow* g_window = nullptr;

// Every event passes here first: the dialog keys go to the form's window before any widget, so
// that neither the focused widget nor the group under the pointer turns them into something
// else (FLTK offers Enter to the widget under the pointer, whose group makes it "next field").
// An open drop-down list holds the keyboard and keeps its keys.
int DispatchEvent(int event, Fl_Window* window) {
  if (event == FL_KEYBOARD && g_window != nullptr && window == g_window && Fl::grab() == nullptr &&
      g_window->HandleDialogKey()) {
    if (g_window != nullptr) g_window->FocusMaybeMoved();
    return 1;
  }
  const int handled = Fl::handle_(event, window);
  if (g_window != nullptr) g_window->FocusMaybeMoved();
  return handled;
}

void StyleText(Fl_Widget* w, const Form& form) {
  w->labelfont(FL_HELVETICA);
  w->labelsize(form.Font().height);
}

Fl_Widget* FltkBackEnd::Create(Control& c, FormWindow& window) {
  const Form& form = FormOf(c);
  const int size = form.Font().height;
  const int x = c.Left();
  const int y = c.Top();
  const int w = c.Width();
  const int h = c.Height();
  Fl_Widget* widget = nullptr;
  switch (c.Kind()) {
    case ControlKind::Panel: {
      auto* g = new Fl_Group(x, y, w, h);
      g->box(FL_FLAT_BOX);
      g->color(InheritedColor(c, FL_BACKGROUND_COLOR));
      g->end();
      widget = g;
      break;
    }
    case ControlKind::Label: {
      auto* b = new Fl_Box(x, y, w, h);
      b->box(FL_NO_BOX);
      b->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
      widget = b;
      break;
    }
    case ControlKind::Button: {
      auto& button = static_cast<Button&>(c);
      auto* b = new ButtonWidget(button, x, y, w, h);
      b->callback(OnButton, &button);
      if (const char16_t key = button.AccessKey(); key != 0 && key < 0x80) {
        b->shortcut(FL_ALT | std::tolower(static_cast<unsigned char>(key)));
      }
      window.buttons.push_back(&button);
      window.buttonWidgets.push_back(b);
      widget = b;
      break;
    }
    case ControlKind::ComboBox: {
      auto& box = static_cast<ComboBox&>(c);
      if (box.Style() == ComboStyle::DropDownList) {
        auto* choice = new ChoiceWidget(box, x, y, w, h);
        choice->textfont(FL_HELVETICA);
        choice->textsize(size);
        choice->callback(OnChoice, &box);
        choice->when(FL_WHEN_CHANGED);
        window.combos.push_back(ComboWidgets{&box, choice});
        widget = choice;
      } else {
        auto* edit = new EditComboWidget(box, x, y, w, h);
        edit->textfont(FL_HELVETICA);
        edit->textsize(size);
        edit->input()->when(FL_WHEN_CHANGED);
        edit->input()->callback(OnEditTyped, &box);
        edit->menubutton()->callback(OnEditPicked, &box);
        edit->menubutton()->textfont(FL_HELVETICA);
        edit->menubutton()->textsize(size);
        edit->menubutton()->clear_visible_focus();  // one Tab stop, as the control is one
        window.combos.push_back(ComboWidgets{&box, edit});
        widget = edit;
      }
      break;
    }
    case ControlKind::ListBox: {
      auto& list = static_cast<ListBox&>(c);
      auto* browser = new ListWidget(list, x, y, w, h);
      browser->format_char(0);  // items are shown as they are, never as "@" formats
      browser->textfont(FL_HELVETICA);
      browser->textsize(size);
      browser->when(FL_WHEN_CHANGED);
      browser->callback(OnList, &list);
      widget = browser;
      break;
    }
    case ControlKind::Form:
      break;
  }
  if (widget != nullptr) {
    StyleText(widget, form);
    if (c.Kind() != ControlKind::Panel && c.Color() != kDefaultColor) {
      widget->color(ToFlColor(c.Color(), widget->color()));
    }
  }
  return widget;
}

void FltkBackEnd::Attach(Control& c, Fl_Widget* w) {
  peers_.push_back(std::make_unique<Peer>(c, w));
  c.SetPeer(peers_.back().get());
  peers_.back()->ShowAll();
}

// Creates the widgets of parent's children in tab order, which is FLTK's order of navigation.
void FltkBackEnd::Build(Control& parent, FormWindow& window) {
  for (Control* c : parent.ChildrenInTabOrder()) {
    Fl_Widget* w = Create(*c, window);
    if (w == nullptr) continue;
    Attach(*c, w);
    if (auto* group = w->as_group(); group != nullptr && c->Kind() == ControlKind::Panel) {
      group->begin();
      Build(*c, window);
      group->end();
    }
  }
}

void FltkBackEnd::DetachAll() {
  for (auto& peer : peers_) peer->GetControl().SetPeer(nullptr);
}

// An X error that FLTK cannot survive: close the form as by its close box (which saves the
// settings) and end the process, as every run ends, with status 0.
void FatalError(const char*, ...) {
  if (g_running != nullptr) {
    Form* form = g_running;
    g_running = nullptr;
    // The widgets are beyond reach: nothing may be drawn any more.
    std::vector<Control*> pending{form};
    while (!pending.empty()) {
      Control* c = pending.back();
      pending.pop_back();
      c->SetPeer(nullptr);
      for (Control* child : c->Children()) pending.push_back(child);
    }
    form->Close();
  }
  std::_Exit(0);
}

bool FltkBackEnd::Run(const Application& app, Form& form) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  fl_open_display(display);
  Fl::fatal = FatalError;
  Fl::set_font(FL_HELVETICA, kUiFace);
  Fl::set_font(FL_HELVETICA_BOLD, kUiFaceBold);
  FL_NORMAL_SIZE = form.Font().height;
  Fl::visible_focus(1);

  auto window = std::make_unique<FormWindow>(form, form.Left(), form.Top(), form.ClientWidth(),
                                             form.ClientHeight());
  window->color(ToFlColor(form.Color(), FL_BACKGROUND_COLOR));
  window->callback(OnCloseBox, &form);
  title_ = Utf8(app.Title);
  if (!title_.empty()) window->iconlabel(title_.c_str());
  if (form.Border() == BorderStyle::Single || !form.Icons().maximize) {
    window->size_range(form.ClientWidth(), form.ClientHeight(), form.ClientWidth(),
                       form.ClientHeight());
  }
  window->begin();
  Build(form, *window);
  window->end();
  Attach(form, window.get());

  g_running = &form;
  g_window = window.get();
  Fl::event_dispatch(DispatchEvent);
  window->show();
  window->ShowTitle();
  if (form.State() == WindowState::Minimized) window->iconize();
  while (!form.Closed() && Fl::first_window() != nullptr) Fl::wait();
  Fl::event_dispatch(nullptr);
  g_window = nullptr;
  g_running = nullptr;

  DetachAll();
  window->hide();
  window.reset();
  peers_.clear();
  Fl::flush();
  return true;
}

// ---- Mirroring state into widgets ----

void Peer::ShowAll() {
  ShowBounds();
  ShowCaption();
  ShowItems();
  ShowItemIndex();
  ShowText();
}

void Peer::Changed(Control&, ControlAspect aspect) {
  switch (aspect) {
    case ControlAspect::Bounds:
      ShowBounds();
      break;
    case ControlAspect::Caption:
      ShowCaption();
      break;
    case ControlAspect::Color:
      widget_->color(InheritedColor(control_, widget_->color()));
      widget_->redraw();
      break;
    case ControlAspect::Items:
      ShowItems();
      ShowItemIndex();
      ShowText();
      break;
    case ControlAspect::ItemIndex:
      ShowItemIndex();
      break;
    case ControlAspect::Text:
      ShowText();
      break;
    case ControlAspect::WindowState:
      if (auto* window = widget_->as_window(); window != nullptr && window->shown()) {
        const bool minimised = static_cast<Form&>(control_).State() == WindowState::Minimized;
        if (minimised && window->visible()) window->iconize();
        if (!minimised && !window->visible()) window->show();
      }
      break;
    case ControlAspect::Closed:
      if (auto* window = widget_->as_window(); window != nullptr) window->hide();
      break;
  }
}

void Peer::ShowBounds() {
  if (control_.Kind() == ControlKind::Form) {
    auto* window = static_cast<FormWindow*>(widget_);
    if (!window->shown()) {  // not yet mapped: the place is asked for when it is
      window->resize(control_.Left(), control_.Top(), control_.Width(), control_.Height());
    } else if (window->FrameLeft() != control_.Left() || window->FrameTop() != control_.Top() ||
               window->w() != control_.Width() || window->h() != control_.Height()) {
      window->PlaceFrame(control_.Left(), control_.Top(), control_.Width(), control_.Height());
    }
    return;
  }
  // FLTK places children in window coordinates; the control's place is inside its parent.
  int x = control_.Left();
  int y = control_.Top();
  for (const Control* p = control_.Parent(); p != nullptr && p->Kind() != ControlKind::Form;
       p = p->Parent()) {
    x += p->Left();
    y += p->Top();
  }
  if (widget_->x() != x || widget_->y() != y || widget_->w() != control_.Width() ||
      widget_->h() != control_.Height()) {
    widget_->resize(x, y, control_.Width(), control_.Height());
    if (widget_->window() != nullptr) widget_->window()->redraw();
  }
}

void Peer::ShowCaption() {
  const std::string caption = Utf8(control_.Caption());
  if (caption == caption_ && widget_->label() != nullptr) return;
  caption_ = caption;
  if (control_.Kind() == ControlKind::Form) {
    widget_->as_window()->label(caption_.c_str());
    static_cast<FormWindow*>(widget_)->ShowTitle();
  } else if (control_.Kind() == ControlKind::Label || control_.Kind() == ControlKind::Button) {
    widget_->label(caption_.c_str());
  }
}

void Peer::ShowItems() {
  if (control_.Kind() == ControlKind::ComboBox) {
    auto& box = static_cast<ComboBox&>(control_);
    menu_.Build(box.Items.All());
    if (box.Style() == ComboStyle::DropDownList) {
      static_cast<Fl_Choice*>(widget_)->menu(menu_.items.data());
    } else {
      static_cast<Fl_Input_Choice*>(widget_)->menubutton()->menu(menu_.items.data());
    }
    widget_->redraw();
  } else if (control_.Kind() == ControlKind::ListBox) {
    auto* browser = static_cast<Fl_Hold_Browser*>(widget_);
    // The list stays scrolled where it was, as far as its new length allows.
    const int position = browser->position();
    browser->clear();
    for (const std::u16string& item : static_cast<ListBox&>(control_).Items.All()) {
      browser->add(Utf8(item).c_str());
    }
    browser->position(position);
    browser->redraw();
  }
}

void Peer::ShowItemIndex() {
  if (control_.Kind() == ControlKind::ComboBox) {
    auto& box = static_cast<ComboBox&>(control_);
    if (box.Style() == ComboStyle::DropDownList) {
      auto* choice = static_cast<Fl_Choice*>(widget_);
      if (choice->value() != box.ItemIndex()) choice->value(box.ItemIndex());
      choice->redraw();
    } else {
      auto* button = static_cast<Fl_Input_Choice*>(widget_)->menubutton();
      if (box.ItemIndex() >= 0 && button->value() != box.ItemIndex()) {
        button->value(box.ItemIndex());
      }
    }
  } else if (control_.Kind() == ControlKind::ListBox) {
    auto* browser = static_cast<Fl_Hold_Browser*>(widget_);
    const int line = static_cast<ListBox&>(control_).ItemIndex() + 1;
    if (browser->value() != line) {
      if (line == 0) {
        browser->deselect();
      } else {
        browser->value(line);
      }
    }
    browser->redraw();
  }
}

void Peer::ShowText() {
  if (control_.Kind() != ControlKind::ComboBox) return;
  auto& box = static_cast<ComboBox&>(control_);
  if (box.Style() != ComboStyle::DropDown) return;
  Fl_Input* input = static_cast<Fl_Input_Choice*>(widget_)->input();
  const std::string text = Utf8(box.Text());
  // Left alone while it already shows the text, so that typing keeps its cursor.
  if (std::strcmp(input->value(), text.c_str()) != 0) input->value(text.c_str());
}

}  // namespace
}  // namespace platform

// The module's entry points (FormsModule.h).
extern "C" __attribute__((visibility("default"))) const char* k715_forms_interface() {
  return platform::kFormsInterface;
}

extern "C" __attribute__((visibility("default"))) platform::FormsBackEnd* k715_forms_backend() {
  return new platform::FltkBackEnd();
}
