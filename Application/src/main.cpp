// Entry of the operator application: an 800 x 480 window on the GUI loop.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  Fl_Double_Window win(0, 0, 800, 480, "Analyser");
  win.color(FL_WHITE);
  Fl_Box box(0, 0, 800, 480, "Starting...");
  box.labelsize(24);
  win.end();
  win.show();
  return Fl::run();
}
