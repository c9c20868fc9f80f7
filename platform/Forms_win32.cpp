// The Win32 back end of the form toolkit: native windows for a form that survives its show
// handler, with the W functions of the system throughout.
//
// It decides nothing: it creates one native control per control from the control's state
// (panels of a window class of its own, STATIC labels, BUTTON push buttons, COMBOBOX drop-down
// lists, LISTBOX lists), mirrors every later change of state into it (ControlPeer::Changed), and
// turns the controls' notifications into the controls' User* methods and clicks. The dialog
// keys are the system's dialog manager (IsDialogMessageW on the form): Tab walks the controls in
// creation order, which is their tab order, into the panels (WS_EX_CONTROLPARENT); Enter sends
// the default push button's command, which is the focused button or else the Default button (the
// back end moves BS_DEFPUSHBUTTON as the focus moves, as the system does in a dialog); Esc sends
// IDCANCEL, the id of the Cancel button; Alt with an access key clicks its button.
//
// Lifetime: the windows live from Run's start to its end. A handler that closes the form only
// hides the window; the loop then ends, every peer is detached and only then are the windows
// destroyed, so that no handler ever runs on a window that is going away.

#include <windows.h>

#include <commctrl.h>
#include <imm.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Forms.h"

namespace platform {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows texts are UTF-16");

const wchar_t* Wide(const std::u16string& s) {
  return reinterpret_cast<const wchar_t*>(s.c_str());
}

std::u16string TextOf(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return {};
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const int got = GetWindowTextW(hwnd, reinterpret_cast<wchar_t*>(text.data()), length + 1);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

constexpr wchar_t kFormClass[] = L"k715Form";
constexpr wchar_t kPanelClass[] = L"k715Panel";
constexpr int kFirstControlId = 100;  // IDOK and IDCANCEL stay free for the dialog manager
constexpr int kDropDownRows = 8;      // the rows that an open drop-down list shows

// The colour that a control shows: its own, else its parent's; kDefaultColor when none has one.
int InheritedColor(const Control& c) {
  for (const Control* p = &c; p != nullptr; p = p->Parent()) {
    if (p->Color() != kDefaultColor) return p->Color();
  }
  return kDefaultColor;
}

DWORD FormStyle(const Form& form) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
  if (form.Icons().systemMenu) style |= WS_SYSMENU;
  if (form.Icons().minimize) style |= WS_MINIMIZEBOX;
  if (form.Icons().maximize) style |= WS_MAXIMIZEBOX;
  if (form.Border() == BorderStyle::Sizeable) style |= WS_THICKFRAME;
  return style;
}

DWORD FormExStyle(const Application& app) {
  DWORD style = WS_EX_CONTROLPARENT;
  if (app.MainFormOnTaskBar) style |= WS_EX_APPWINDOW;
  return style;
}

// The window rectangle, on the screen, of a form whose client area is Width x Height and whose
// window's left and top edges are Left and Top.
RECT OuterRect(const Form& form, DWORD style, DWORD exStyle) {
  RECT r{0, 0, form.ClientWidth(), form.ClientHeight()};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  return RECT{form.Left(), form.Top(), form.Left() + (r.right - r.left),
              form.Top() + (r.bottom - r.top)};
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class Win32BackEnd;

// A peer: one control and its native window.
class Peer final : public ControlPeer {
 public:
  Peer(Win32BackEnd& backEnd, Control& control, HWND hwnd)
      : backEnd_(backEnd), control_(control), hwnd_(hwnd) {}

  Control& GetControl() const { return control_; }
  HWND Hwnd() const { return hwnd_; }

  void Changed(Control& control, ControlAspect aspect) override;
  // Shows the whole state once, when the peer is attached.
  void ShowAll();
  // A notification (WM_COMMAND code) from the native control: the user did something.
  void Notify(int code);

 private:
  void FitComboField();
  void CentreComboEdit();
  void Show(ControlAspect aspect);
  void ShowBounds();
  void ShowCaption();
  void ShowItems();
  void ShowItemIndex();
  void ShowText();
  void ShowState();
  int ComboSelection() const;

  Win32BackEnd& backEnd_;
  Control& control_;
  HWND hwnd_;
  // While the user's own action on this control runs through the toolkit, its changes are
  // collected and shown once it has returned: the native control already shows most of them, and
  // an intermediate state (the text emptied on the way to the typed one) would move the caret.
  int deferring_ = 0;
  unsigned pending_ = 0;
  RECT placed_{};  // where this child was last placed (a combo box's rectangle includes its list)
  std::vector<std::u16string> shownItems_;
};

class Win32BackEnd final : public FormsBackEnd {
 public:
  Win32BackEnd() = default;
  Win32BackEnd(const Win32BackEnd&) = delete;
  Win32BackEnd& operator=(const Win32BackEnd&) = delete;
  ~Win32BackEnd() override { Teardown(); }

  bool Run(const Application& app, Form& form) override;

  // The window procedure of the form and of the panels.
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  // Counts the changes that the back end itself makes to native controls: the notifications
  // that they cause are not the user's.
  class Applying {
   public:
    explicit Applying(Win32BackEnd& backEnd) : backEnd_(backEnd) { ++backEnd_.applying_; }
    ~Applying() { --backEnd_.applying_; }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;

   private:
    Win32BackEnd& backEnd_;
  };
  bool IsApplying() const { return applying_ > 0; }

  DWORD FormWindowStyle() const { return formStyle_; }
  DWORD FormWindowExStyle() const { return formExStyle_; }
  int DropDownHeight() const { return dropDownHeight_; }
  int RowHeight() const { return rowHeight_; }
  bool Visible() const { return visible_; }

 private:
  LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleCommand(WPARAM wParam, LPARAM lParam);
  LRESULT HandleControlColor(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool FillBackground(HWND hwnd, HDC dc);
  void DrawComboItem(const DRAWITEMSTRUCT& draw);
  int InkShift() const;
  void Fail();

  bool RunLoop(const Application& app, Form& form);
  bool RegisterClasses();
  HWND CreateFormWindow(const Application& app, Form& form);
  bool CreateChildren(Control& parent, HWND parentHwnd);
  HWND CreateChild(Control& c, HWND parentHwnd, int id);
  void Attach(Control& c, HWND hwnd, int id);
  void Teardown();

  Peer* PeerOf(HWND hwnd) const;
  Peer* PeerById(int id) const;
  HBRUSH Brush(int rgb);
  HWND FirstTabStop(const Control& parent) const;
  void RestoreFocus();
  void UpdateDefaultButton();
  bool IsCloseKey(const MSG& msg) const;

  Form* form_ = nullptr;
  HINSTANCE instance_ = nullptr;
  HWND formHwnd_ = nullptr;
  DWORD formStyle_ = 0;
  DWORD formExStyle_ = 0;
  HFONT font_ = nullptr;
  int dropDownHeight_ = 0;
  int rowHeight_ = 0;  // the height of a line of the form's font
  int inkShift_ = 0;   // moves a drop-down list's line so that its glyphs stand in the middle
  std::map<int, HBRUSH> brushes_;
  std::vector<std::unique_ptr<Peer>> peers_;
  std::unordered_map<HWND, Peer*> byHwnd_;
  std::unordered_map<int, Peer*> byId_;
  std::vector<Peer*> buttons_;
  std::vector<HWND> ownWindows_;  // the form and the panels: their procedure knows this back end
  int nextId_ = kFirstControlId;
  int applying_ = 0;
  bool visible_ = false;
  bool focusKnown_ = false;
  HWND lastFocus_ = nullptr;
  HWND savedFocus_ = nullptr;
};

// ---- Running ----

bool Win32BackEnd::RegisterClasses() {
  for (const wchar_t* name : {kFormClass, kPanelClass}) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance_;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<const wchar_t*>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  }
  return true;
}

HWND Win32BackEnd::CreateFormWindow(const Application& app, Form& form) {
  formStyle_ = FormStyle(form);
  formExStyle_ = FormExStyle(app);
  const RECT outer = OuterRect(form, formStyle_, formExStyle_);
  // With MainFormOnTaskBar the taskbar shows the form's caption; the title stands in for an
  // empty one.
  const std::u16string& title = form.Caption().empty() ? app.Title : form.Caption();
  return CreateWindowExW(formExStyle_, kFormClass, Wide(title), formStyle_, outer.left, outer.top,
                         outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                         instance_, this);
}

HWND Win32BackEnd::CreateChild(Control& c, HWND parentHwnd, int id) {
  const DWORD common = WS_CHILD | WS_VISIBLE | (c.TabStop() ? WS_TABSTOP : 0);
  const wchar_t* className = nullptr;
  const std::u16string* text = &c.Caption();
  const std::u16string none;
  DWORD style = common;
  DWORD exStyle = 0;
  int height = c.Height();
  switch (c.Kind()) {
    case ControlKind::Panel:
      className = kPanelClass;
      style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
      exStyle = WS_EX_CONTROLPARENT;
      text = &none;
      break;
    case ControlKind::Label:
      className = L"STATIC";
      style |= SS_LEFTNOWORDWRAP;  // one line, clipped at the label's right edge
      break;
    case ControlKind::Button:
      className = L"BUTTON";
      style |= static_cast<Button&>(c).Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      break;
    case ControlKind::ComboBox:
      className = L"COMBOBOX";
      // A drop-down list draws its entries itself, so that the selection field's text stands in
      // the middle of the field (the system's field draws it at the top of a field taller than
      // the font, under the focus rectangle).
      style |= WS_VSCROLL | CBS_AUTOHSCROLL |
               (static_cast<ComboBox&>(c).Style() == ComboStyle::DropDownList
                    ? CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS
                    : CBS_DROPDOWN);
      text = &none;
      height += dropDownHeight_;
      break;
    case ControlKind::ListBox:
      className = L"LISTBOX";
      style |= WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS;
      exStyle = WS_EX_CLIENTEDGE;
      text = &none;
      break;
    case ControlKind::Form:
      return nullptr;
  }
  HWND hwnd = CreateWindowExW(exStyle, className, Wide(*text), style, c.Left(), c.Top(), c.Width(),
                              height, parentHwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              instance_, c.Kind() == ControlKind::Panel ? this : nullptr);
  if (hwnd == nullptr) return nullptr;
  if (c.Kind() == ControlKind::Panel) ownWindows_.push_back(hwnd);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  if (c.Kind() == ControlKind::ComboBox) {
    auto& box = static_cast<ComboBox&>(c);
    SendMessageW(hwnd, CB_SETMINVISIBLE, kDropDownRows, 0);
    if (box.Ime() == ImeMode::Off) {
      // The selection field and, for an editable box, its edit control take no input method.
      ImmAssociateContext(hwnd, nullptr);
      COMBOBOXINFO info{};
      info.cbSize = sizeof(info);
      if (GetComboBoxInfo(hwnd, &info) && info.hwndItem != nullptr && info.hwndItem != hwnd) {
        ImmAssociateContext(info.hwndItem, nullptr);
      }
    }
  }
  return hwnd;
}

void Win32BackEnd::Attach(Control& c, HWND hwnd, int id) {
  peers_.push_back(std::make_unique<Peer>(*this, c, hwnd));
  Peer* peer = peers_.back().get();
  byHwnd_[hwnd] = peer;
  if (id != 0) byId_[id] = peer;
  if (c.Kind() == ControlKind::Button) buttons_.push_back(peer);
  c.SetPeer(peer);
  peer->ShowAll();
}

// Creates the windows of parent's children in tab order, which is the order in which the dialog
// manager's Tab key visits them.
bool Win32BackEnd::CreateChildren(Control& parent, HWND parentHwnd) {
  for (Control* c : parent.ChildrenInTabOrder()) {
    if (c->Kind() == ControlKind::Form) continue;
    int id = nextId_++;
    if (c->Kind() == ControlKind::Button && static_cast<Button*>(c)->Cancel() &&
        byId_.find(IDCANCEL) == byId_.end()) {
      id = IDCANCEL;  // Esc: the dialog manager sends IDCANCEL
    }
    HWND hwnd = CreateChild(*c, parentHwnd, id);
    if (hwnd == nullptr) return false;
    Attach(*c, hwnd, id);
    if (c->Kind() == ControlKind::Panel && !CreateChildren(*c, hwnd)) return false;
  }
  return true;
}

bool Win32BackEnd::IsCloseKey(const MSG& msg) const {
  return msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4 &&
         (msg.hwnd == formHwnd_ || IsChild(formHwnd_, msg.hwnd)) &&
         (GetKeyState(VK_CONTROL) & 0x8000) == 0 && (GetKeyState(VK_SHIFT) & 0x8000) == 0;
}

bool Win32BackEnd::Run(const Application& app, Form& form) {
  try {
    return RunLoop(app, form);
  } catch (...) {
    // Out of memory while the windows were made: none is left, and the application closes the
    // form as by its close box.
    Teardown();
    return false;
  }
}

bool Win32BackEnd::RunLoop(const Application& app, Form& form) {
  instance_ = GetModuleHandleW(nullptr);
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof(icc);
  icc.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&icc);
  if (!RegisterClasses()) return false;

  const FontSpec& spec = form.Font();
  // A negative height asks for the character height, without the internal leading.
  font_ = CreateFontW(-spec.height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_DONTCARE, Wide(spec.name));
  if (font_ == nullptr) font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  int rowHeight = spec.height + 3;
  if (HDC dc = GetDC(nullptr); dc != nullptr) {
    HGDIOBJ old = SelectObject(dc, font_);
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(dc, &metrics)) rowHeight = metrics.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  rowHeight_ = rowHeight;
  dropDownHeight_ = kDropDownRows * rowHeight + 2;

  form_ = &form;
  formHwnd_ = CreateFormWindow(app, form);
  if (formHwnd_ == nullptr) {  // no desktop to show it on
    Teardown();
    return false;
  }
  ownWindows_.push_back(formHwnd_);
  if (!CreateChildren(form, formHwnd_)) {
    Teardown();
    return false;
  }
  Attach(form, formHwnd_, 0);
  inkShift_ = InkShift();

  visible_ = true;
  ShowWindow(formHwnd_, form.State() == WindowState::Minimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
  UpdateWindow(formHwnd_);
  if (form.State() == WindowState::Normal && !IsChild(formHwnd_, GetFocus())) RestoreFocus();
  UpdateDefaultButton();

  MSG msg{};
  while (!form.Closed()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;  // WM_QUIT, or no queue: the application closes the form
    if (IsCloseKey(msg)) {
      // Alt+F4 is the system menu's Close, whichever control has the focus (a combo box would
      // otherwise keep the key to itself).
      SendMessageW(formHwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (!IsDialogMessageW(formHwnd_, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (!form.Closed()) UpdateDefaultButton();
  }
  Teardown();
  return true;
}

// Detaches every peer, then destroys the windows and what they used.
void Win32BackEnd::Teardown() {
  for (auto& peer : peers_) peer->GetControl().SetPeer(nullptr);
  for (HWND hwnd : ownWindows_) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  ownWindows_.clear();
  byHwnd_.clear();
  byId_.clear();
  buttons_.clear();
  visible_ = false;
  if (formHwnd_ != nullptr) DestroyWindow(formHwnd_);
  formHwnd_ = nullptr;
  peers_.clear();
  form_ = nullptr;
  if (font_ != nullptr && font_ != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(font_);
  font_ = nullptr;
  for (auto& [rgb, brush] : brushes_) DeleteObject(brush);
  brushes_.clear();
}

// A handler failed with an exception, which must not cross the system's frames: the form closes
// as by its close box.
void Win32BackEnd::Fail() {
  if (form_ == nullptr) return;
  try {
    form_->Close();
  } catch (...) {
  }
}

// ---- Messages ----

LRESULT CALLBACK Win32BackEnd::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* backEnd = reinterpret_cast<Win32BackEnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (backEnd == nullptr || backEnd->form_ == nullptr) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  try {
    return backEnd->Handle(hwnd, msg, wParam, lParam);
  } catch (...) {
    backEnd->Fail();
    return 0;
  }
}

LRESULT Win32BackEnd::Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const bool isForm = hwnd == formHwnd_;
  switch (msg) {
    case WM_COMMAND:
      return HandleCommand(wParam, lParam);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return HandleControlColor(hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND:
      if (FillBackground(hwnd, reinterpret_cast<HDC>(wParam))) return 1;
      break;
    case WM_PRINTCLIENT:
      // Themed buttons draw their parent's background behind their corners through this.
      FillBackground(hwnd, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (measure->CtlType != ODT_COMBOBOX) break;
      measure->itemHeight = static_cast<UINT>(rowHeight_);  // the field is fitted afterwards
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (draw->CtlType != ODT_COMBOBOX) break;
      DrawComboItem(*draw);
      return TRUE;
    }
    default:
      break;
  }
  if (!isForm) return DefWindowProcW(hwnd, msg, wParam, lParam);

  Form& form = *form_;
  switch (msg) {
    case WM_CLOSE:  // the close box, the system menu's Close, Alt+F4
      form.Close();
      return 0;
    case DM_GETDEFID:
      for (Peer* peer : buttons_) {
        if (static_cast<Button&>(peer->GetControl()).Default()) {
          return MAKELRESULT(GetDlgCtrlID(peer->Hwnd()), DC_HASDEFID);
        }
      }
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd, focus)) savedFocus_ = focus;
        return 0;
      }
      if (HIWORD(wParam) != 0) break;  // activated while minimised: the form keeps the focus
      RestoreFocus();
      return 0;
    case WM_SETFOCUS:
      if (IsIconic(hwnd)) break;
      RestoreFocus();
      return 0;
    case WM_MOVE:
      // Left and Top are the restored position: a minimised window's place is not reported.
      if (visible_ && !IsIconic(hwnd) && !form.Closed()) {
        RECT r{};
        if (GetWindowRect(hwnd, &r)) form.UserMoved(r.left, r.top);
      }
      return 0;
    case WM_SIZE:
      if (visible_ && !form.Closed()) {
        if (wParam == SIZE_MINIMIZED) {
          form.UserChangedState(WindowState::Minimized);
        } else if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) {
          form.UserChangedState(WindowState::Normal);
          // Restored while active: the control that had the focus gets it back.
          HWND focus = GetFocus();
          if (GetActiveWindow() == hwnd && (focus == nullptr || focus == hwnd)) RestoreFocus();
        }
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Notifications of the controls come to their parent; the dialog manager sends the commands of
// Enter and Esc to the form, by control id.
LRESULT Win32BackEnd::HandleCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  Peer* peer = PeerOf(reinterpret_cast<HWND>(lParam));
  if (peer == nullptr && code == BN_CLICKED) {
    peer = PeerById(id);
    if (peer != nullptr && peer->GetControl().Kind() != ControlKind::Button) peer = nullptr;
  }
  if (peer != nullptr) peer->Notify(code);
  return 0;
}

// Labels take the colour of their panel; buttons draw their corners on it; lists and edit fields
// keep the system's colours unless their control has one.
LRESULT Win32BackEnd::HandleControlColor(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND child = reinterpret_cast<HWND>(lParam);
  Peer* peer = PeerOf(child);
  if (peer == nullptr) peer = PeerOf(GetParent(child));  // the edit field of a combo box
  int rgb = kDefaultColor;
  if (peer != nullptr) {
    const Control& c = peer->GetControl();
    if (c.Kind() == ControlKind::Label) {
      rgb = InheritedColor(c);
    } else if (c.Kind() == ControlKind::Button) {
      rgb =
          c.Color() != kDefaultColor ? c.Color() : (c.Parent() ? InheritedColor(*c.Parent()) : rgb);
    } else {
      rgb = c.Color();
    }
  }
  if (rgb == kDefaultColor) return DefWindowProcW(hwnd, msg, wParam, lParam);
  HDC dc = reinterpret_cast<HDC>(wParam);
  SetBkColor(dc, static_cast<COLORREF>(rgb));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  return reinterpret_cast<LRESULT>(Brush(rgb));
}

bool Win32BackEnd::FillBackground(HWND hwnd, HDC dc) {
  Peer* peer = PeerOf(hwnd);
  if (peer == nullptr || dc == nullptr) return false;
  const int rgb = InheritedColor(peer->GetControl());
  RECT r{};
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, rgb == kDefaultColor ? GetSysColorBrush(COLOR_BTNFACE) : Brush(rgb));
  return true;
}

// An entry of a drop-down list, or its selection field, as the system draws them, with the text
// in the middle of its row: its glyphs, not its line (the Japanese glyphs of a linked font sit
// lower in the line than the form font's own).
void Win32BackEnd::DrawComboItem(const DRAWITEMSTRUCT& draw) {
  HDC dc = draw.hDC;
  const bool selected = (draw.itemState & ODS_SELECTED) != 0;
  const bool disabled = (draw.itemState & ODS_DISABLED) != 0;
  FillRect(dc, &draw.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  std::u16string text;
  if (draw.itemID != static_cast<UINT>(-1)) {
    const LRESULT length = SendMessageW(draw.hwndItem, CB_GETLBTEXTLEN, draw.itemID, 0);
    if (length > 0) {
      text.assign(static_cast<std::size_t>(length) + 1, u'\0');
      const LRESULT got = SendMessageW(draw.hwndItem, CB_GETLBTEXT, draw.itemID,
                                       reinterpret_cast<LPARAM>(text.data()));
      text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
  }
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, GetSysColor(disabled   ? COLOR_GRAYTEXT
                                                         : selected ? COLOR_HIGHLIGHTTEXT
                                                                    : COLOR_WINDOWTEXT));
  RECT textRect = draw.rcItem;
  textRect.left += 2;
  OffsetRect(&textRect, 0, inkShift_);
  DrawTextW(dc, Wide(text), static_cast<int>(text.size()), &textRect,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  if ((draw.itemState & ODS_FOCUS) != 0 && (draw.itemState & ODS_NOFOCUSRECT) == 0) {
    DrawFocusRect(dc, &draw.rcItem);
  }
}

// How far the drop-down lists' lines are moved so that the glyphs of their entries, taken
// together, stand in the middle of a line: the entries are drawn once into a bitmap a line high,
// and the rows they ink are centred. 0 where nothing can be measured.
int Win32BackEnd::InkShift() const {
  constexpr int kWidth = 512;  // wider than any box: the ink of a longer text is not needed
  const int height = rowHeight_;
  if (height <= 0) return 0;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return 0;
  HBITMAP bitmap = CreateBitmap(kWidth, height, 1, 1, nullptr);
  if (bitmap == nullptr) {
    DeleteDC(dc);
    return 0;
  }
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info{};
  info.header.biSize = sizeof(info.header);
  info.header.biWidth = kWidth;
  info.header.biHeight = -height;  // top-down rows
  info.header.biPlanes = 1;
  info.header.biBitCount = 1;
  std::vector<DWORD> bits(static_cast<std::size_t>(kWidth / 32) * height);
  int top = height;
  int bottom = -1;
  for (const auto& peer : peers_) {
    const Control& c = peer->GetControl();
    if (c.Kind() != ControlKind::ComboBox ||
        static_cast<const ComboBox&>(c).Style() != ComboStyle::DropDownList) {
      continue;
    }
    for (const std::u16string& item : static_cast<const ComboBox&>(c).Items.All()) {
      PatBlt(dc, 0, 0, kWidth, height, WHITENESS);
      TextOutW(dc, 0, 0, Wide(item), static_cast<int>(item.size()));
      if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bits.data(),
                    reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) == 0) {
        continue;
      }
      for (int row = 0; row < height; ++row) {
        const DWORD* line = bits.data() + static_cast<std::size_t>(row) * (kWidth / 32);
        bool inked = false;
        for (int word = 0; word < kWidth / 32 && !inked; ++word) inked = line[word] != 0xFFFFFFFF;
        if (!inked) continue;
        top = std::min(top, row);
        bottom = std::max(bottom, row);
      }
    }
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  if (bottom < top) return 0;
  // The line's middle less the ink's middle, in whole pixels, a half rounded upward (towards
  // the smaller row).
  const int twice = (height - 1) - (top + bottom);
  return twice >= 0 ? twice / 2 : -((1 - twice) / 2);
}

// ---- Focus and the default button ----

// The first control that the Tab key visits.
HWND Win32BackEnd::FirstTabStop(const Control& parent) const {
  for (const Control* c : parent.ChildrenInTabOrder()) {
    auto* peer = static_cast<Peer*>(c->Peer());
    if (peer == nullptr) continue;
    if (c->TabStop() && IsWindowEnabled(peer->Hwnd())) return peer->Hwnd();
    if (c->Kind() == ControlKind::Panel) {
      if (HWND first = FirstTabStop(*c); first != nullptr) return first;
    }
  }
  return nullptr;
}

void Win32BackEnd::RestoreFocus() {
  if (formHwnd_ == nullptr || form_ == nullptr) return;
  HWND target = savedFocus_;
  if (target == nullptr || !IsWindow(target) || !IsChild(formHwnd_, target)) {
    target = FirstTabStop(*form_);
  }
  if (target != nullptr) SetFocus(target);
}

// As in a dialog: the focused push button is the one that Enter clicks, and shows it; while no
// button has the focus, the Default button does.
void Win32BackEnd::UpdateDefaultButton() {
  HWND focus = GetFocus();
  if (focus != nullptr && IsChild(formHwnd_, focus)) savedFocus_ = focus;  // for RestoreFocus
  if (focusKnown_ && focus == lastFocus_) return;
  focusKnown_ = true;
  lastFocus_ = focus;
  Peer* focused = PeerOf(focus);
  if (focused != nullptr && focused->GetControl().Kind() != ControlKind::Button) focused = nullptr;
  Applying applying(*this);
  for (Peer* peer : buttons_) {
    const bool isDefault =
        focused != nullptr ? peer == focused : static_cast<Button&>(peer->GetControl()).Default();
    const LONG style = GetWindowLongW(peer->Hwnd(), GWL_STYLE);
    const LONG type = isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if ((style & BS_TYPEMASK) == type) continue;
    SendMessageW(peer->Hwnd(), BM_SETSTYLE,
                 static_cast<WPARAM>((style & 0xFFFF & ~BS_TYPEMASK) | type), TRUE);
  }
}

// ---- Lookups and resources ----

Peer* Win32BackEnd::PeerOf(HWND hwnd) const {
  if (hwnd == nullptr) return nullptr;
  const auto it = byHwnd_.find(hwnd);
  return it == byHwnd_.end() ? nullptr : it->second;
}

Peer* Win32BackEnd::PeerById(int id) const {
  const auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

HBRUSH Win32BackEnd::Brush(int rgb) {
  const auto it = brushes_.find(rgb);
  if (it != brushes_.end()) return it->second;
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(rgb));
  if (brush == nullptr) return GetSysColorBrush(COLOR_BTNFACE);
  brushes_.emplace(rgb, brush);
  return brush;
}

// ---- Peers: the user's actions ----

void Peer::Notify(int code) {
  if (backEnd_.IsApplying()) return;
  ++deferring_;
  switch (control_.Kind()) {
    case ControlKind::Button:
      if (code == BN_CLICKED) static_cast<Button&>(control_).Click();
      break;
    case ControlKind::ComboBox: {
      auto& box = static_cast<ComboBox&>(control_);
      if (code == CBN_SELCHANGE) {
        box.UserSelect(ComboSelection());
      } else if (code == CBN_EDITCHANGE) {
        box.UserEditText(TextOf(hwnd_));
      } else if (code == CBN_KILLFOCUS && box.Style() == ComboStyle::DropDown) {
        // As a native dialog's edit field: no text stays highlighted once the focus has left.
        Win32BackEnd::Applying applying(backEnd_);
        SendMessageW(hwnd_, CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(-1), 0));
      } else if ((code == CBN_CLOSEUP || code == CBN_SELENDCANCEL) &&
                 box.Style() == ComboStyle::DropDownList && ComboSelection() != box.ItemIndex()) {
        box.UserSelect(ComboSelection());  // a list closed on another entry than it opened on
      }
      break;
    }
    case ControlKind::ListBox:
      if (code == LBN_SELCHANGE) {
        static_cast<ListBox&>(control_).UserSelect(
            static_cast<int>(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0)));
      }
      break;
    default:
      break;
  }
  --deferring_;
  if (deferring_ == 0 && pending_ != 0) {
    const unsigned pending = pending_;
    pending_ = 0;
    for (ControlAspect aspect :
         {ControlAspect::Bounds, ControlAspect::Caption, ControlAspect::Color, ControlAspect::Items,
          ControlAspect::ItemIndex, ControlAspect::Text, ControlAspect::WindowState,
          ControlAspect::Closed}) {
      if (pending & (1u << static_cast<unsigned>(aspect))) Show(aspect);
    }
  }
}

int Peer::ComboSelection() const {
  return static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0));  // CB_ERR is -1: none
}

// ---- Peers: mirroring the state ----

void Peer::Changed(Control&, ControlAspect aspect) {
  if (deferring_ > 0) {
    pending_ |= 1u << static_cast<unsigned>(aspect);
    return;
  }
  Show(aspect);
}

void Peer::ShowAll() {
  Win32BackEnd::Applying applying(backEnd_);
  ShowBounds();
  ShowCaption();
  ShowItems();
  ShowItemIndex();
  ShowText();
}

void Peer::Show(ControlAspect aspect) {
  Win32BackEnd::Applying applying(backEnd_);
  switch (aspect) {
    case ControlAspect::Bounds:
      ShowBounds();
      break;
    case ControlAspect::Caption:
      ShowCaption();
      break;
    case ControlAspect::Color:
      RedrawWindow(hwnd_, nullptr, nullptr,
                   RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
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
      ShowState();
      break;
    case ControlAspect::Closed:
      if (control_.Kind() == ControlKind::Form) ShowWindow(hwnd_, SW_HIDE);
      break;
  }
}

void Peer::ShowBounds() {
  if (control_.Kind() == ControlKind::Form) {
    const RECT outer = OuterRect(static_cast<Form&>(control_), backEnd_.FormWindowStyle(),
                                 backEnd_.FormWindowExStyle());
    if (IsIconic(hwnd_)) {
      // A minimised window keeps its restored place in workspace coordinates.
      WINDOWPLACEMENT placement{};
      placement.length = sizeof(placement);
      if (!GetWindowPlacement(hwnd_, &placement)) return;
      RECT normal = outer;
      MONITORINFO monitor{};
      monitor.cbSize = sizeof(monitor);
      if (GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor)) {
        OffsetRect(&normal, monitor.rcMonitor.left - monitor.rcWork.left,
                   monitor.rcMonitor.top - monitor.rcWork.top);
      }
      if (SameRect(placement.rcNormalPosition, normal)) return;
      placement.rcNormalPosition = normal;
      SetWindowPlacement(hwnd_, &placement);
      return;
    }
    RECT current{};
    if (GetWindowRect(hwnd_, &current) && SameRect(current, outer)) return;
    SetWindowPos(hwnd_, nullptr, outer.left, outer.top, outer.right - outer.left,
                 outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  const int extra = control_.Kind() == ControlKind::ComboBox ? backEnd_.DropDownHeight() : 0;
  const RECT wanted{control_.Left(), control_.Top(), control_.Left() + control_.Width(),
                    control_.Top() + control_.Height() + extra};
  if (SameRect(placed_, wanted)) return;
  const bool resized = (placed_.bottom - placed_.top) != (wanted.bottom - wanted.top);
  placed_ = wanted;
  MoveWindow(hwnd_, wanted.left, wanted.top, wanted.right - wanted.left, wanted.bottom - wanted.top,
             TRUE);
  if (resized && control_.Kind() == ControlKind::ComboBox) FitComboField();
}

// The selection field's height follows the font; its item height is set so that the field is
// exactly as high as the control. The field's height is the item height plus borders that vary
// between systems (Wine's combo box also adds to the height it is given), so the request is
// corrected by what it gave, a few times at most.
void Peer::FitComboField() {
  Win32BackEnd::Applying applying(backEnd_);
  LRESULT request = SendMessageW(hwnd_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  if (request == CB_ERR) return;
  for (int attempt = 0; attempt < 4; ++attempt) {
    RECT r{};
    if (!GetWindowRect(hwnd_, &r)) return;
    const int difference = control_.Height() - (r.bottom - r.top);
    if (difference == 0 || request + difference <= 0) break;
    request += difference;
    SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), request);
  }
  CentreComboEdit();
}

// The edit field of an editable box is placed by the system at the top of the selection field,
// a line high: it is moved to the middle, as a drop-down list's text.
void Peer::CentreComboEdit() {
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  if (!GetComboBoxInfo(hwnd_, &info) || info.hwndItem == nullptr || info.hwndItem == hwnd_) return;
  RECT client{};
  if (!GetClientRect(hwnd_, &client)) return;
  const int line = backEnd_.RowHeight();
  const int fieldHeight = control_.Height();
  const int top = std::max(0, (fieldHeight - line) / 2);
  RECT edit = info.rcItem;
  if (edit.top == top && edit.bottom - edit.top == line) return;
  Win32BackEnd::Applying applying(backEnd_);
  SetWindowPos(info.hwndItem, nullptr, edit.left, top, edit.right - edit.left, line,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Peer::ShowCaption() {
  const ControlKind kind = control_.Kind();
  if (kind != ControlKind::Form && kind != ControlKind::Label && kind != ControlKind::Button) {
    return;  // a combo box's window text is its edit field's; panels show no caption
  }
  if (kind == ControlKind::Form && control_.Caption().empty()) return;  // the title stays
  if (TextOf(hwnd_) == control_.Caption()) return;
  SetWindowTextW(hwnd_, Wide(control_.Caption()));
}

// Only the difference is sent: the items behind the first one that differs are replaced.
void Peer::ShowItems() {
  const bool combo = control_.Kind() == ControlKind::ComboBox;
  if (!combo && control_.Kind() != ControlKind::ListBox) return;
  const std::vector<std::u16string>& items = static_cast<ListControl&>(control_).Items.All();
  std::size_t same = 0;
  while (same < shownItems_.size() && same < items.size() && shownItems_[same] == items[same]) {
    ++same;
  }
  if (same == shownItems_.size() && same == items.size()) return;
  const std::size_t changes = (shownItems_.size() - same) + (items.size() - same);
  const bool bulk = changes > 16;
  if (bulk) SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
  if (same == 0 && !shownItems_.empty()) {
    SendMessageW(hwnd_, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
  } else {
    for (std::size_t i = shownItems_.size(); i > same; --i) {
      SendMessageW(hwnd_, combo ? CB_DELETESTRING : LB_DELETESTRING, i - 1, 0);
    }
  }
  shownItems_.resize(same);
  for (std::size_t i = same; i < items.size(); ++i) {
    const LRESULT added = SendMessageW(hwnd_, combo ? CB_ADDSTRING : LB_ADDSTRING, 0,
                                       reinterpret_cast<LPARAM>(Wide(items[i])));
    if (added < 0) break;  // out of room: the native list shows what it could take
    shownItems_.push_back(items[i]);
  }
  if (bulk) {
    SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  }
}

void Peer::ShowItemIndex() {
  if (control_.Kind() == ControlKind::ListBox) {
    const int index = static_cast<ListBox&>(control_).ItemIndex();
    if (static_cast<int>(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0)) != index) {
      SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);  // -1: none
    }
    return;
  }
  if (control_.Kind() != ControlKind::ComboBox) return;
  auto& box = static_cast<ComboBox&>(control_);
  const int index = box.ItemIndex();
  if (ComboSelection() == index) return;
  if (box.Style() == ComboStyle::DropDown && index < 0) {
    // Removing the selection empties an edit field, which keeps its text and caret here.
    const DWORD selection = static_cast<DWORD>(SendMessageW(hwnd_, CB_GETEDITSEL, 0, 0));
    SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetWindowTextW(hwnd_, Wide(box.Text()));
    SendMessageW(hwnd_, CB_SETEDITSEL, 0, MAKELPARAM(LOWORD(selection), HIWORD(selection)));
    return;
  }
  SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// A drop-down list shows its selected entry; an edit field shows the text, left alone while it
// already does so that typing keeps its caret.
void Peer::ShowText() {
  if (control_.Kind() != ControlKind::ComboBox) return;
  auto& box = static_cast<ComboBox&>(control_);
  if (box.Style() != ComboStyle::DropDown) return;
  if (TextOf(hwnd_) == box.Text()) return;
  SetWindowTextW(hwnd_, Wide(box.Text()));
}

void Peer::ShowState() {
  if (control_.Kind() != ControlKind::Form || !backEnd_.Visible()) return;
  const bool minimised = static_cast<Form&>(control_).State() == WindowState::Minimized;
  if (minimised && !IsIconic(hwnd_)) {
    ShowWindow(hwnd_, SW_MINIMIZE);
  } else if (!minimised && IsIconic(hwnd_)) {
    ShowWindow(hwnd_, SW_RESTORE);
  }
}

}  // namespace

std::unique_ptr<FormsBackEnd> OpenNativeBackEnd(const std::u16string&) {
  return std::make_unique<Win32BackEnd>();
}

}  // namespace platform
