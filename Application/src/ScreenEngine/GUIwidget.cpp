#include "GUIwidget.h"

#include <cstdlib>
#include <cstring>

#include "ScreenAlloc.h"

namespace {

struct TypeName {
  const char* name;
  unsigned int length;
  GUIwidget::type type;
};

#define QUVO_TYPE(text, value) {text, sizeof(text) - 1, GUIwidget::value}
const TypeName kTypeNames[] = {
    QUVO_TYPE("window", TYPE_WINDOW),
    QUVO_TYPE("demo_window", TYPE_DEMO_WINDOW),
    QUVO_TYPE("static_window", TYPE_STATIC_WINDOW),
    QUVO_TYPE("caption", TYPE_CAPTION),
    QUVO_TYPE("button", TYPE_BUTTON),
    QUVO_TYPE("statebutton", TYPE_STATEBUTTON),
    QUVO_TYPE("changebutton", TYPE_CHANGEBUTTON),
    QUVO_TYPE("changecolorbutton", TYPE_CHANGECOLORBUTTON),
    QUVO_TYPE("checkbutton", TYPE_CHECKBUTTON),
    QUVO_TYPE("roundbutton", TYPE_ROUNDBUTTON),
    QUVO_TYPE("radiobutton", TYPE_RADIOBUTTON),
    QUVO_TYPE("imagetextbutton", TYPE_IMAGETEXTBUTTON),
    QUVO_TYPE("listbox", TYPE_LISTBOX),
    QUVO_TYPE("listview", TYPE_LISTVIEW),
    QUVO_TYPE("treeview", TYPE_TREEVIEW),
    QUVO_TYPE("list_item", TYPE_LIST_ITEM),
    QUVO_TYPE("column", TYPE_COLUMN),
    QUVO_TYPE("combobox", TYPE_COMBOBOX),
    QUVO_TYPE("editbox", TYPE_EDITBOX),
    QUVO_TYPE("richedit", TYPE_RICHEDIT),
    QUVO_TYPE("scrollbar", TYPE_SCROLLBAR),
    QUVO_TYPE("menu", TYPE_MENU),
    QUVO_TYPE("secretinput", TYPE_SECRETINPUT),
    QUVO_TYPE("progress", TYPE_PROGRESS),
    QUVO_TYPE("box", TYPE_BOX),
    QUVO_TYPE("tab", TYPE_TAB),
    QUVO_TYPE("group", TYPE_GROUP),
    QUVO_TYPE("browser", TYPE_BROWSER),
    QUVO_TYPE("date", TYPE_DATE),
    QUVO_TYPE("time", TYPE_TIME),
    QUVO_TYPE("datetime", TYPE_DATETIME),
    QUVO_TYPE("slider", TYPE_SLIDER),
    QUVO_TYPE("label", TYPE_LABEL),
    QUVO_TYPE("bloodtype", TYPE_BLOODTYPE),
    QUVO_TYPE("numeditbox", TYPE_NUMEDITBOX),
    QUVO_TYPE("numbutton", TYPE_NUMBUTTON),
    QUVO_TYPE("other", TYPE_OTHER),
};
#undef QUVO_TYPE

static_assert(sizeof(kTypeNames) / sizeof(kTypeNames[0]) == GUIwidget::kTypeCount,
              "one name per element type");

}  // namespace

GUIwidget::GUIwidget(GUIwidget::type type, unsigned int id, int x, int y, int w, int h,
                     GUIwidget* parent)
    : widget_type(type), id(id), text(nullptr), x(x), y(y), w(w), h(h), labelsize(0),
      color(0), labelfont(0), labelcolor(0), minimum(0), maximum(0), prog_value(0), gflag(0),
      position(0), box(nullptr), image(nullptr), up_image(nullptr), down_image(nullptr),
      listmember(nullptr), callback(nullptr), date(nullptr), declare(nullptr),
      checktype(nullptr), colortype(nullptr), parent(parent), first_child(nullptr),
      next(nullptr), prev(nullptr) {}

GUIwidget::~GUIwidget() {
  std::free(text);
  text = nullptr;
  // Whoever still points at this element through a link loses the link rather
  // than keeping a dangling pointer into a freed subtree.
  if (parent != nullptr && parent->first_child == this) parent->first_child = nullptr;
  if (prev != nullptr && prev->next == this) prev->next = nullptr;
  prev = nullptr;

  GUIwidget* child = first_child;
  first_child = nullptr;
  delete child;

  // The later siblings, in order, each with its own subtree.
  GUIwidget* sibling = next;
  next = nullptr;
  while (sibling != nullptr) {
    GUIwidget* following = sibling->next;
    sibling->next = nullptr;
    sibling->prev = nullptr;
    delete sibling;
    sibling = following;
  }
}

GUIwidget::type GUIwidget::get_widget_from_string(const char* name, unsigned int length) {
  if (name == nullptr) return TYPE_NONE;
  for (const TypeName& t : kTypeNames) {
    if (t.length == length && std::memcmp(t.name, name, length) == 0) return t.type;
  }
  return TYPE_NONE;
}

GUIwidget::type GUIwidget::get_widget_from_string(const char* name) {
  if (name == nullptr) return TYPE_NONE;
  for (const TypeName& t : kTypeNames) {
    if (t.type == TYPE_ROUNDBUTTON || t.type == TYPE_SLIDER) continue;
    if (std::strcmp(t.name, name) == 0) return t.type;
  }
  return TYPE_NONE;
}

const char* GUIwidget::type_name(int type) {
  for (const TypeName& t : kTypeNames) {
    if (t.type == type) return t.name;
  }
  return nullptr;
}

bool GUIwidget::set_text(const char* new_text, unsigned int length) {
  if (new_text == nullptr || length == 0 || new_text[0] == '\0') {
    std::free(text);
    text = nullptr;
    return true;
  }
  if (length == 0xffffffffu) return false;
  // A fresh block, so the old text stays on failure and may itself be the source.
  char* copy = static_cast<char*>(screen_alloc::Grow(nullptr, std::size_t(length) + 1));
  if (copy == nullptr) return false;
  std::memcpy(copy, new_text, length);
  copy[length] = '\0';
  std::free(text);
  text = copy;
  return true;
}

bool GUIwidget::set_text(const char* new_text) {
  return set_text(new_text, new_text != nullptr ? static_cast<unsigned int>(std::strlen(new_text)) : 0);
}
