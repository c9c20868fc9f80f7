#ifndef PLATFORM_FORMS_H
#define PLATFORM_FORMS_H

// The form toolkit: one form and its controls (panels, labels, buttons, drop-down lists, list
// boxes) as plain state (place and size, caption, colour, items, selected index, text, tab order,
// default and cancel buttons) with the events that the tool handles (the form's showing and
// closing, clicks). On their own the controls are headless: unit tests and mode runs use nothing
// else. While a form is really shown, a back end (FormsBackEnd) gives every control a native
// widget through a ControlPeer, mirrors each change of state into it, and turns the user's actions
// back into the same state changes and events through the User* methods.
//
// Ownership: whoever declares a control owns it (the form's fields); a control only points to its
// parent, which must outlive it. Peers belong to the back end that attached them.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class ControlKind { Form, Panel, Label, Button, ComboBox, ListBox };

// What changed in a control, as told to its peer.
enum class ControlAspect {
  Bounds,       // Left, Top, Width, Height (for a form: its position and client size)
  Caption,      // Caption
  Color,        // Color
  Items,        // the item list of a combo box or list box
  ItemIndex,    // the selected item
  Text,         // the text of a combo box
  WindowState,  // a form was minimised or restored
  Closed,       // a form has closed
};

// A colour: red + green * 256 + blue * 65536. kDefaultColor asks for the system's colour of the
// control's kind (window background for lists, button face for buttons, the parent's for labels).
inline constexpr int kDefaultColor = -1;

// The tab order of a control that the Tab key never visits (a label).
inline constexpr int kNoTabOrder = -1;

class Control;

// A back end's native counterpart of one control. The control calls Changed after every change
// of its state, whatever caused it (the program or the user through a User* method); the peer
// reads the new state from the control and shows it, leaving alone a widget that already shows it.
class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  virtual void Changed(Control& control, ControlAspect aspect) = 0;
};

class Control {
 public:
  // parent is nullptr only for a form; the control is appended to parent's children.
  Control(ControlKind kind, Control* parent, std::u16string name);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind Kind() const { return kind_; }
  const std::u16string& Name() const { return name_; }
  Control* Parent() const { return parent_; }
  // The children in the order they were created.
  const std::vector<Control*>& Children() const { return children_; }
  // The children that have a tab order, sorted by it, then the others in creation order: the
  // order in which a back end creates their widgets.
  std::vector<Control*> ChildrenInTabOrder() const;

  // Place and size in pixels inside the parent's client area (for a form, see Form).
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
  void SetTop(int top) { SetBounds(left_, top, width_, height_); }

  // Position among the parent's children for the Tab key (kNoTabOrder: none); the Tab key gives
  // the focus to TabStop controls and passes through containers into their children.
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order) { tabOrder_ = order; }
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool on) { tabStop_ = on; }

  // The caption; "&" marks the access key that follows it ("&&" is a literal "&").
  const std::u16string& Caption() const { return caption_; }
  void SetCaption(std::u16string caption);
  // The access key of the caption (the character after a single "&"), 0 when there is none.
  char16_t AccessKey() const;

  int Color() const { return color_; }
  void SetColor(int color);

  // For back ends: the peer that mirrors this control (nullptr while headless).
  ControlPeer* Peer() const { return peer_; }
  void SetPeer(ControlPeer* peer) { peer_ = peer; }

 protected:
  // Tells the peer, if any, that aspect has changed.
  void Changed(ControlAspect aspect);

 private:
  ControlKind kind_;
  Control* parent_;
  std::u16string name_;
  std::vector<Control*> children_;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  int tabOrder_ = kNoTabOrder;
  bool tabStop_ = false;
  std::u16string caption_;
  int color_ = kDefaultColor;
  ControlPeer* peer_ = nullptr;
};

enum class BorderStyle { Sizeable, Single };  // Single: a thin border of fixed size
enum class WindowState { Normal, Minimized };

struct BorderIcons {
  bool systemMenu = true;
  bool minimize = true;
  bool maximize = true;
};

struct FontSpec {
  std::u16string name = u"Tahoma";
  int height = 13;  // character height in pixels
};

// The form: a top-level window. Left and Top are the window's position on the screen, its
// restored position while it is minimised; Width and Height are its client area. Every control
// of the form uses the form's font.
class Form : public Control {
 public:
  explicit Form(std::u16string name);

  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  void SetClientSize(int width, int height) { SetBounds(Left(), Top(), width, height); }

  BorderStyle Border() const { return border_; }
  void SetBorder(BorderStyle style) { border_ = style; }
  const BorderIcons& Icons() const { return icons_; }
  void SetIcons(BorderIcons icons) { icons_ = icons; }
  const FontSpec& Font() const { return font_; }
  void SetFont(FontSpec font) { font_ = std::move(font); }

  WindowState State() const { return state_; }
  void SetState(WindowState state);

  std::function<void()> OnShow;   // the form is being shown
  std::function<void()> OnClose;  // the form is closing

  // Runs OnShow, once; later calls do nothing.
  void Show();
  // Runs OnClose and marks the form closed; a closed or closing form ignores the call. The
  // close box of a real window comes here too.
  void Close();
  bool Shown() const { return shown_; }
  bool Closed() const { return closed_; }

  // For back ends: the user moved the window (restored position).
  void UserMoved(int left, int top) { SetBounds(left, top, Width(), Height()); }
  // For back ends: the user minimised or restored the window.
  void UserChangedState(WindowState state) { SetState(state); }

 private:
  BorderStyle border_ = BorderStyle::Sizeable;
  BorderIcons icons_;
  FontSpec font_;
  WindowState state_ = WindowState::Normal;
  bool shown_ = false;
  bool closing_ = false;
  bool closed_ = false;
};

class Panel : public Control {
 public:
  Panel(Control& parent, std::u16string name)
      : Control(ControlKind::Panel, &parent, std::move(name)) {}
};

class Label : public Control {
 public:
  Label(Control& parent, std::u16string name)
      : Control(ControlKind::Label, &parent, std::move(name)) {}
};

class Button : public Control {
 public:
  Button(Control& parent, std::u16string name);

  // The default button is clicked by Enter, the cancel button by Esc.
  bool Default() const { return default_; }
  void SetDefault(bool on) { default_ = on; }
  bool Cancel() const { return cancel_; }
  void SetCancel(bool on) { cancel_ = on; }

  std::function<void()> OnClick;
  // Fires OnClick as a click of the user does; back ends call it for clicks, Enter, Esc and the
  // access key.
  void Click();

 private:
  bool default_ = false;
  bool cancel_ = false;
};

class ListControl;

// The items of a combo box or list box; every change goes through the owner so that its selection
// follows and its peer hears of it.
class ItemList {
 public:
  explicit ItemList(ListControl& owner) : owner_(owner) {}
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  // Item i; "" for an i outside the list.
  const std::u16string& operator[](int i) const;
  const std::vector<std::u16string>& All() const { return items_; }
  // Removes every item; the selection becomes none.
  void Clear();
  // Appends s and returns its index; the selection stays.
  int Add(std::u16string s);
  // Removes item i (nothing for an i outside the list). The selected item removed leaves no
  // selection; a selection behind it moves up by one.
  void Delete(int i);

 private:
  friend class ListControl;
  ListControl& owner_;
  std::vector<std::u16string> items_;
};

class ListControl : public Control {
 public:
  ItemList Items{*this};

  // The selected item's index, -1 when none is selected.
  int ItemIndex() const { return itemIndex_; }
  // Selects item i; an i outside the list leaves no item selected.
  void SetItemIndex(int i);

 protected:
  ListControl(ControlKind kind, Control& parent, std::u16string name);
  // Called when the selected index has changed, and when the list was emptied, before the peer
  // hears of it.
  virtual void SelectionChanged() {}
  virtual void ItemsCleared() {}

 private:
  friend class ItemList;
  void ItemsChanged(int newIndex, bool cleared);
  int itemIndex_ = -1;
};

enum class ComboStyle {
  DropDownList,  // choice only: the text is always the selected item's, or "" with none
  DropDown,      // with an edit field that takes any text
};

enum class ImeMode { Default, Off };  // Off: no input method editor while the box has the focus

class ComboBox : public ListControl {
 public:
  ComboBox(Control& parent, std::u16string name);

  ComboStyle Style() const { return style_; }
  void SetStyle(ComboStyle style);
  ImeMode Ime() const { return ime_; }
  void SetIme(ImeMode mode) { ime_ = mode; }

  // The text shown: the selected item's text; "" when the selection is removed or the list
  // emptied; for a DropDown box also whatever text was set or typed since.
  const std::u16string& Text() const { return text_; }
  // DropDownList: selects the first item equal to s (none when no item is). DropDown: shows s;
  // the selection stays only when s equals the selected item.
  void SetText(std::u16string s);

  // For back ends: the user picked item i from the list.
  void UserSelect(int i) { SetItemIndex(i); }
  // For back ends: the user edited the text of a DropDown box (ignored for DropDownList).
  void UserEditText(std::u16string s);

 protected:
  void SelectionChanged() override;
  void ItemsCleared() override;

 private:
  void ShowText(std::u16string s);
  ComboStyle style_ = ComboStyle::DropDown;
  ImeMode ime_ = ImeMode::Default;
  std::u16string text_;
};

// A list of which one item at a time can be selected.
class ListBox : public ListControl {
 public:
  ListBox(Control& parent, std::u16string name);

  // The user selected an item (by mouse or keyboard); not fired by SetItemIndex.
  std::function<void()> OnClick;
  // For back ends: the user selected item i; fires OnClick.
  void UserSelect(int i);
};

class Application;

// A native toolkit that shows a form in a real window. What a back end does, and all it does:
// - Widgets: one per control, created from the control's state (Kind, Left/Top/Width/Height
//   inside the parent, Caption with its "&" access key, Color, the form's Font, Items, ItemIndex,
//   Text, ComboBox Style and Ime, Button Default/Cancel), children in ChildrenInTabOrder order so
//   that Tab visits the TabStop controls in that order. The form: a window whose client area is
//   Width x Height at Left, Top, titled by Caption, fixed in size for BorderStyle::Single, with
//   no maximise box unless Icons().maximize; minimised when State() says so.
// - Mirroring: SetPeer on every control; ControlPeer::Changed then tells of each change of
//   state, which the peer shows. On Closed the window goes away.
// - User actions, turned into the controls' own calls and nothing else: a click or the access
//   key (Alt + key) on a button, Enter (the focused button, else the Default button) and Esc
//   (the Cancel button): Button::Click. A pick in a combo box: ComboBox::UserSelect; typing in a
//   DropDown box: ComboBox::UserEditText; a new selection in a list box: ListBox::UserSelect. The
//   window moved while not minimised: Form::UserMoved; minimised or restored:
//   Form::UserChangedState. The close box or system menu's Close: Form::Close.
// - Lifetime: runs its event loop until form.Closed(), then detaches every peer (SetPeer(nullptr))
//   and destroys its widgets. The handlers run inside those calls and may close the form.
class FormsBackEnd {
 public:
  virtual ~FormsBackEnd() = default;
  // Shows form, which has survived its show handler, and handles the user's actions until it has
  // closed, as above. Returns false, with the form untouched, when no window can be had (no
  // display); the application then closes the form as by its close box.
  virtual bool Run(const Application& app, Form& form) = 0;
};

// Opens the platform's native back end: the FLTK module on POSIX systems (loaded only now, so
// that a run that never shows a window never pays for it), looked for first in programFolder,
// the folder the program was started from (ExecutableFolder); Win32 on Windows. nullptr when
// there is none.
std::unique_ptr<FormsBackEnd> OpenNativeBackEnd(const std::u16string& programFolder);

class Application {
 public:
  using BackEndOpener = std::function<std::unique_ptr<FormsBackEnd>()>;

  std::u16string Title;
  bool MainFormOnTaskBar = false;  // the main form has a taskbar button of its own

  // Shows form (its show handler first). A form that closed itself in its show handler is never
  // given a window. Otherwise openBackEnd is asked for a back end, which runs the form until it
  // closes; when there is none, or it cannot open a window, the form is closed as by its close
  // box. Returns when the form has closed.
  void Run(Form& form, const BackEndOpener& openBackEnd) const;
  // Run with OpenNativeBackEnd(programFolder).
  void Run(Form& form, const std::u16string& programFolder) const {
    Run(form, [&programFolder] { return OpenNativeBackEnd(programFolder); });
  }
};

}  // namespace platform

#endif  // PLATFORM_FORMS_H
