#include "ScreenApplication.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>

#include <cstdlib>
#include <cstring>

#include "ElementFactory.h"
#include "QuvoWindow.h"
#include "ScreenAlloc.h"
#include "ScreenElementSupport.h"
#include "WindowElements.h"

// The classes this folder serves.
#include "BoxElements.h"
#include "Browser.h"
#include "ButtonElements.h"
#include "DateTimeElements.h"
#include "EntryElements.h"
#include "GroupElements.h"
#include "HookElements.h"
#include "ListboxElement.h"

namespace widget {

// ---- element makers ----

namespace {

struct MakerTable {
  ElementMaker makers[GUIwidget::kTypeCount + 1] = {};
  MakerTable() {
    typedef GUIwidget T;
    makers[T::TYPE_WINDOW] = MakeElement<::window>;
    makers[T::TYPE_DEMO_WINDOW] = MakeElement<::DemoWindow>;
    makers[T::TYPE_CAPTION] = MakeElement<Box>;
    makers[T::TYPE_BUTTON] = MakeElement<Button>;
    makers[T::TYPE_STATEBUTTON] = MakeElement<StateButton>;
    makers[T::TYPE_CHANGECOLORBUTTON] = MakeElement<ChangeColorButton>;
    makers[T::TYPE_CHECKBUTTON] = MakeElement<CheckButton>;
    makers[T::TYPE_ROUNDBUTTON] = MakeElement<RoundButton>;
    makers[T::TYPE_RADIOBUTTON] = MakeElement<RadioButton>;
    makers[T::TYPE_IMAGETEXTBUTTON] = MakeElement<CImageTextButton>;
    makers[T::TYPE_LISTBOX] = MakeElement<Listbox>;
    makers[T::TYPE_LISTVIEW] = MakeElement<::Listview>;
    makers[T::TYPE_COMBOBOX] = MakeElement<AppWidget>;
    makers[T::TYPE_EDITBOX] = MakeElement<Editbox>;
    makers[T::TYPE_SCROLLBAR] = MakeElement<::Scrollbar>;
    makers[T::TYPE_SECRETINPUT] = MakeElement<SecretInput>;
    makers[T::TYPE_BOX] = MakeElement<Box>;
    makers[T::TYPE_TAB] = MakeElement<Tab>;
    makers[T::TYPE_GROUP] = MakeElement<Group>;
    makers[T::TYPE_BROWSER] = MakeElement<Browser>;
    makers[T::TYPE_TIME] = MakeElement<TimeEdit>;
    makers[T::TYPE_DATETIME] = MakeElement<DateTimeEdit>;
    makers[T::TYPE_LABEL] = MakeElement<Label>;
    makers[T::TYPE_NUMBUTTON] = MakeElement<NumButton>;
    makers[T::TYPE_OTHER] = MakeElement<AppWidget>;
    // static_window, changebutton, treeview, progress, date, slider and
    // numeditbox are entered by their own classes' owners; list_item, column,
    // richedit, menu and bloodtype never make an object.
  }
};

MakerTable& Makers() {
  static MakerTable table;
  return table;
}

bool IsClassless(int type) {
  return type == GUIwidget::TYPE_LIST_ITEM || type == GUIwidget::TYPE_COLUMN ||
         type == GUIwidget::TYPE_RICHEDIT || type == GUIwidget::TYPE_MENU ||
         type == GUIwidget::TYPE_BLOODTYPE;
}

}  // namespace

bool SetElementMaker(GUIwidget::type type, ElementMaker maker) {
  if (type < 1 || type > GUIwidget::kTypeCount || IsClassless(type)) return false;
  Makers().makers[type] = maker;
  return true;
}

ElementMaker GetElementMaker(GUIwidget::type type) {
  if (type < 1 || type > GUIwidget::kTypeCount) return nullptr;
  return Makers().makers[type];
}

// ---- attributes ----

namespace {

// Fields an element type receives beyond type, geometry and text.
enum Field : unsigned int {
  F_LABELSIZE = 1u << 0,
  F_COLOR = 1u << 1,
  F_LABELCOLOR = 1u << 2,
  F_MINIMUM = 1u << 3,
  F_MAXIMUM = 1u << 4,
  F_PROG_VALUE = 1u << 5,
  F_GFLAG = 1u << 6,
  F_POSITION = 1u << 7,
  F_BOX = 1u << 8,
  F_IMAGE = 1u << 9,
  F_UP_IMAGE = 1u << 10,
  F_DOWN_IMAGE = 1u << 11,
  F_CALLBACK = 1u << 12,
  F_LISTMEMBER = 1u << 13,
  F_DATE = 1u << 14,
  F_DECLARE = 1u << 15,
  F_CHECKTYPE = 1u << 16,
  F_COLORTYPE = 1u << 17,
  F_XMLCONFIG = 1u << 18,
  F_ACTIVECFG = 1u << 19,
};

unsigned int FieldsOf(int type) {
  typedef GUIwidget T;
  switch (type) {
    case T::TYPE_WINDOW: return F_IMAGE | F_COLORTYPE;
    case T::TYPE_DEMO_WINDOW: return F_IMAGE | F_COLORTYPE | F_LABELCOLOR | F_LABELSIZE;
    case T::TYPE_CAPTION:
    case T::TYPE_BOX:
      return F_LABELSIZE | F_COLOR | F_LABELCOLOR | F_POSITION | F_BOX | F_IMAGE;
    case T::TYPE_BUTTON: return F_LABELSIZE | F_COLOR | F_POSITION | F_BOX | F_IMAGE | F_CALLBACK;
    case T::TYPE_STATEBUTTON: return F_LABELSIZE | F_IMAGE | F_CALLBACK;
    case T::TYPE_CHANGEBUTTON:
    case T::TYPE_CHANGECOLORBUTTON:
      return F_LABELSIZE | F_COLOR | F_POSITION | F_UP_IMAGE | F_DOWN_IMAGE | F_CALLBACK;
    case T::TYPE_CHECKBUTTON:
      return F_LABELSIZE | F_LABELCOLOR | F_CALLBACK | F_XMLCONFIG | F_ACTIVECFG | F_CHECKTYPE |
             F_IMAGE | F_UP_IMAGE | F_DOWN_IMAGE;
    case T::TYPE_ROUNDBUTTON: return F_LABELSIZE | F_CALLBACK | F_XMLCONFIG;
    case T::TYPE_RADIOBUTTON:
      return F_LABELSIZE | F_LABELCOLOR | F_CALLBACK | F_XMLCONFIG | F_UP_IMAGE | F_DOWN_IMAGE;
    case T::TYPE_IMAGETEXTBUTTON: return F_LABELSIZE | F_MINIMUM | F_MAXIMUM | F_IMAGE | F_CALLBACK;
    case T::TYPE_LISTBOX: return F_CALLBACK | F_LISTMEMBER | F_XMLCONFIG | F_DECLARE | F_ACTIVECFG;
    case T::TYPE_EDITBOX: return F_CALLBACK | F_XMLCONFIG | F_ACTIVECFG | F_LABELSIZE;
    case T::TYPE_SECRETINPUT: return F_CALLBACK | F_XMLCONFIG;
    case T::TYPE_PROGRESS: return F_LABELSIZE | F_BOX | F_MINIMUM | F_MAXIMUM | F_PROG_VALUE;
    case T::TYPE_TAB: return F_CALLBACK | F_BOX;
    case T::TYPE_GROUP: return F_LABELSIZE | F_GFLAG;
    case T::TYPE_BROWSER: return F_XMLCONFIG | F_CALLBACK;
    case T::TYPE_DATE:
    case T::TYPE_DATETIME:
      return F_DATE | F_CALLBACK | F_XMLCONFIG;
    case T::TYPE_TIME: return F_DATE | F_CALLBACK | F_XMLCONFIG | F_ACTIVECFG;
    case T::TYPE_SLIDER: return F_CALLBACK | F_IMAGE | F_XMLCONFIG;
    case T::TYPE_LABEL: return F_XMLCONFIG | F_POSITION | F_COLOR | F_LABELSIZE;
    case T::TYPE_NUMEDITBOX: return F_CALLBACK | F_XMLCONFIG | F_LABELSIZE;
    case T::TYPE_NUMBUTTON:
      return F_CALLBACK | F_XMLCONFIG | F_ACTIVECFG | F_LABELSIZE | F_MINIMUM | F_MAXIMUM;
    default: return 0;  // static_window, listview, treeview, scrollbar, combobox, other
  }
}

// Every attribute the loader reads, as they stood in the element (later
// duplicates replace earlier ones).
struct Attributes {
  GUIwidget::type type = GUIwidget::TYPE_NONE;
  int x = -1, y = -1, w = -1, h = -1;
  const char* text = nullptr;
  unsigned int text_length = 0;
  int labelsize = 0, color = 0, labelcolor = 0, minimum = 0, maximum = 0, prog_value = 0,
      gflag = 0, position = 0;
  const char* box = nullptr;
  const char* image = nullptr;
  const char* up_image = nullptr;
  const char* down_image = nullptr;
  const char* callback = nullptr;
  const char* listmember = nullptr;
  const char* date = nullptr;
  const char* declare = nullptr;
  const char* checktype = nullptr;
  const char* colortype = nullptr;
  const char* xmlconfig = nullptr;
  const char* activecfg = nullptr;
};

// Decimal the way strtol reads it: blanks and a sign first, trailing text
// ignored, no number at all reads 0.
int Integer(const char* value) { return static_cast<int>(std::strtol(value, nullptr, 10)); }

bool NameIs(const char* name, unsigned int length, const char* expected) {
  return length == std::strlen(expected) && std::memcmp(name, expected, length) == 0;
}

void ReadAttributes(const Attribute_list& list, Attributes& a) {
  for (unsigned int i = 0; i < list.count(); ++i) {
    const char* name;
    const char* value;
    unsigned int nl, vl;
    if (!list.get(i, name, nl, value, vl)) break;
    if (nl == 1) {
      // The one-letter names accept both cases.
      if (name[0] == 'x' || name[0] == 'X') a.x = Integer(value);
      if (name[0] == 'y' || name[0] == 'Y') a.y = Integer(value);
      continue;
    }
    if (NameIs(name, nl, "width")) a.w = Integer(value);
    else if (NameIs(name, nl, "height")) a.h = Integer(value);
    else if (NameIs(name, nl, "type")) a.type = GUIwidget::get_widget_from_string(value, vl);
    else if (NameIs(name, nl, "text")) { a.text = value; a.text_length = vl; }
    else if (NameIs(name, nl, "labelsize")) a.labelsize = Integer(value);
    else if (NameIs(name, nl, "color")) a.color = Integer(value);
    else if (NameIs(name, nl, "labelcolor")) a.labelcolor = Integer(value);
    else if (NameIs(name, nl, "minimum")) a.minimum = Integer(value);
    else if (NameIs(name, nl, "maximum")) a.maximum = Integer(value);
    else if (NameIs(name, nl, "prog_value")) a.prog_value = Integer(value);
    else if (NameIs(name, nl, "gflag")) a.gflag = Integer(value);
    else if (NameIs(name, nl, "position")) a.position = Integer(value);
    else if (NameIs(name, nl, "box")) a.box = value;
    else if (NameIs(name, nl, "image")) a.image = value;
    else if (NameIs(name, nl, "up_image")) a.up_image = value;
    else if (NameIs(name, nl, "down_image")) a.down_image = value;
    else if (NameIs(name, nl, "callback")) a.callback = value;
    else if (NameIs(name, nl, "listmember")) a.listmember = value;
    else if (NameIs(name, nl, "date")) a.date = value;
    else if (NameIs(name, nl, "declare")) a.declare = value;
    else if (NameIs(name, nl, "checktype")) a.checktype = value;
    else if (NameIs(name, nl, "colortype")) a.colortype = value;
    else if (NameIs(name, nl, "xmlconfig")) a.xmlconfig = value;
    else if (NameIs(name, nl, "activecfg")) a.activecfg = value;
    // "labelfont" and the accepted words without effect fall through.
  }
}

void FillFields(GUIwidget* e, const Attributes& a) {
  const unsigned int f = FieldsOf(a.type);
  if (f & F_LABELSIZE) e->labelsize = a.labelsize;
  if (f & F_COLOR) e->color = static_cast<unsigned int>(a.color);
  if (f & F_LABELCOLOR) e->labelcolor = static_cast<unsigned int>(a.labelcolor);
  if (f & F_MINIMUM) e->minimum = a.minimum;
  if (f & F_MAXIMUM) e->maximum = a.maximum;
  if (f & F_PROG_VALUE) e->prog_value = a.prog_value;
  if (f & F_GFLAG) e->gflag = a.gflag;
  if (f & F_POSITION) e->position = a.position;
  if (f & F_BOX) e->box = a.box;
  if (f & F_IMAGE) e->image = a.image;
  if (f & F_UP_IMAGE) e->up_image = a.up_image;
  if (f & F_DOWN_IMAGE) e->down_image = a.down_image;
  if (f & F_CALLBACK) e->callback = a.callback;
  if (f & F_LISTMEMBER) e->listmember = a.listmember;
  if (f & F_DATE) e->date = a.date;
  if (f & F_DECLARE) e->declare = a.declare;
  if (f & F_CHECKTYPE) e->checktype = a.checktype;
  if (f & F_COLORTYPE) e->colortype = a.colortype;
  if ((f & F_XMLCONFIG) && a.xmlconfig != nullptr) e->xmlconfig = a.xmlconfig;
  if ((f & F_ACTIVECFG) && a.activecfg != nullptr) e->activecfg = a.activecfg;
}

bool IsWindowType(const GUIwidget* e) {
  return e != nullptr &&
         (e->widget_type == GUIwidget::TYPE_WINDOW || e->widget_type == GUIwidget::TYPE_DEMO_WINDOW);
}

bool IsContainerType(const GUIwidget* e) {
  return e != nullptr &&
         (e->widget_type == GUIwidget::TYPE_GROUP || e->widget_type == GUIwidget::TYPE_TAB);
}

}  // namespace

// ---- loader ----

Application::Application()
    : root_windows_(nullptr), root_count_(0), root_capacity_(0), current_parent_(nullptr) {}

Application::~Application() {
  if (root_count_ > 0) delete root_windows_[0];
  std::free(root_windows_);
  root_windows_ = nullptr;
  root_count_ = root_capacity_ = 0;
  ids_.clear();
}

bool Application::add_root_window(GUIwidget* element) {
  if (root_count_ == root_capacity_) {
    const unsigned int grown = root_capacity_ + 10;
    void* block = screen_alloc::Grow(root_windows_, sizeof(GUIwidget*) * grown);
    if (block == nullptr) return false;
    root_windows_ = static_cast<GUIwidget**>(block);
    root_capacity_ = grown;
  }
  root_windows_[root_count_++] = element;
  return true;
}

const char* Application::get_text_attribute(const Attribute_list* attributes) {
  if (attributes == nullptr) return nullptr;
  const char* found = nullptr;
  for (unsigned int i = 0; i < attributes->count(); ++i) {
    const char* name;
    const char* value;
    unsigned int nl, vl;
    if (attributes->get(i, name, nl, value, vl) && NameIs(name, nl, "text")) found = value;
  }
  return found;
}

bool Application::load(const char* path) {
  if (!ScreenPathAllowed(path)) return false;
  xml_document document;
  if (!document.load(path)) return false;

  xml_document::iterator it;
  if (!document.begin(it)) return false;
  while (it.type != xml_document::element) {
    if (!document.next(it)) return false;
  }
  if (!NameIs(it.text, it.length, "application")) return false;
  if (!document.child(it)) return false;

  // Containers the file leaves open must not catch widgets made after the
  // screen stands (pop-ups, the next screen): the toolkit's current group is
  // put back as it was.
  Fl_Group* const before = Fl_Group::current();
  current_parent_ = nullptr;
  process_nodes(document, it);
  current_parent_ = nullptr;
  Fl_Group::current(before);
  // The document goes with this scope; the elements copied what they keep.
  return root_count_ > 0;
}

void Application::process_nodes(xml_document& document, xml_document::iterator it) {
  for (bool more = it.index >= 0; more; more = document.next(it)) {
    if (it.type != xml_document::element) continue;
    GUIwidget* element = create_widget(it);
    xml_document::iterator child = it;
    const bool has_children = document.child(child);
    if (element == nullptr) {
      // A container takes the children of a class-less or refused element.
      if (IsContainerType(current_parent_) && has_children) process_nodes(document, child);
      continue;
    }

    element->parent = current_parent_;
    if (current_parent_ != nullptr) {
      GUIwidget* last = current_parent_->first_child;
      if (last == nullptr) {
        current_parent_->first_child = element;
      } else {
        while (last->next != nullptr) last = last->next;
        last->next = element;
        element->prev = last;
      }
    }
    current_parent_ = element;

    if (has_children) process_nodes(document, child);

    const GUIwidget* up = element->parent;
    if ((element->widget_type == GUIwidget::TYPE_GROUP &&
         (IsWindowType(up) || (up != nullptr && up->widget_type == GUIwidget::TYPE_TAB))) ||
        (element->widget_type == GUIwidget::TYPE_TAB && IsWindowType(up))) {
      element->create(nullptr);
    }

    if (!IsWindowType(current_parent_)) current_parent_ = current_parent_->parent;
  }
}

GUIwidget* Application::create_widget(xml_document::iterator& it) {
  if (it.attributes == nullptr || it.attributes->count() == 0) return nullptr;
  Attributes a;
  ReadAttributes(*it.attributes, a);

  if (a.type == GUIwidget::TYPE_NONE) return nullptr;
  if (current_parent_ == nullptr && a.type != GUIwidget::TYPE_WINDOW &&
      a.type != GUIwidget::TYPE_DEMO_WINDOW) {
    return nullptr;
  }
  if (current_parent_ != nullptr && (current_parent_->widget_type == GUIwidget::TYPE_LISTBOX ||
                                     current_parent_->widget_type == GUIwidget::TYPE_LISTVIEW ||
                                     current_parent_->widget_type == GUIwidget::TYPE_TREEVIEW)) {
    return nullptr;
  }
  if (a.x < 0 || a.y < 0 || a.w < 0 || a.h < 0) return nullptr;

  unsigned int id = 0;
  if (!ids_.add_id(it.text, it.length, id) && !ids_.get_id(it.text, id)) return nullptr;

  ElementMaker maker = GetElementMaker(a.type);
  if (maker == nullptr) return nullptr;
  GUIwidget* e = maker(a.type, id, a.x, a.y, a.w, a.h, current_parent_);
  if (e == nullptr) return nullptr;
  FillFields(e, a);

  if (a.text != nullptr && !e->set_text(a.text, a.text_length)) {
    delete e;
    return nullptr;
  }
  e->labelfont = DefaultLabelFont();
  if (!e->create(it.text)) {
    delete e;
    return nullptr;
  }
  if (current_parent_ == nullptr && !add_root_window(e)) {
    delete e;
    return nullptr;
  }
  return e;
}

void Application::loop_run() {
  QuvoWindow* w = window::win;
  if (w == nullptr) return;
  w->clear_border();
  w->show();
}

void Application::loop() {
  loop_run();
  Fl::run();
}

}  // namespace widget
