#ifndef TOOL_DIALOGLAYOUT_H
#define TOOL_DIALOGLAYOUT_H

// The line-attribute dialog as named data: the form's size, caption, colour and font, every
// control's parent, place, size, tab order and caption, and the texts of the three lists. TForm1
// puts these into its controls; the back ends show the controls as they find them.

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

enum class Kind { Panel, Label, ComboList, ComboEdit, ListBox, Button };

inline constexpr int kNoTabOrder = -1;

struct ControlSpec {
  std::u16string_view name;
  Kind kind;
  std::u16string_view parent;  // the form when empty
  int left, top, width, height;
  int tabOrder;  // among the parent's children; kNoTabOrder for labels
  std::u16string_view caption;
};

inline constexpr ControlSpec kPanel1{u"Panel1", Kind::Panel, u"", 0, 0, 422, 100, 0, u""};
inline constexpr ControlSpec kPanel2{u"Panel2", Kind::Panel, u"", 0, 100, 422, 41, 1, u""};
inline constexpr ControlSpec kLabel1{u"Label1", Kind::Label, u"Panel1",   12,     14,
                                     30,        16,          kNoTabOrder, u"線色"};
inline constexpr ControlSpec kLabel2{u"Label2", Kind::Label, u"Panel1",   12,     44,
                                     30,        16,          kNoTabOrder, u"線種"};
inline constexpr ControlSpec kLabel3{u"Label3", Kind::Label, u"Panel1",   12,     74,
                                     30,        16,          kNoTabOrder, u"線幅"};
inline constexpr ControlSpec kComboBox1{u"ComboBox1", Kind::ComboList, u"Panel1", 56, 9, 129, 24, 0,
                                        u""};
inline constexpr ControlSpec kComboBox2{
    u"ComboBox2", Kind::ComboList, u"Panel1", 56, 39, 129, 24, 1, u""};
inline constexpr ControlSpec kComboBox3{
    u"ComboBox3", Kind::ComboEdit, u"Panel1", 56, 69, 129, 24, 2, u""};
inline constexpr ControlSpec kButton3{u"Button3", Kind::Button, u"Panel1", 192,     9,
                                      73,         32,           3,         u"登録→"};
inline constexpr ControlSpec kButton4{u"Button4", Kind::Button, u"Panel1", 192,     64,
                                      73,         30,           4,         u"削除←"};
inline constexpr ControlSpec kListBox1{u"ListBox1", Kind::ListBox, u"Panel1", 271, 9, 146, 85, 5,
                                       u""};
inline constexpr ControlSpec kButton1{u"Button1", Kind::Button, u"Panel2", 4,           4,
                                      85,         35,           0,         u"ＯＫ (&Y)"};
inline constexpr ControlSpec kButton2{u"Button2", Kind::Button,      u"Panel2", 100, 4, 130, 35,
                                      1,          u"キャンセル (&N)"};

// Every control, parents before their children.
inline constexpr std::array<ControlSpec, 13> kControls{
    kPanel1,    kPanel2,  kLabel1,  kLabel2,   kLabel3,  kComboBox1, kComboBox2,
    kComboBox3, kButton3, kButton4, kListBox1, kButton1, kButton2};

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
