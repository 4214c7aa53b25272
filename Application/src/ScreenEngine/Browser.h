// The multi-column list that the screen's "browser" element made last; null
// while none was made. The window base reads it to clear a database list's
// selection when a touch lands on empty space.
#pragma once

namespace widget {

class QuvoMwBrowser;

class Browser {
 public:
  static QuvoMwBrowser* browser;
};

}  // namespace widget
