#ifndef TOOL_DIALOGLAYOUT_H
#define TOOL_DIALOGLAYOUT_H

// The line-attribute dialog as named data: the form's size, caption, colour, font and border, one
// row for every control (kind, parent, place, size, tab order, caption and setting), and the
// texts of the three lists. TForm1 builds its controls from these rows; the back ends show the
// controls as they find them.

#include <array>
#include <string_view>

namespace DialogLayout {

// clMoneyGreen: red 192, green 220, blue 192.
inline constexpr int kMoneyGreen = 192 + 220 * 256 + 192 * 65536;

inline constexpr std::u16string_view kCaption = u"k715 - 線の作図";
inline constexpr int kClientWidth = 422;
inline constexpr int kClientHeight = 141;
inline constexpr std::u16string_view kFontName = u"Tahoma";
inline constexpr int kFontHeight = 13;

// The window's place before the settings file is read.
inline constexpr int kDefaultLeft = 50;
inline constexpr int kDefaultTop = 50;

// The form's border: fixed in size, with the system menu and the minimise box only.
inline constexpr bool kFixedSize = true;
inline constexpr bool kMinimizeBox = true;
inline constexpr bool kMaximizeBox = false;

enum class Kind {
  Panel,
  Label,
  ComboList,  // a drop-down list for choice only
  ComboEdit,  // a drop-down list with an editable text
  ListBox,    // a list of which one entry at a time is selected
  Button,
};

// What a control has beyond its place and caption.
enum class Setting {
  None,
  MoneyGreen,  // background kMoneyGreen (otherwise the system's colour of its kind)
  ImeOff,      // no input method editor while the box has the focus
  Default,     // the default button, pressed by Enter
  Cancel,      // the cancel button, pressed by Esc
};

inline constexpr int kNoTabOrder = -1;

struct ControlSpec {
  std::u16string_view name;
  Kind kind;
  std::u16string_view parent;  // the form when empty
  int left, top, width, height;
  int tabOrder;                 // among the parent's children; kNoTabOrder for labels
  std::u16string_view caption;  // "&" marks the access key that follows it
  Setting setting;
};

// Every control, parents before their children: its place (left, top) and size (w, h) in pixels
// inside its parent, its tab order and caption.
inline constexpr std::array<ControlSpec, 13> kControls = [] {
  using enum Kind;
  using enum Setting;
  constexpr int none = kNoTabOrder;
  // clang-format off
  return std::array<ControlSpec, 13>{{
    // name        kind       parent    left  top    w    h   tab  caption             setting
    {u"Panel1",    Panel,     u"",         0,   0, 422, 100,    0, u"",                MoneyGreen},
    {u"Panel2",    Panel,     u"",         0, 100, 422,  41,    1, u"",                MoneyGreen},
    {u"Label1",    Label,     u"Panel1",  12,  14,  30,  16, none, u"線色",            None},
    {u"Label2",    Label,     u"Panel1",  12,  44,  30,  16, none, u"線種",            None},
    {u"Label3",    Label,     u"Panel1",  12,  74,  30,  16, none, u"線幅",            None},
    {u"ComboBox1", ComboList, u"Panel1",  56,   9, 129,  24,    0, u"",                ImeOff},
    {u"ComboBox2", ComboList, u"Panel1",  56,  39, 129,  24,    1, u"",                ImeOff},
    {u"ComboBox3", ComboEdit, u"Panel1",  56,  69, 129,  24,    2, u"",                ImeOff},
    {u"Button3",   Button,    u"Panel1", 192,   9,  73,  32,    3, u"登録→",           None},
    {u"Button4",   Button,    u"Panel1", 192,  64,  73,  30,    4, u"削除←",           None},
    {u"ListBox1",  ListBox,   u"Panel1", 271,   9, 146,  85,    5, u"",                None},
    {u"Button1",   Button,    u"Panel2",   4,   4,  85,  35,    0, u"ＯＫ (&Y)",       Default},
    {u"Button2",   Button,    u"Panel2", 100,   4, 130,  35,    1, u"キャンセル (&N)", Cancel},
  }};
  // clang-format on
}();

// The row of the control called name; nullptr when the table has none.
constexpr const ControlSpec* FindControl(std::u16string_view name) {
  for (const ControlSpec& spec : kControls) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

// A run of list entries: the literal alone (count 0), or the literal followed by first,
// first + 1, ... in plain decimal (count entries).
struct ListRun {
  std::u16string_view text;
  int first;
  int count;
};

// The colour list (ComboBox1): 266 entries.
inline constexpr std::array<ListRun, 3> kColorList{{
    {u"現在線色", 0, 0},
    {u"線色", 1, 9},
    {u"SXF-", 1, 256},
}};

// The line-type list (ComboBox2): 51 entries.
inline constexpr std::array<ListRun, 5> kLineTypeList{{
    {u"現在線種", 0, 0},
    {u"線種", 1, 9},
    {u"ランダム線", 1, 5},
    {u"倍長線種", 1, 4},
    {u"SXF-", 1, 32},
}};

// The fixed entries of the width list (ComboBox3).
inline constexpr std::array<std::u16string_view, 12> kWidthList{
    u"", u"10", u"15", u"20", u"25", u"30", u"35", u"40", u"45", u"50", u"80", u"100"};

}  // namespace DialogLayout

#endif  // TOOL_DIALOGLAYOUT_H
