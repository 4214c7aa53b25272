// The device-registration document: fixed member order through JSON pointers,
// empty texts left out, "null" when nothing is set.
#include <gtest/gtest.h>

#include "RegisterOneNetjson.h"

// Builds documents through the setters and the four-argument constructor and compares the written
// text exactly, so member order, escaping and left-out members all count. Each table row holds its
// document by value beside the expected text. Every document is written twice, because a write
// must not change what the next one gives.
TEST(RegisterDoc, Cases) {
  struct Case {
    const char* name;
    RegisterOneNetjson doc;
    const char* expected;
  };
  // Tags follow another rule than the single texts: an empty tag and a repeated one both stay, so
  // three calls give three entries.
  RegisterOneNetjson tagsOnly;
  tagsOnly.addTags("a");
  tagsOnly.addTags("");
  tagsOnly.addTags("a");
  RegisterOneNetjson emptied;
  emptied.setTitle("t");
  emptied.setTitle("");
  emptied.setDesc("d");
  RegisterOneNetjson setBackwards;
  setBackwards.addTags("x");
  setBackwards.setDesc("D");
  setBackwards.setProtocol("MQTT");
  setBackwards.setTitle("T");
  setBackwards.setAuth_info("A");
  RegisterOneNetjson escaped;
  escaped.setTitle("say \"hi\"\nnow");
  Case cases[] = {
      {"nothing set", RegisterOneNetjson(), "null"},
      {"all empty", RegisterOneNetjson("", "", "", ""), "null"},
      {"argument order", RegisterOneNetjson("A", "B", "C", "D"),
       "{\"auth_info\":\"A\",\"title\":\"C\",\"protocol\":\"D\",\"desc\":\"B\"}"},
      {"only tags", tagsOnly, "{\"tags\":[\"a\",\"\",\"a\"]}"},
      {"emptied field", emptied, "{\"desc\":\"d\"}"},
      {"set in any order", setBackwards,
       "{\"auth_info\":\"A\",\"title\":\"T\",\"protocol\":\"MQTT\",\"desc\":\"D\",\"tags\":[\"x\"]}"},
      {"escaped", escaped, "{\"title\":\"say \\\"hi\\\"\\nnow\"}"},
  };
  for (Case& c : cases) {
    EXPECT_EQ(c.doc.toJson(), c.expected) << c.name;
    EXPECT_EQ(c.doc.toJson(), c.expected) << c.name << " (second write)";
  }
}
