#include "ListboxElement.h"

#include <string>

#include "CYozSingleton.h"
#include "MwComboList.h"
#include "WidgetCallBack.h"
#include "WindowElements.h"
#include "XmlDocuments.h"

namespace widget {

Listbox::~Listbox() {
  delete list_;
  list_ = nullptr;
}

void Listbox::find_callback(const char* name, Fl_Widget* w, void* data) {
  WidgetCallBack::back(w, data, name);
}

bool Listbox::create(const char*) {
  kept_.Keep(this);
  if (text != nullptr && text[0] == '*') {
    list_ = new MwComboList(x, y, w, h, "");
    if (listmember != nullptr) {
      const std::string members(listmember);
      std::size_t start = 0;
      while (start <= members.size()) {
        std::size_t comma = members.find(',', start);
        if (comma == std::string::npos) comma = members.size();
        if (comma > start) list_->add(Translate(members.substr(start, comma - start).c_str()), nullptr);
        start = comma + 1;
      }
    }
    int index = 0;
    if (xmlconfig.empty() ||
        !YOZ::CYozSingleton<SysSetup>::Instance()->GetCurOptIndex(xmlconfig, index)) {
      index = 0;
    }
    list_->set_index(index);
    find_callback(callback, list_, window::win);
    list_->labelsize(16);
    list_->labelfont(labelfont);
    list_->set_text_font(labelfont);
  } else {
    list_ = new MwComboList(x, y, w, h, Translate(text).c_str());
  }
  ApplyActivity(list_, activecfg);
  return true;
}

}  // namespace widget
