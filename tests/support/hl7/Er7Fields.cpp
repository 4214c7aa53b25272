/*
 * Passes a message through files to a Python script and rebuilds its segments from the lines the
 * script writes: SEG opens a segment, FLD adds a field to the latest one.
 */
#include "Er7Fields.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Spawn.h"

namespace quvo_test {

Er7Segments ReadWithPythonHl7(const TempRoot& root, const std::string& text, bool unescape) {
  Er7Segments out;
  root.Write("/tmp/message.er7", text);
  const std::string in = root.Path("/tmp/message.er7"), result = root.Path("/tmp/fields.txt");
  std::vector<std::string> command = {"/usr/bin/python3", QUVO_HL7_FIELDS_SCRIPT, in, result};
  if (unescape) command.push_back("unescape");
  // A failed run is recorded as a test failure, but reading goes on with whatever the result file
  // holds.
  EXPECT_EQ(Spawn(command), 0)
      << "python3-hl7 could not read the message";
  std::ifstream f(result);
  for (std::string line; std::getline(f, line);) {
    std::istringstream ls(line);
    std::string kind, a, b;
    ls >> kind >> a >> b;
    if (kind == "SEG") {
      out.push_back({a, {}});
    } else if (kind == "FLD" && !out.empty()) {
      // Field texts come as hexadecimal so any byte survives the line format.
      std::string value;
      // "4142" becomes "AB"; an empty field has no digits and stays an empty string.
      for (size_t i = 0; i + 1 < b.size(); i += 2) value += static_cast<char>(std::stoi(b.substr(i, 2), nullptr, 16));
      out.back().second.push_back(value);
    }
  }
  return out;
}

}  // namespace quvo_test
