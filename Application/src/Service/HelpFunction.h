// Help videos: the help screen of four instruction videos, opened by the status
// bar's help button (message 268); each video plays in its own player window.
#pragma once

#include <string>

#include "CYozThread.h"

class Fl_Widget;
namespace widget {
class QuvoWindow;
class QuvoChangColorButton;
}  // namespace widget

class HelpFunction : public YOZ::CYozThreadDev {
 public:
  HelpFunction();
  ~HelpFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  // The help window, null while none exists, and the video folder chosen by
  // language when it was built.
  static widget::QuvoWindow* _m_pHelpWin;
  static std::string _m_strFilePath;

  static void _CreateHelpUI();
  static void _ShowHelpUI();
  static void _DeleteHelpUI();
  static widget::QuvoChangColorButton* _CreateChangeColorButton(int x, int y, int w, int h, std::string textId,
                                                                const char* picture, const char* second,
                                                                void (*cb)(Fl_Widget*, void*), int active);
  // The return label padded with blanks so the right-aligned text moves left.
  static std::string _PaddedReturnLabel(const std::string& text);

  static void _HelpBackCB(Fl_Widget* w, void* data);
  static void _CaliChangeHelpCB(Fl_Widget* w, void* data);
  static void _InjectorHelpCB(Fl_Widget* w, void* data);
  static void _AmpouleHelpCB(Fl_Widget* w, void* data);
  static void _CapillaryHelpCB(Fl_Widget* w, void* data);

 private:
  static void _PlayVideo(Fl_Widget* w, int index);
};
