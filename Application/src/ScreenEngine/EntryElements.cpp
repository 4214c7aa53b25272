#include "EntryElements.h"

#include <cstdlib>
#include <string>

#include "CYozSingleton.h"
#include "MwInput.h"
#include "MwNumberButton.h"
#include "MwSecretInput.h"
#include "ScreenElementSupport.h"
#include "XmlDocuments.h"

namespace widget {

namespace {

// Patient fields start from the staged patient row, everything else from the
// settings; only an exact "PatientInforDB" first component selects the row.
bool ReadStartText(const std::string& path, std::string& value) {
  if (path.empty()) return false;
  const std::string first = path.substr(0, path.find('|'));
  if (first == "PatientInforDB") {
    return YOZ::CYozSingleton<TempData>::Instance()->GetStringNodeValue(path, value);
  }
  return ReadSetting(path, value);
}

}  // namespace

Editbox::~Editbox() {
  delete input_;
  input_ = nullptr;
}

bool Editbox::create(const char*) {
  kept_.Keep(this);
  if (text != nullptr && text[0] == '*') {
    input_ = new MwInput(x, y, w, h, "");
  } else {
    input_ = new MwInput(x, y, w, h, Translate(text).c_str());
  }
  input_->labelfont(labelfont);
  input_->textfont(labelfont);
  if (labelsize != 0) {
    input_->labelsize(labelsize);
    input_->textsize(labelsize);
  }
  ApplyActivity(input_, activecfg);
  std::string value;
  if (ReadStartText(xmlconfig, value) && value != "-1") input_->value(value.c_str());
  find(callback, input_);
  return true;
}

SecretInput::~SecretInput() {
  delete input_;
  input_ = nullptr;
}

bool SecretInput::create(const char*) {
  kept_.Keep(this);
  input_ = new MwSecretInput(x, y, w, h);
  find(callback, input_);
  input_->textfont(labelfont);
  std::string value;
  if (!xmlconfig.empty() && ReadSetting(xmlconfig, value)) {
    if (value == "NUL") {
      input_->value("");
    } else if (value != "-1") {
      input_->value(value.c_str());
    }
    // The read copy may hold a stored password: do not leave it in freed memory.
    value.assign(value.size(), '\0');
  }
  return true;
}

NumButton::~NumButton() {
  delete spinner_;
  spinner_ = nullptr;
}

bool NumButton::create(const char*) {
  kept_.Keep(this);
  spinner_ = new MwNumberButton(x, y, w, h, static_cast<float>(minimum),
                                static_cast<float>(maximum), 1.0f, 5.0f, nullptr);
  spinner_->labelfont(labelfont);
  spinner_->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  if (labelsize != 0) spinner_->labelsize(labelsize);
  std::string value;
  if (!xmlconfig.empty() && ReadSetting(xmlconfig, value)) {
    spinner_->value(static_cast<float>(std::strtod(value.c_str(), nullptr)));
  }
  ApplyActivity(spinner_, activecfg);
  return true;
}

}  // namespace widget
