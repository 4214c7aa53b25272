/*
 * Builds and runs a help window with four picture buttons, each of which plays one instruction
 * video in a player window. Message 268 either shows the window again or builds it. The table of
 * videos supplies button texts, pictures, callbacks and file names, and the callbacks lead back to
 * it by row number. The window pointer and video folder are static, while the pictures and title
 * text sit in file-level storage, because the widgets refer to them without owning them. Going
 * back destroys the window, so the next request builds it afresh in the language then set.
 */
#include "HelpFunction.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "HostPath.h"
#include "MediaPlayerUI.h"
#include "QuvoChangColorButton.h"
#include "QuvoPngLoad.h"
#include "QuvoWindow.h"
#include "TextWrap.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

// Null means that no window exists; the message handler chooses between showing and building by
// this alone.
widget::QuvoWindow* HelpFunction::_m_pHelpWin = nullptr;
std::string HelpFunction::_m_strFilePath;

namespace {

// Constructor and destructor both walk this list, so the subscriptions and their removal stay
// matched.
const int kMessages[] = {268};

// One button and its video. textId and comment are text ids that go through Tr, picture is a full
// path, and file is only a name, appended to the language's folder when played.
struct Video {
  const char* textId;
  const char* picture;
  Fl_Callback* cb;
  const char* file;
  const char* comment;
  int forwardSteps;
};

// Row order matters: each callback passes its row number to _PlayVideo as a literal, so moving a
// row without changing its callback would play another row's video.
const Video kVideos[] = {
    {"CaliChangeHelp", "/home/quvo/pics/Help/calibrant_replace.png", HelpFunction::_CaliChangeHelpCB,
     "CaliChangeHelp.avi", "CaliChangeHelpComment", 3},
    {"InjectorHelp", "/home/quvo/pics/Help/syringe_analyze.png", HelpFunction::_InjectorHelpCB, "InjectorHelp.avi",
     "InjectorHelpComment", 3},
    {"AmpouleHelp", "/home/quvo/pics/Help/ampoule_analyze.png", HelpFunction::_AmpouleHelpCB, "AmpouleHelp.avi",
     "AmpouleHelpComment", 5},
    {"CapillaryHelp", "/home/quvo/pics/Help/capillary_analyze.png", HelpFunction::_CapillaryHelpCB,
     "CapillaryHelp.avi", "CapillaryHelpComment", 3},
};

using YOZ::shortcuts::Tr;

// The language's font, as every screen has it: the toolkit's own face lacks
// the Chinese glyphs.
Fl_Font LabelFont() { return static_cast<Fl_Font>(YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont()); }

// Pictures and labels live as long as the window: one set at a time.
Fl_PNG_Image* g_pictures[5] = {};
// The title box keeps a bare pointer into this storage, since its text is not copied as the button
// labels are.
std::string g_labels[6];

// Run before a new set is loaded. Nulling the slots also matters because _CreateChangeColorButton
// looks for a null slot to fill.
void FreePictures() {
  for (Fl_PNG_Image*& p : g_pictures) {
    delete p;
    p = nullptr;
  }
}

}  // namespace

HelpFunction::HelpFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

HelpFunction::~HelpFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void HelpFunction::ThreadMessageHandle(YOZ::CYozMessage* m) {
  if (m->GetId() != 268) return;
  // A request under a message box is dropped, not queued.
  if (Fl::modal() != nullptr) return;
  if (_m_pHelpWin != nullptr) {
    _ShowHelpUI();
  } else {
    _CreateHelpUI();
  }
}

void HelpFunction::_ShowHelpUI() {
  if (_m_pHelpWin != nullptr) _m_pHelpWin->show();
}

// Called from the return button's own callback, so the window that holds the button is handed to
// Fl::delete_widget, which destroys it later from the event loop. Clearing the pointer at once
// makes the next request build a new window. The pictures stay loaded until then.
void HelpFunction::_DeleteHelpUI() {
  if (_m_pHelpWin == nullptr) return;
  _m_pHelpWin->hide();
  Fl::delete_widget(_m_pHelpWin);
  _m_pHelpWin = nullptr;
}

std::string HelpFunction::_PaddedReturnLabel(const std::string& text) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
  fl_font(LabelFont(), 18);
  int w0 = 0, h = 0;
  fl_measure(buffer, w0, h, 1);
  // The wanted width grows by half a pixel per pixel of text, so short texts get the most blanks.
  // A text 60 wide gives 130 - 60 = 70 and is padded by about 10 pixels; from 80 upward the target
  // is no wider than the text and nothing is added.
  const int target = 130 - (180 - w0) / 2;
  for (;;) {
    int w = 0;
    h = 0;
    fl_measure(buffer, w, h, 1);
    const size_t len = std::strlen(buffer);
    // The second test leaves room for one more blank and the NUL, so the loop ends even if the
    // width never reaches the target.
    if (w >= target || len + 1 >= sizeof buffer) break;
    buffer[len] = ' ';
    buffer[len + 1] = '\0';
  }
  return buffer;
}

widget::QuvoChangColorButton* HelpFunction::_CreateChangeColorButton(int x, int y, int w, int h, std::string textId,
                                                                     const char* picture, const char*,
                                                                     void (*cb)(Fl_Widget*, void*), int active) {
  auto* b = new widget::QuvoChangColorButton(x, y, w, h);
  b->labelfont(LabelFont());
  b->labelsize(18);
  // A name wider than the button goes on two lines under the picture, and a
  // word that alone is wider than the button makes the size smaller, so that
  // no name runs into the next button or is cut inside a word.
  const std::string text = Tr(textId);
  // In UTF-8 these bytes occur only as the lead bytes of U+3000 to U+9FFF. Such text has no blanks
  // between words, so a whole name would measure as one long word and be shrunk needlessly; it
  // keeps size 18.
  const bool ideographs = text.find_first_of("\xE3\xE4\xE5\xE6\xE7\xE8\xE9") != std::string::npos;
  int size = 18;
  // Tries 18 down to 12 and falls to 11 unmeasured if none fits. For a button 120 wide, the widest
  // word must fit in 114 pixels.
  while (!ideographs && size > 11) {
    fl_font(LabelFont(), size);
    int widest = 0;
    size_t at = 0;
    while (at <= text.size()) {
      size_t end = text.find(' ', at);
      if (end == std::string::npos) end = text.size();
      widest = std::max(widest, static_cast<int>(fl_width(text.c_str() + at, static_cast<int>(end - at))));
      at = end + 1;
    }
    if (widest <= w - 6) break;
    --size;
  }
  b->labelsize(size);
  const std::string label = widget::WrapText(text, LabelFont(), size, w - 6);
  b->copy_label(label.c_str());
  b->box(FL_RFLAT_BOX);
  b->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
  b->color(fl_rgb_color(240, 240, 240));
  // Takes the first free slot, so the four video buttons use the slots before the last one, which
  // the return picture has to itself. With no slot free the button would get no picture.
  for (Fl_PNG_Image*& slot : g_pictures) {
    if (slot == nullptr) {
      slot = widget::LoadPng(picture);
      b->image(slot);
      break;
    }
  }
  b->callback(cb, nullptr);
  if (active == 0) b->deactivate();
  return b;
}

void HelpFunction::_CreateHelpUI() {
  std::string language;
  YOZ::CYozSingleton<SysSetup>::Instance()->GetCurOptStrValue("System|Language", language);
  // Fixed while this window exists: a language change shows in the folder and the labels only
  // after the window has been closed and built again.
  _m_strFilePath = language == "Chinese" ? "/home/quvo/video/Chinese/" : "/home/quvo/video/English/";

  // Must come before the buttons are made, as they need empty slots.
  FreePictures();
  _m_pHelpWin = new widget::QuvoWindow(0, 0, 800, 430);
  _m_pHelpWin->clear_border();
  _m_pHelpWin->color(fl_rgb_color(240, 240, 240));
  g_labels[0] = Tr("Help");
  Fl_Box* title = new Fl_Box(100, 20, 600, 30, g_labels[0].c_str());
  title->labelfont(LabelFont());
  title->labelsize(28);
  // Buttons 120 wide at a pitch of 180 start at 70, 250, 430 and 610, leaving gaps of 60.
  for (int i = 0; i < 4; ++i) {
    _CreateChangeColorButton(70 + 180 * i, 80, 120, 120, kVideos[i].textId, kVideos[i].picture, nullptr,
                             kVideos[i].cb, 1);
  }
  Fl_Button* back = new Fl_Button(625, 340, 130, 65);
  g_pictures[4] = widget::LoadPng("/home/quvo/pics/return.png");
  back->image(g_pictures[4]);
  back->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE | FL_ALIGN_IMAGE_BACKDROP);
  back->labelfont(LabelFont());
  back->labelsize(18);
  back->labelcolor(FL_BLACK);
  back->box(FL_RFLAT_BOX);
  back->color(fl_rgb_color(243, 243, 243));
  back->callback(_HelpBackCB, nullptr);
  back->copy_label(_PaddedReturnLabel(Tr("ButtonReturn")).c_str());
  // Widgets created since the window's constructor became its children; this ends that, so later
  // widgets do not land in it.
  _m_pHelpWin->end();
  _m_pHelpWin->show();
}

void HelpFunction::_HelpBackCB(Fl_Widget*, void*) { _DeleteHelpUI(); }

void HelpFunction::_PlayVideo(Fl_Widget* w, int index) {
  if (w != nullptr) {
    w->color(fl_rgb_color(240, 240, 240));
    w->redraw();
  }
  // Gives the event loop a brief turn so that the button's restored colour is painted before the
  // player starts.
  Fl::wait(0.01);
  std::string path = _m_strFilePath + kVideos[index].file;
  // Opened only to learn whether the video exists, so that a missing file gives a message box
  // instead of a player.
  std::ifstream probe(host::Resolve(path), std::ios::binary);
  if (!probe.is_open()) {
    WarningWidget box(Tr("MediaFileNotExist"), "", Tr("OK"), WarningWidget::kWarn);
    return;
  }
  probe.close();
  // The player resolves the instrument path when it starts the program.
  MediaPlayerUI* player = new MediaPlayerUI(&path[0], 0, 0, 800, 480);
  player->AddComment(Tr(kVideos[index].comment));
  player->SetNextTimes(kVideos[index].forwardSteps);
  player->StartPlay();
}

void HelpFunction::_CaliChangeHelpCB(Fl_Widget* w, void*) { _PlayVideo(w, 0); }
void HelpFunction::_InjectorHelpCB(Fl_Widget* w, void*) { _PlayVideo(w, 1); }
void HelpFunction::_AmpouleHelpCB(Fl_Widget* w, void*) { _PlayVideo(w, 2); }
void HelpFunction::_CapillaryHelpCB(Fl_Widget* w, void*) { _PlayVideo(w, 3); }
