// The baseline: a bare FLTK program that opens one 800 x 480 window.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

int main() {
  Fl_Double_Window win(0, 0, 800, 480);
  win.end();
  win.show();
  return Fl::run();
}
