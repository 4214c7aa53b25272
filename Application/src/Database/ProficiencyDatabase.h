// Proficiency-test records.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include "DataAbstract.h"

class Fl_Widget;
class QCReport;

namespace database {

class ProficiencyDatabase : public DataAbstract {
 public:
  // Sets self and makes the print report; the store lives as long as the
  // database menu object.
  ProficiencyDatabase();
  ~ProficiencyDatabase() override;
  static ProficiencyDatabase* self;
  // The store's print report with its packs.
  static QCReport* cProficiency;

  static void proficiency_search_cb(Fl_Widget* widget, void* data);
  static void proficiency_search_up_cb(Fl_Widget* widget, void* data);
  static void proficiency_search(Fl_Widget* widget, void* data);
  static void proficiency_print_cb(Fl_Widget* widget, void* data);
  static void proficiency_usb_cb(Fl_Widget* widget, void* data);
  static void proficiency_statistic_cb(Fl_Widget* widget, void* data);
  static void proficiency_export_cb(Fl_Widget* widget, void* data);
};

}  // namespace database
