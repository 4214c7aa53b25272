// Base of every screen element. The screen loader fills the fields from the
// element's attributes, links the element into the screen's element tree and
// asks it to `create` its toolkit widget. In a screen file the tag name is the
// element's identifier and the "type" attribute says what it is.
//
// The element type is the nested enum `GUIwidget::type`; the field holding it is
// `widget_type` (a field named `type` would hide the enum's name in every
// element class's constructor signature).
#pragma once

#include <string>

class GUIwidget {
 public:
  enum type {
    TYPE_NONE = 0,
    TYPE_WINDOW = 1,
    TYPE_DEMO_WINDOW = 2,
    TYPE_STATIC_WINDOW = 3,
    TYPE_CAPTION = 4,
    TYPE_BUTTON = 5,
    TYPE_STATEBUTTON = 6,
    TYPE_CHANGEBUTTON = 7,
    TYPE_CHANGECOLORBUTTON = 8,
    TYPE_CHECKBUTTON = 9,
    TYPE_ROUNDBUTTON = 10,
    TYPE_RADIOBUTTON = 11,
    TYPE_IMAGETEXTBUTTON = 12,
    TYPE_LISTBOX = 13,
    TYPE_LISTVIEW = 14,
    TYPE_TREEVIEW = 15,
    TYPE_LIST_ITEM = 16,
    TYPE_COLUMN = 17,
    TYPE_COMBOBOX = 18,
    TYPE_EDITBOX = 19,
    TYPE_RICHEDIT = 20,
    TYPE_SCROLLBAR = 21,
    TYPE_MENU = 22,
    TYPE_SECRETINPUT = 23,
    TYPE_PROGRESS = 24,
    TYPE_BOX = 25,
    TYPE_TAB = 26,
    TYPE_GROUP = 27,
    TYPE_BROWSER = 28,
    TYPE_DATE = 29,
    TYPE_TIME = 30,
    TYPE_DATETIME = 31,
    TYPE_SLIDER = 32,
    TYPE_LABEL = 33,
    TYPE_BLOODTYPE = 34,
    TYPE_NUMEDITBOX = 35,
    TYPE_NUMBUTTON = 36,
    TYPE_OTHER = 37,
  };
  static constexpr int kTypeCount = 37;

  // Stores the seven values; every other field 0, empty or null.
  GUIwidget(GUIwidget::type type, unsigned int id, int x, int y, int w, int h,
            GUIwidget* parent);
  // Frees the text, then destroys the first child and the later siblings (each
  // with its subtree), then the strings. Sibling chains are destroyed one after
  // another, not by recursion, so a long generated list cannot exhaust the stack.
  virtual ~GUIwidget();
  GUIwidget(const GUIwidget&) = delete;
  GUIwidget& operator=(const GUIwidget&) = delete;

  // Makes the toolkit widget from the fields; `name` is the tag name. False makes
  // the loader delete the element and leave it out of the screen.
  virtual bool create(const char* name) = 0;

  // The type number of a "type" value: equal in length and in every byte to one
  // of the 37 names (case matters), else TYPE_NONE.
  static type get_widget_from_string(const char* name, unsigned int length);
  // The same for a NUL-terminated name, without "roundbutton" and "slider".
  static type get_widget_from_string(const char* name);
  // The name of a type number, or null.
  static const char* type_name(int type);

  // Copies the text (length bytes and a NUL); a null or empty text clears it.
  // False only when memory is missing, the old text then stays.
  bool set_text(const char* text, unsigned int length);
  bool set_text(const char* text);

  type get_type() const { return widget_type; }

  type widget_type;
  unsigned int id;
  std::string xmlconfig;  // settings path ("System|Audio|KeySound")
  std::string activecfg;
  char* text;  // owned language string id, or null
  int x, y, w, h;
  int labelsize;
  unsigned int color;
  int labelfont;
  unsigned int labelcolor;
  int minimum, maximum;
  int prog_value;
  int gflag;
  int position;
  // Borrowed: they point into the document the loader holds while it builds the
  // screen, so `create` reads them and keeps nothing.
  const char* box;
  const char* image;
  const char* up_image;
  const char* down_image;
  const char* listmember;
  const char* callback;
  const char* date;
  const char* declare;
  const char* checktype;
  const char* colortype;
  GUIwidget* parent;
  GUIwidget* first_child;
  GUIwidget* next;
  GUIwidget* prev;
};
