/*
 * Takes xml_document from parsing through walking to writing. Load feeds a text and closes it,
 * iterators then step through the nodes by index, and Write turns the tree back into a string for
 * comparison. Two numbers describe a failure: error() is 3 when the document itself stopped the
 * parse and document_error() holds the cause, while other values of error() come with a
 * document_error() of 0. Several tests call parse_chunk directly, to feed single bytes or to look
 * at the state after a failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "Buffer.h"
#include "HostFault.h"
#include "TempRoot.h"
#include "xml_document.h"

namespace {

// False covers both a refused chunk and a text that stops before the document is complete; the end
// is checked only after the chunk was accepted.
bool Load(xml_document& d, const std::string& text) {
  if (!d.parse_chunk(text.data(), static_cast<unsigned>(text.size()))) return false;
  return d.end_of_chunk();
}

// The last argument of to_string is false, so no closing NUL is counted in used(). The buffer may
// hold no storage, and building a std::string from a null pointer is not allowed, hence the
// fallback.
std::string Write(const xml_document& d, bool pretty) {
  Buffer b;
  EXPECT_TRUE(d.to_string(b, pretty, false));
  return std::string(b.data() ? b.data() : "", b.used());
}

std::string Text(const xml_document::iterator& it) { return std::string(it.text, it.length); }

TEST(ScreenXmlDocument, EmptyDocument) {
  xml_document d;
  xml_document::iterator it;
  EXPECT_FALSE(d.begin(it));
  EXPECT_FALSE(d.end(it));
  EXPECT_EQ(d.node_count(), 0u);
  EXPECT_EQ(d.document_error(), 0);
  Buffer b;
  EXPECT_TRUE(d.to_string(b, true, true));
  // With the last argument true, even an empty document writes one byte, its NUL.
  ASSERT_EQ(b.used(), 1u);
  EXPECT_EQ(b.data()[0], '\0');
}

TEST(ScreenXmlDocument, WalkingDeclarationRootAndChildren) {
  xml_document d;
  ASSERT_TRUE(Load(d, "<?xml version='1.0'?><application><a/><b x='1'/></application>"));
  xml_document::iterator it;
  ASSERT_TRUE(d.begin(it));
  EXPECT_EQ(it.index, 0);
  EXPECT_EQ(it.type, xml_document::processing_instruction);
  // The text of a processing instruction is everything between its marks, so what looks like an
  // attribute stays part of the text.
  EXPECT_EQ(Text(it), "xml version='1.0'");
  ASSERT_TRUE(d.next(it));
  EXPECT_EQ(it.index, 1);
  EXPECT_EQ(it.type, xml_document::element);
  EXPECT_EQ(Text(it), "application");
  EXPECT_EQ(it.text[it.length], '\0');
  EXPECT_EQ(it.attributes, nullptr);
  ASSERT_TRUE(d.child(it));
  EXPECT_EQ(Text(it), "a");
  ASSERT_TRUE(d.next(it));
  EXPECT_EQ(Text(it), "b");
  ASSERT_NE(it.attributes, nullptr);
  // Kept to show that a step with no target changes only the index, to -1, and leaves the other
  // fields describing the node it came from.
  const xml_document::iterator before = it;
  EXPECT_FALSE(d.next(it));
  EXPECT_EQ(it.index, -1);
  EXPECT_EQ(it.text, before.text) << "other fields stay";
  EXPECT_EQ(it.length, before.length);
  EXPECT_FALSE(d.next(it)) << "an iterator on no node stays where it is";
  EXPECT_EQ(it.index, -1);
  EXPECT_FALSE(d.child(it));
  EXPECT_FALSE(d.previous(it));
  // An index outside the node array is refused and left as it is, unlike a failed step from a real
  // node, which sets -1.
  it.index = 99;
  EXPECT_FALSE(d.last_child(it));
  EXPECT_EQ(it.index, 99);
}

TEST(ScreenXmlDocument, ReverseWalkFromATrailingComment) {
  xml_document d;
  ASSERT_TRUE(Load(d, "<r><a/><b/><c/></r><!-- tail -->"));
  xml_document::iterator it;
  // end gives the last node of the top level, here the comment, not the last node parsed inside
  // the root.
  ASSERT_TRUE(d.end(it));
  EXPECT_EQ(it.type, xml_document::comment);
  // The blanks around the comment's text are dropped on reading; the writer puts one on each side.
  EXPECT_EQ(Text(it), "tail");
  ASSERT_TRUE(d.previous(it));
  EXPECT_EQ(Text(it), "r");
  ASSERT_TRUE(d.last_child(it));
  EXPECT_EQ(Text(it), "c");
  ASSERT_TRUE(d.previous(it));
  EXPECT_EQ(Text(it), "b");
  ASSERT_TRUE(d.previous(it));
  EXPECT_EQ(Text(it), "a");
  EXPECT_FALSE(d.previous(it));
  EXPECT_EQ(it.index, -1);
}

TEST(ScreenXmlDocument, NodeLinks) {
  xml_document d;
  ASSERT_TRUE(Load(d, "<!DOCTYPE r><r>t<a><b/></a><!--c--></r>"));
  // 0 doctype, 1 r, 2 text, 3 a, 4 b, 5 comment
  ASSERT_EQ(d.node_count(), 6u);
  const auto* r = d.node(1);
  EXPECT_EQ(r->parent, -1);
  EXPECT_EQ(r->first_child, 2);
  // The last child is the comment at 5. Node 4 lies one level deeper and hangs from node 3.
  EXPECT_EQ(r->last_child, 5);
  EXPECT_EQ(r->previous, 0);
  EXPECT_EQ(d.node(0)->next, 1);
  EXPECT_EQ(d.node(2)->next, 3);
  EXPECT_EQ(d.node(3)->first_child, 4);
  EXPECT_EQ(d.node(3)->next, 5);
  EXPECT_EQ(d.node(5)->previous, 3);
  EXPECT_EQ(d.node(4)->parent, 3);
  EXPECT_EQ(d.node(4)->next, -1);
  EXPECT_EQ(d.node(5)->parent, 1);
  // An index equal to the count gives null.
  EXPECT_EQ(d.node(6), nullptr);
  EXPECT_STREQ(d.node_text(d.node(2)), "t");
}

TEST(ScreenXmlDocument, EndTagWithAnotherNameIsDocumentError3) {
  xml_document d;
  const std::string doc = "<r><a></b></r>";
  EXPECT_FALSE(d.parse_chunk(doc.data(), static_cast<unsigned>(doc.size())));
  EXPECT_EQ(d.document_error(), 3);
  EXPECT_EQ(d.error(), 3);
  EXPECT_EQ(d.node_count(), 2u) << "nodes made before the error stay";
  xml_document prefix;
  // The end tag "a" is a prefix of the open name "ab", so comparing only the length of the end tag
  // would wrongly accept it.
  const std::string longer = "<r><ab></a></r>";
  EXPECT_FALSE(prefix.parse_chunk(longer.data(), static_cast<unsigned>(longer.size())));
  EXPECT_EQ(prefix.document_error(), 3);
}

TEST(ScreenXmlDocument, NodeArrayGrowsByAHundred) {
  xml_document d;
  std::string doc = "<r>";
  for (int i = 0; i < 249; ++i) doc += "<e/>";
  doc += "</r>";
  unsigned grows = 0;
  unsigned last = 0;
  // Single bytes let the loop look at the capacity after each step, so no growth can hide inside a
  // larger chunk.
  for (char ch : doc) {
    ASSERT_TRUE(d.parse_chunk(&ch, 1));
    if (d.node_capacity() != last) {
      ++grows;
      last = d.node_capacity();
      EXPECT_EQ(last, grows * 100u);
    }
  }
  EXPECT_EQ(d.node_count(), 250u);
  // The root and 249 children make 250 nodes, reached with capacities 100, 200 and 300.
  EXPECT_EQ(grows, 3u);
  EXPECT_EQ(d.node_capacity(), 300u);
  // The names take 250 times 2 bytes with their NULs, so the first text step of 10240 is enough.
  EXPECT_EQ(d.text_capacity(), 10240u);
}

TEST(ScreenXmlDocument, TextStoreGrowsInWholeSteps) {
  xml_document d;
  std::string doc = "<r>";
  for (int i = 0; i < 6; ++i) doc += "<e>" + std::string(4000, 'a' + i) + "</e>";
  doc += "</r>";
  ASSERT_TRUE(Load(d, doc));
  // "r" takes 2 bytes, and each of the six elements 2 for its name and 4001 for its text, 24020 in
  // all. The three checks below then allow only 30720.
  EXPECT_EQ(d.text_used(), 2u + 6u * (2u + 4001u));
  EXPECT_EQ(d.text_capacity() % 10240u, 0u);
  EXPECT_GE(d.text_capacity(), d.text_used());
  EXPECT_LT(d.text_capacity() - d.text_used(), 10240u);
  xml_document::iterator it;
  ASSERT_TRUE(d.begin(it));
  ASSERT_TRUE(d.child(it));
  // From the first element to the second, whose text is the run of 'b'.
  ASSERT_TRUE(d.next(it));
  ASSERT_TRUE(d.child(it));
  EXPECT_EQ(Text(it), std::string(4000, 'b')) << "texts are found by offset after the store moved";
}

TEST(ScreenXmlDocument, AttributeCopies) {
  xml_document d;
  ASSERT_TRUE(Load(d, "<r><plain/><three a='1' b=\"two\" c=''/></r>"));
  xml_document::iterator it;
  ASSERT_TRUE(d.begin(it));
  // An element without attributes has a null list, not an empty one, so callers must test the
  // pointer before asking for a count.
  EXPECT_EQ(it.attributes, nullptr);
  ASSERT_TRUE(d.child(it));
  EXPECT_EQ(it.attributes, nullptr);
  ASSERT_TRUE(d.next(it));
  ASSERT_NE(it.attributes, nullptr);
  ASSERT_EQ(it.attributes->count(), 3u);
  const char* names[] = {"a", "b", "c"};
  const char* values[] = {"1", "two", ""};
  for (unsigned i = 0; i < 3; ++i) {
    const char* n = nullptr;
    const char* v = nullptr;
    ASSERT_TRUE(it.attributes->get(i, n, v));
    EXPECT_STREQ(n, names[i]);
    EXPECT_STREQ(v, values[i]);
  }
}

// One input with both expected forms. Pretty output puts CR LF and one tab per level before a
// node, with no break before the first node or after the last.
struct WriteCase {
  const char* name;
  const char* input;
  const char* plain;
  const char* pretty;
};

TEST(ScreenXmlDocument, WriterOutput) {
  const WriteCase cases[] = {
      {"root with one empty child", "<r><c/></r>", "<r><c/></r>", "<r>\r\n\t<c/>\r\n</r>"},
      {"start and end tag with nothing between", "<r></r>", "<r/>", "<r/>"},
      {"value holding a double quote", "<r a='x\"y' b=\"p'q\"/>", "<r a='x\"y' b=\"p'q\"/>",
       "<r a='x\"y' b=\"p'q\"/>"},
      {"every node kind",
       "<?xml version=\"1.0\"?><!DOCTYPE r><r>a &amp; b<![CDATA[<x>]]><!--n--><k z='1'><l/></k></r>",
       "<?xml version=\"1.0\"?><!DOCTYPE r><r>a &amp; b<x><!-- n --><k z=\"1\"><l/></k></r>",
       "<?xml version=\"1.0\"?>\r\n<!DOCTYPE r>\r\n<r>\r\n\ta &amp; b\r\n\t<x>\r\n\t<!-- n -->"
       "\r\n\t<k z=\"1\">\r\n\t\t<l/>\r\n\t</k>\r\n</r>"},
      {"deep nesting closes every level",
       "<a><b><c><d/></c></b><e/></a>", "<a><b><c><d/></c></b><e/></a>",
       "<a>\r\n\t<b>\r\n\t\t<c>\r\n\t\t\t<d/>\r\n\t\t</c>\r\n\t</b>\r\n\t<e/>\r\n</a>"},
  };
  for (const WriteCase& c : cases) {
    xml_document d;
    ASSERT_TRUE(Load(d, c.input)) << c.name;
    EXPECT_EQ(Write(d, false), c.plain) << c.name;
    EXPECT_EQ(Write(d, true), c.pretty) << c.name;
  }
}

TEST(ScreenXmlDocument, WrittenDocumentReadsBackTheSame) {
  const std::string doc =
      "<application><window type='window' x='0' y='0' width='800' height='430'>"
      "<ok type='button' text='OK' callback='save'/><g type='group'><l type='label'/></g>"
      "</window></application>";
  xml_document first;
  ASSERT_TRUE(Load(first, doc));
  for (bool pretty : {false, true}) {
    const std::string out = Write(first, pretty);
    xml_document again;
    ASSERT_TRUE(Load(again, out)) << out;
    // Compared with the first output and not with doc, whose single quotes the writer replaces by
    // double ones.
    EXPECT_EQ(Write(again, pretty), out);
    // Equal counts also show that the line breaks and tabs of the pretty form do not come back as
    // text nodes.
    EXPECT_EQ(again.node_count(), first.node_count());
  }
}

TEST(ScreenXmlDocument, SubtreeWriterStartsAtAnyNode) {
  xml_document d;
  ASSERT_TRUE(Load(d, "<r><a><b/></a><c/></r>"));
  Buffer b;
  // Node 1 is a, and the 1 at the end is its depth, which gives the single tab. Writing goes on
  // through later siblings but does not climb to the parent.
  ASSERT_TRUE(d.to_string(b, true, d.node(1), 1));  // a, then its sibling c
  EXPECT_EQ(std::string(b.data(), b.used()), "\r\n\t<a>\r\n\t\t<b/>\r\n\t</a>\r\n\t<c/>");
  Buffer n;
  ASSERT_TRUE(d.node_to_string(n, false, d.node(1), 0));
  // Only the node's own opening is written; it is "<a>" and not "<a/>" because a has a child.
  EXPECT_EQ(std::string(n.data(), n.used()), "<a>");
  Buffer none;
  EXPECT_FALSE(d.to_string(none, true, nullptr, 0));
}

TEST(ScreenXmlDocument, DeeplyNestedDocumentIsWrittenWithoutRecursion) {
  std::string doc;
  const int depth = 100000;
  for (int i = 0; i < depth; ++i) doc += "<a>";
  for (int i = 0; i < depth; ++i) doc += "</a>";
  xml_document d;
  ASSERT_TRUE(Load(d, doc));
  // The output is close to 700000 bytes, so eleven steps of 65536 hold it, where the usual 64
  // would need thousands.
  Buffer b(1 << 16);
  ASSERT_TRUE(d.to_string(b, false, false));
  std::string expected;
  for (int i = 0; i < depth - 1; ++i) expected += "<a>";
  // The innermost element is empty and closes itself, so only depth - 1 start and end tags
  // surround it.
  expected += "<a/>";
  for (int i = 0; i < depth - 1; ++i) expected += "</a>";
  EXPECT_EQ(std::string(b.data(), b.used()), expected);
}

TEST(ScreenXmlDocument, MissingMemoryStopsTheParseWithDocumentError2) {
  // Each growth in turn: the parser's list, the attribute copies, node array, text store.
  for (int nth = 1; nth <= 8; ++nth) {
    xml_document d;
    host::fault::Arm("screen-alloc", nth);
    const std::string doc = "<r a='1'><b c='2'/></r>";
    const bool ok = d.parse_chunk(doc.data(), static_cast<unsigned>(doc.size()));
    // Cleared before the checks because to_string below needs memory for its own buffer.
    host::fault::Clear();
    EXPECT_FALSE(ok) << nth;
    // A failure inside the document's own stores arrives as error 3 with document error 2. When
    // the parser's attribute list cannot grow, the parser reports 4 itself and the document
    // records nothing.
    if (d.error() == 3) {
      EXPECT_EQ(d.document_error(), 2) << nth;
    } else {
      EXPECT_EQ(d.error(), 4) << "the parser's own attribute list: " << nth;
      EXPECT_EQ(d.document_error(), 0);
    }
    Buffer b;
    EXPECT_TRUE(d.to_string(b, true, true)) << "what was made stays usable";
  }
}

TEST(ScreenXmlDocument, WriterReportsAFailingBuffer) {
  xml_document d;
  ASSERT_TRUE(Load(d, "<r><c/></r>"));
  Buffer b;
  // The buffer is still empty, so the first write has to allocate and the failure must come back
  // through to_string.
  host::fault::Arm("screen-alloc", 1);
  EXPECT_FALSE(d.to_string(b, true, true));
  host::fault::Clear();
}

TEST(ScreenXmlDocument, FreeReturnsToTheNewState) {
  xml_document d;
  ASSERT_TRUE(Load(d, "<r a='1'><b/></r>"));
  d.free();
  EXPECT_EQ(d.node_count(), 0u);
  EXPECT_EQ(d.node_capacity(), 0u);
  EXPECT_EQ(d.text_capacity(), 0u);
  xml_document::iterator it;
  EXPECT_FALSE(d.begin(it));
}

class ScreenXmlDocumentFile : public quvo_test::RootTest {};

TEST_F(ScreenXmlDocumentFile, LoadReadsALogicalPath) {
  // The path written here and the one given to load are the same logical path, so both have to be
  // resolved against the fixture's root.
  root_.Write("/home/quvo/etc/GUIxml/Main.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<application>\r\n"
              "  <main type=\"window\" x=\"0\" y=\"0\" width=\"800\" height=\"430\"/>\r\n"
              "</application>\r\n");
  xml_document d;
  ASSERT_TRUE(d.load("/home/quvo/etc/GUIxml/Main.xml"));
  xml_document::iterator it;
  // begin lands on the declaration, so the loop below steps on to the first element. Its assertion
  // ends the test if the nodes run out, which keeps the loop from running forever.
  ASSERT_TRUE(d.begin(it));
  while (it.type != xml_document::element) ASSERT_TRUE(d.next(it));
  EXPECT_EQ(Text(it), "application");
  ASSERT_TRUE(d.child(it));
  EXPECT_EQ(Text(it), "main");
  xml_document missing;
  EXPECT_FALSE(missing.load("/home/quvo/etc/GUIxml/Nope.xml"));
  // A file that cannot be opened is error 1, and document_error stays 0 because no content was
  // parsed.
  EXPECT_EQ(missing.error(), 1);
  EXPECT_EQ(missing.document_error(), 0);
}

}  // namespace
