// The text of one cell of a query result's current row, shared by the record
// screens, printouts and exports of the stores.
#pragma once

#include <string>

#include "CSqlite3DB.h"

namespace database::table_cell {

// A missing or null cell reads as "".
inline std::string Cell(const YOZ::CSqlite3Table& t, int column) {
  const char* v = t.GetStringValue(column);
  return v != nullptr ? v : "";
}

}  // namespace database::table_cell
