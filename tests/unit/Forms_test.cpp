// The headless controls of the form toolkit, what their peers hear, and how the application
// runs a form: a form that closes in its show handler never asks for a back end.

#include "platform/Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/unit/TestSupport.h"

namespace {

using platform::ComboBox;
using platform::ComboStyle;
using platform::Control;
using platform::ControlAspect;
using platform::Form;
using platform::ListBox;

// Records every notification, as a back end's peer would receive them.
class RecordingPeer : public platform::ControlPeer {
 public:
  // Stores a copy of the control's name rather than its address, so one peer can serve several
  // controls and the whole record can be compared by value as one ordered list.
  void Changed(Control& control, ControlAspect aspect) override {
    heard.emplace_back(control.Name(), aspect);
  }
  std::vector<std::pair<std::u16string, ControlAspect>> heard;
};

// The members' order matters: the panel's constructor takes the form and the three boxes take the
// panel, so parents must be built first, and they are destroyed last. The boxes hold the same
// items a, b and c. Only choice is made a DropDownList; edit keeps its default style, in which the
// user can type.
struct Dialog {
  Form form{u"Form1"};
  platform::Panel panel{form, u"Panel1"};
  ComboBox choice{panel, u"ComboBox1"};
  ComboBox edit{panel, u"ComboBox2"};
  ListBox list{panel, u"ListBox1"};
  Dialog() {
    choice.SetStyle(ComboStyle::DropDownList);
    for (const char16_t* s : {u"a", u"b", u"c"}) {
      choice.Items.Add(s);
      edit.Items.Add(s);
      list.Items.Add(s);
    }
  }
};

TEST(Forms, SelectingOutsideAListLeavesNoSelection) {
  Dialog d;
  // The list type is spelled out because the pointers are of different classes and a bare braced
  // list could not be deduced.
  for (platform::ListControl* c :
       std::initializer_list<platform::ListControl*>{&d.choice, &d.edit, &d.list}) {
    SCOPED_TRACE(test_support::U8(c->Name()));
    EXPECT_EQ(c->ItemIndex(), -1);
    // With three items the valid indexes are 0 to 2. Good and bad values alternate, so each bad
    // one has a selection to clear: after 1 is selected, 3, the first index past the end, must
    // bring back -1.
    for (const auto& [index, expected] :
         {std::pair{1, 1}, {3, -1}, {2, 2}, {-5, -1}, {0, 0}, {1 << 30, -1}}) {
      c->SetItemIndex(index);
      EXPECT_EQ(c->ItemIndex(), expected) << "index " << index;
    }
  }
  // Reading an item outside the list yields an empty string, so looking up the text at ItemIndex()
  // also works when nothing is selected.
  EXPECT_EQ(d.list.Items[7], u"");
  EXPECT_EQ(d.list.Items[-1], u"");
}

TEST(Forms, ComboBoxTextFollowsTheSelection) {
  Dialog d;
  d.choice.SetItemIndex(1);
  EXPECT_EQ(d.choice.Text(), u"b");
  d.choice.SetItemIndex(9);
  EXPECT_EQ(d.choice.Text(), u"");
  d.choice.SetText(u"c");  // a choice-only box selects the item of that text
  EXPECT_EQ(d.choice.ItemIndex(), 2);
  // Without an edit field there is nowhere to keep a text that matches no item, so both the
  // selection and the text are lost.
  d.choice.SetText(u"zz");
  EXPECT_EQ(d.choice.ItemIndex(), -1);
  EXPECT_EQ(d.choice.Text(), u"");
  d.choice.UserEditText(u"typed");  // no edit field
  EXPECT_EQ(d.choice.Text(), u"");

  d.edit.UserSelect(0);
  EXPECT_EQ(d.edit.Text(), u"a");
  d.edit.UserEditText(u"a");  // the same text keeps the selection
  EXPECT_EQ(d.edit.ItemIndex(), 0);
  d.edit.UserEditText(u"ab");
  EXPECT_EQ(d.edit.ItemIndex(), -1);
  EXPECT_EQ(d.edit.Text(), u"ab");
  d.edit.Items.Add(u"d");  // adding keeps the text
  EXPECT_EQ(d.edit.Text(), u"ab");
  // Clearing the list empties the edit field too, even though "ab" was typed and matched no item.
  d.edit.Items.Clear();
  EXPECT_EQ(d.edit.Text(), u"");
  EXPECT_EQ(d.edit.ItemIndex(), -1);
}

// Deleting the selected item leaves no selection, deleting one before it shifts the index, and
// deleting one after it changes nothing. With "c" selected at 2, deleting item 0 leaves "c"
// selected at 1. Deleting at 3 or -1 removes nothing.
TEST(Forms, DeletingItemsMovesTheSelection) {
  struct Case {
    int selected, deleted, after;
    std::vector<std::u16string> items;
  } const cases[] = {
      {1, 1, -1, {u"a", u"c"}},  {2, 0, 1, {u"b", u"c"}},       {0, 2, 0, {u"a", u"b"}},
      {-1, 0, -1, {u"b", u"c"}}, {1, 3, 1, {u"a", u"b", u"c"}}, {1, -1, 1, {u"a", u"b", u"c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "selected " << c.selected << ", deleted " << c.deleted);
    Dialog d;
    d.list.SetItemIndex(c.selected);
    d.list.Items.Delete(c.deleted);
    EXPECT_EQ(d.list.ItemIndex(), c.after);
    EXPECT_EQ(d.list.Items.All(), c.items);
  }
  Dialog d;
  d.choice.SetItemIndex(2);
  d.choice.Items.Delete(0);
  EXPECT_EQ(d.choice.Text(), u"c");
  // After the first deletion "c" stands at 1, so this removes the selected item and its text goes
  // with it.
  d.choice.Items.Delete(1);
  EXPECT_EQ(d.choice.Text(), u"");
}

TEST(Forms, ListBoxClickComesFromTheUserOnly) {
  Dialog d;
  int clicks = 0;
  d.list.OnClick = [&] { ++clicks; };
  d.list.SetItemIndex(1);
  EXPECT_EQ(clicks, 0);
  d.list.UserSelect(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(d.list.ItemIndex(), 2);
}

TEST(Forms, AccessKeyIsTheCharacterAfterASingleAmpersand) {
  Form form(u"Form1");
  platform::Button b(form, u"Button1");
  const std::pair<const char16_t*, char16_t> cases[] = {
      {u"OK (&Y)", u'Y'}, {u"&&Both &N", u'N'}, {u"plain", 0}, {u"end&", 0}, {u"&&", 0},
  };
  // The one button is reused, so a caption without a key must also wipe the key of the caption
  // before it. In "&&Both &N" the doubled ampersand is passed over as a pair, and the search goes
  // on to N.
  for (const auto& [caption, key] : cases) {
    b.SetCaption(caption);
    EXPECT_EQ(b.AccessKey(), key) << test_support::U8(caption);
  }
}

TEST(Forms, ChildrenComeInTabOrderThenTheOthers) {
  Form form(u"Form1");
  platform::Panel p(form, u"P");
  platform::Label l1(p, u"L1");
  platform::Button b(p, u"B");
  platform::Label l2(p, u"L2");
  ListBox list(p, u"List");
  b.SetTabOrder(1);
  list.SetTabOrder(0);
  // The list comes before the button although it was created later, because its tab order is 0.
  // The labels have no tab order set and follow in order of creation.
  EXPECT_EQ(p.ChildrenInTabOrder(), (std::vector<Control*>{&list, &b, &l1, &l2}));
  EXPECT_TRUE(b.TabStop());
  EXPECT_FALSE(l1.TabStop());
  EXPECT_FALSE(p.TabStop());
}

TEST(Forms, PeerHearsEveryChangeOfState) {
  Dialog d;
  RecordingPeer peer;
  // The peer is attached after the dialog is filled, so adding the items and setting the style are
  // not in the record.
  d.choice.SetPeer(&peer);
  d.form.SetPeer(&peer);
  d.choice.SetItemIndex(1);
  d.choice.SetItemIndex(1);  // no change, no notification
  d.choice.Items.Clear();
  d.form.SetBounds(1, 2, 3, 4);
  d.form.SetCaption(u"t");
  d.form.Close();
  using A = ControlAspect;
  const std::vector<std::pair<std::u16string, A>> expected = {
      {u"ComboBox1", A::Text},  {u"ComboBox1", A::ItemIndex}, {u"ComboBox1", A::Text},
      {u"ComboBox1", A::Items}, {u"ComboBox1", A::ItemIndex}, {u"Form1", A::Bounds},
      {u"Form1", A::Caption},   {u"Form1", A::Closed},
  };
  EXPECT_EQ(peer.heard, expected);
  // The peer is declared after the dialog and is therefore destroyed first; detaching it keeps the
  // controls from holding a pointer to a dead peer.
  d.choice.SetPeer(nullptr);
  d.form.SetPeer(nullptr);
}

TEST(Forms, CloseRunsTheHandlerOnce) {
  Form form(u"Form1");
  int closes = 0;
  form.OnClose = [&] {
    ++closes;
    form.Close();  // closing again from inside the handler does nothing
  };
  form.Close();
  form.Close();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(form.Closed());
}

// A back end that records being run and, like the user, closes the form or gives up.
class FakeBackEnd : public platform::FormsBackEnd {
 public:
  // The count is kept through a pointer to the test's own variable, because the back end is handed
  // over in a unique_ptr and the test has no access to it afterwards.
  explicit FakeBackEnd(bool canOpen, int* runs) : canOpen_(canOpen), runs_(runs) {}
  // A run that cannot open is still counted, but it returns false without touching the form.
  bool Run(const platform::Application&, Form& form) override {
    ++*runs_;
    if (!canOpen_) return false;
    EXPECT_TRUE(form.Shown());
    EXPECT_FALSE(form.Closed());
    form.Close();
    return true;
  }

 private:
  bool canOpen_;
  int* runs_;
};

TEST(Forms, ApplicationGivesAWindowOnlyToAFormThatSurvivesItsShowHandler) {
  struct Case {
    const char* name;
    bool closesInShow;
    bool haveBackEnd;
    bool canOpen;
    int opened, runs;
  } const cases[] = {
      {"mode run", true, true, true, 0, 0},
      {"dialog", false, true, true, 1, 1},
      {"dialog without back end", false, false, false, 1, 0},
      {"dialog without display", false, true, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Form form(u"Form1");
    int shows = 0;
    int closes = 0;
    form.OnShow = [&] {
      ++shows;
      if (c.closesInShow) form.Close();
    };
    form.OnClose = [&] { ++closes; };
    int opened = 0;
    int runs = 0;
    platform::Application app;
    // The back end is obtained through a callback, which lets the test tell asking for one
    // (opened) from running it (runs).
    app.Run(form, [&]() -> std::unique_ptr<platform::FormsBackEnd> {
      ++opened;
      if (!c.haveBackEnd) return nullptr;
      return std::make_unique<FakeBackEnd>(c.canOpen, &runs);
    });
    // These three hold in every row. Where there is no back end or it cannot open, nobody else
    // closes the form, so Application::Run has to do it, and the close handler still runs exactly
    // once.
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(form.Closed());
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(runs, c.runs);
  }
}

}  // namespace
