// Entry of the operator application: the whole start-up, then the GUI loop
// until no window is left.
#include <FL/Fl.H>

#include <cstdlib>

#include "ProcessStart.h"

int main() {
  ProcessStart();
  Fl::run();
  std::exit(0);
}
