// One instrument root for a whole test program: the settings and staging
// documents are loaded once per process (they are singletons), so their test
// values are written before anything reads them. Screen files are written into
// the same root and built with a fresh loader per case.
#pragma once

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/x.H>

#include <memory>
#include <string>

#include "Browser.h"
#include "GroupElements.h"
#include "QuvoWindow.h"
#include "ScreenApplication.h"
#include "TempRoot.h"
#include "WindowElements.h"

namespace loader_test {

inline const char* kSettings =
    "<?xml version=\"1.0\"?>\n<SysSetup>\n"
    "<Version>1</Version>\n"
    "<Test><Zero>0</Zero><One>1</One><Two>2</Two><Minus>-1</Minus><MinusTen>-10</MinusTen>"
    "<Nul>NUL</Nul><Secret>abc</Secret><Half>2.5</Half><Seven>7</Seven>"
    "<Time1>07:30:15</Time1><Time2>7:5</Time2><Shown>Shown text</Shown>"
    "<Six CurrentOption=\"5\"><Opt0>a</Opt0><Opt1>b</Opt1><Opt2>c</Opt2><Opt3>d</Opt3>"
    "<Opt4>e</Opt4><Opt5>f</Opt5></Six>"
    "<Three CurrentOption=\"5\"><Opt0>a</Opt0><Opt1>b</Opt1><Opt2>c</Opt2></Three>"
    "</Test>\n"
    "<PatientInforDBX><PatientID>FromSettings</PatientID></PatientInforDBX>\n"
    "<PatientInforDB><PatientID>WrongDocument</PatientID></PatientInforDB>\n"
    "<Security><Login><OperatorID>-1</OperatorID><Password>-1</Password></Login></Security>\n"
    "</SysSetup>\n";

inline const char* kStaging =
    "<?xml version=\"1.0\"?>\n<TempData>\n"
    "<PatientInforDB><PatientID>P-77</PatientID></PatientInforDB>\n"
    "<NoteDB><Browser><Width><Opt0>120,Date</Opt0><Opt1>1,Hidden</Opt1>"
    "<Opt2>200,Event</Opt2></Width></Browser>"
    "<Browserview><Opt0>0,Date</Opt0><Opt1>3,Accession</Opt1><Opt2>2,Event</Opt2>"
    "</Browserview></NoteDB>\n"
    "<Bogus_x27><Browser><Width><Opt0>100,A</Opt0></Width></Browser></Bogus_x27>\n"
    "<Gap><Browser><Width><Opt0>100,A</Opt0><Other>x</Other><Opt2>50,C</Opt2>"
    "</Width></Browser></Gap>\n"
    "<Wide><Browser><Width><Opt0>10,c0</Opt0><Opt1>10,c1</Opt1><Opt2>10,c2</Opt2>"
    "<Opt3>10,c3</Opt3><Opt4>10,c4</Opt4><Opt5>10,c5</Opt5><Opt6>10,c6</Opt6>"
    "<Opt7>10,c7</Opt7><Opt8>10,c8</Opt8><Opt9>10,c9</Opt9><Opt10>10,c10</Opt10>"
    "<Opt11>10,c11</Opt11></Width></Browser></Wide>\n"
    "<Empty><Browser><Width></Width></Browser></Empty>\n"
    "</TempData>\n";

class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    root_.reset(new quvo_test::TempRoot(true));
    root_->Write("/home/quvo/data/SysSetup.xml", kSettings);
    root_->Write("/home/quvo/data/TempData.xml", kStaging);
    fl_open_display();
  }
  void TearDown() override { root_.reset(); }
  static quvo_test::TempRoot& root() { return *root_; }

 private:
  static inline std::unique_ptr<quvo_test::TempRoot> root_;
};

inline ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new Environment());

// Clears what a previous screen left in the statics, as the screen switcher
// does before it builds a screen.
inline void ClearScreenStatics() {
  window::win = nullptr;
  widget::Group::group = nullptr;
  widget::Tab::tab = nullptr;
  widget::Browser::browser = nullptr;
  Fl_Group::current(nullptr);
}

// A built screen: the loader and the window it made, destroyed in the order the
// screen switcher uses (element tree first, then the window).
struct Screen {
  std::unique_ptr<widget::Application> app;
  widget::QuvoWindow* win = nullptr;
  bool loaded = false;

  ~Screen() { Destroy(); }
  void Destroy() {
    app.reset();
    delete win;
    win = nullptr;
    if (window::win != nullptr) window::win = nullptr;
  }
  GUIwidget* root() const { return app ? app->root() : nullptr; }
};

inline void Build(Screen& s, const std::string& logical, const std::string& xml) {
  if (!xml.empty()) Environment::root().Write(logical, xml);
  ClearScreenStatics();
  s.app.reset(new widget::Application());
  s.loaded = s.app->load(logical.c_str());
  s.win = window::win;
}

inline std::string Wrap(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<application>\n"
         "<main type=\"window\" x=\"0\" y=\"0\" width=\"800\" height=\"430\" colortype=\"GRAY\">\n" +
         body + "\n</main>\n</application>\n";
}

}  // namespace loader_test
