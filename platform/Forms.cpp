// The headless controls of the form toolkit and the application's run. Nothing here knows of a
// window system: a back end attaches peers and hears of every change through Control::Changed.
// The FLTK module carries its own copy of this file, so the executable needs to export nothing.

#include "platform/Forms.h"

#include <algorithm>

namespace platform {

namespace {
// operator[] hands out a reference, so an index outside the list needs a string that outlives the
// call.
const std::u16string kEmpty;
}  // namespace

// ---- Control ----

Control::Control(ControlKind kind, Control* parent, std::u16string name)
    : kind_(kind), parent_(parent), name_(std::move(name)) {
  if (parent_ != nullptr) parent_->children_.push_back(this);
}

Control::~Control() {
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    // Erasing keeps the other siblings in creation order, and the parent is left with no pointer
    // to a destroyed child.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

// Children with tab orders 2, none and 0, created in that order, come out as third, first, second.
std::vector<Control*> Control::ChildrenInTabOrder() const {
  std::vector<Control*> ordered;
  ordered.reserve(children_.size());
  for (Control* c : children_) {
    if (c->TabOrder() != kNoTabOrder) ordered.push_back(c);
  }
  // The sort is stable, so children with equal tab orders stay in creation order.
  std::stable_sort(ordered.begin(), ordered.end(), [](const Control* a, const Control* b) {
    return a->TabOrder() < b->TabOrder();
  });
  for (Control* c : children_) {
    if (c->TabOrder() == kNoTabOrder) ordered.push_back(c);
  }
  return ordered;
}

void Control::SetBounds(int left, int top, int width, int height) {
  // Unchanged bounds end here, so a back end that reports a move the form already has causes no
  // further notice.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Changed(ControlAspect::Bounds);
}

void Control::SetCaption(std::u16string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Changed(ControlAspect::Caption);
}

// The bound i + 1 keeps a lone "&" at the end from counting and copes with an empty caption. In
// "A&&B&C" the pair at 1 and 2 is skipped, then the "&" at 4 gives "C".
char16_t Control::AccessKey() const {
  for (std::size_t i = 0; i + 1 < caption_.size(); ++i) {
    if (caption_[i] != u'&') continue;
    if (caption_[i + 1] != u'&') return caption_[i + 1];
    ++i;  // "&&" is a literal "&"
  }
  return 0;
}

void Control::SetColor(int color) {
  if (color == color_) return;
  color_ = color;
  Changed(ControlAspect::Color);
}

void Control::Changed(ControlAspect aspect) {
  if (peer_ != nullptr) peer_->Changed(*this, aspect);
}

// ---- Form ----

Form::Form(std::u16string name) : Control(ControlKind::Form, nullptr, std::move(name)) {}

void Form::SetState(WindowState state) {
  if (state == state_) return;
  state_ = state;
  Changed(ControlAspect::WindowState);
}

void Form::Show() {
  if (shown_) return;
  // Set before the handler runs, so a Show from inside OnShow does nothing.
  shown_ = true;
  if (OnShow) OnShow();
}

void Form::Close() {
  if (closing_ || closed_) return;
  // While OnClose runs, Closed() is still false, and this flag alone stops a nested Close from
  // firing the handler again.
  closing_ = true;
  if (OnClose) OnClose();
  closing_ = false;
  closed_ = true;
  Changed(ControlAspect::Closed);
}

// ---- Button ----

Button::Button(Control& parent, std::u16string name)
    : Control(ControlKind::Button, &parent, std::move(name)) {
  SetTabStop(true);
}

void Button::Click() {
  // Calling an empty std::function would throw, so a button without a handler is tested for first.
  if (OnClick) OnClick();
}

// ---- ItemList and ListControl ----

const std::u16string& ItemList::operator[](int i) const {
  if (i < 0 || i >= Count()) return kEmpty;
  return items_[static_cast<std::size_t>(i)];
}

void ItemList::Clear() {
  items_.clear();
  // The items are already gone here, because the owner's hooks read the list. The true flag
  // empties a combo box's text even when no item was selected.
  owner_.ItemsChanged(-1, true);
}

int ItemList::Add(std::u16string s) {
  items_.push_back(std::move(s));
  owner_.ItemsChanged(owner_.ItemIndex(), false);
  return Count() - 1;
}

void ItemList::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  items_.erase(items_.begin() + i);
  // The owner still holds the index from before the removal. With 3 selected, deleting 1 gives 2,
  // deleting 3 gives -1, and deleting 5 leaves 3.
  const int selected = owner_.ItemIndex();
  owner_.ItemsChanged(selected == i ? -1 : (selected > i ? selected - 1 : selected), false);
}

ListControl::ListControl(ControlKind kind, Control& parent, std::u16string name)
    : Control(kind, &parent, std::move(name)) {
  SetTabStop(true);
}

void ListControl::SetItemIndex(int i) {
  // Every index outside the list becomes -1, so itemIndex_ is -1 or a valid position.
  const int index = (i >= 0 && i < Items.Count()) ? i : -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  SelectionChanged();
  Changed(ControlAspect::ItemIndex);
}

// The index is stored before the hooks run, since they read it back through ItemIndex(). The peer
// hears of Items before ItemIndex, so it can refill its list before selecting in it.
void ListControl::ItemsChanged(int newIndex, bool cleared) {
  const bool moved = newIndex != itemIndex_;
  itemIndex_ = newIndex;
  if (cleared) ItemsCleared();
  if (moved) SelectionChanged();
  Changed(ControlAspect::Items);
  if (moved) Changed(ControlAspect::ItemIndex);
}

// ---- ComboBox ----

ComboBox::ComboBox(Control& parent, std::u16string name)
    : ListControl(ControlKind::ComboBox, parent, std::move(name)) {}

void ComboBox::SetStyle(ComboStyle style) {
  style_ = style;
  // Text typed earlier gives way to the selected item's text, or to "" when none is selected.
  if (style_ == ComboStyle::DropDownList) ShowText(Items[ItemIndex()]);
}

void ComboBox::ShowText(std::u16string s) {
  if (s == text_) return;
  text_ = std::move(s);
  Changed(ControlAspect::Text);
}

// Either style shows the selected item; removing the selection empties the text, as emptying
// the list does.
void ComboBox::SelectionChanged() {
  ShowText(Items[ItemIndex()]);
}

void ComboBox::ItemsCleared() {
  ShowText(u"");
}

void ComboBox::SetText(std::u16string s) {
  if (style_ == ComboStyle::DropDownList) {
    const auto& all = Items.All();
    const auto it = std::find(all.begin(), all.end(), s);
    // The text is not set here: SelectionChanged does it when the index moves, and otherwise it
    // already matches the selection.
    SetItemIndex(it == all.end() ? -1 : static_cast<int>(it - all.begin()));
    return;
  }
  // Deselecting empties the text through SelectionChanged, so it must come before ShowText, or s
  // would be lost.
  if (ItemIndex() >= 0 && Items[ItemIndex()] != s) SetItemIndex(-1);
  ShowText(std::move(s));
}

void ComboBox::UserEditText(std::u16string s) {
  if (style_ == ComboStyle::DropDown) SetText(std::move(s));
}

// ---- ListBox ----

ListBox::ListBox(Control& parent, std::u16string name)
    : ListControl(ControlKind::ListBox, parent, std::move(name)) {}

void ListBox::UserSelect(int i) {
  // The selection is updated first so that OnClick sees the new index; the handler runs even when
  // the same item is picked again.
  SetItemIndex(i);
  if (OnClick) OnClick();
}

// ---- Application ----

void Application::Run(Form& form, const BackEndOpener& openBackEnd) const {
  form.Show();
  if (form.Closed()) return;
  std::unique_ptr<FormsBackEnd> backEnd = openBackEnd ? openBackEnd() : nullptr;
  if (backEnd) backEnd->Run(*this, form);
  // Covers a missing back end and one that could not open a window, which is why the result of Run
  // is not needed.
  if (!form.Closed()) form.Close();
}

}  // namespace platform
