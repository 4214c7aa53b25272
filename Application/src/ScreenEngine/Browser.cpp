#include "Browser.h"

namespace widget {

QuvoMwBrowser* Browser::browser = nullptr;

}  // namespace widget
