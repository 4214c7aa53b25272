// The XML parser adapter, the settings editor and option lists on real files in
// a fresh root: path forms, pending writes, suspended saves, numeric texts,
// option clamping and crash-safe saving.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tinyxml.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <climits>
#include <filesystem>
#include <thread>
#include <vector>

#include "CTinyXmlParser.h"
#include "CXmlConfig.h"
#include "CXmlEditor.h"
#include "HostFault.h"
#include "HostFile.h"
#include "InChild.h"
#include "TempRoot.h"

using YOZ::CTinyXmlParser;
using YOZ::CXmlEditor;
using quvo_test::InChild;

namespace {
// The shared document is laid out as TinyXML prints a file: four blanks per level and a blank
// before the slash of an empty element. Several tests count on its details: A has three child
// elements, two of them with the same name, C carries exactly two attributes, Num begins with
// digits and goes on with letters, and Empty has neither text nor children.
const char* kDoc =
    "<?xml version=\"1.0\" ?>\n"
    "<Root>\n"
    "    <A>\n"
    "        <B>bee</B>\n"
    "        <Opt0>first</Opt0>\n"
    "        <Opt0>second</Opt0>\n"
    "    </A>\n"
    "    <C x=\"1\" y=\"2\">see</C>\n"
    "    <Num>12abc</Num>\n"
    "    <Empty />\n"
    "</Root>\n";

// Paths such as /home/quvo/data/t.xml are logical ones inside the test's own root. The parser, the
// editor and the host functions take them as they stand; code that opens files itself, such as
// TinyXML or plain stat, needs root_.Path to turn them into real ones.
class XmlStoreTest : public quvo_test::RootTest {
 protected:
  // Puts the document back to its starting bytes. TextsThatWouldNotReadBackAreRefused also calls
  // it by hand, once per case, so that a text saved by one case is not the starting point of the
  // next.
  void SetUp() override { root_.Write("/home/quvo/data/t.xml", kDoc); }
  std::string File() { return root_.Read("/home/quvo/data/t.xml"); }
};

// A path may start at the root's name or at a child of the root, so "A|B" and "Root|A|B" reach the
// same element. Names are case sensitive, and an empty step (leading, trailing or doubled
// separator, or an empty path) makes the whole path fail.
TEST_F(XmlStoreTest, PathForms) {
  CTinyXmlParser p('|');
  ASSERT_TRUE(p.LoadFromFile("/home/quvo/data/t.xml"));
  struct Case {
    const char* path;
    bool ok;
    const char* tag;
  } cases[] = {
      {"A|B", true, "B"},      {"Root|A|B", true, "B"},  {"Root", true, "Root"}, {"A", true, "A"},
      {"|A|B", false, nullptr}, {"A|B|", false, nullptr}, {"A||B", false, nullptr}, {"", false, nullptr},
      {"a|B", false, nullptr},  {"Root|", false, nullptr}, {"A|B|X", false, nullptr}, {"Empty|X", false, nullptr},
  };
  for (const Case& c : cases) {
    // Parking the cursor on C before each case makes both results visible: a path that is refused
    // must still report C, and none of the paths that succeed leads there.
    ASSERT_TRUE(p.MoveToPath("C"));
    EXPECT_EQ(p.MoveToPath(c.path), c.ok) << c.path;
    EXPECT_EQ(p.GetNodeTag(), c.ok ? c.tag : "C") << c.path;  // a failure leaves the cursor
  }
  ASSERT_TRUE(p.MoveToPath("A|B"));
  EXPECT_EQ(p.GetNodePath(), "Root|A|B");
  EXPECT_EQ(p.GetNodeText(), "bee");
}

// The elements are nested 21 deep below the root, so the 21-step path names one that does exist.
// Its refusal therefore comes from the limit of 20 steps and not from a missing element.
TEST_F(XmlStoreTest, OverlongPathsAreRefused) {
  std::string deep = "<R>";
  for (int i = 0; i < 21; ++i) deep += "<E>";
  for (int i = 0; i < 21; ++i) deep += "</E>";
  deep += "</R>";
  CTinyXmlParser p('/');
  ASSERT_TRUE(p.LoadFromString(deep));
  // The loop adds 19 steps to the first one, which gives exactly 20 steps, the longest path that
  // is still followed.
  std::string path20 = "E";
  for (int i = 1; i < 20; ++i) path20 += "/E";
  EXPECT_TRUE(p.MoveToPath(path20));
  EXPECT_FALSE(p.MoveToPath(path20 + "/E"));
  EXPECT_FALSE(p.MoveToPath(std::string(255, 'E')));
}

TEST_F(XmlStoreTest, ChildrenTextsAndAttributes) {
  CTinyXmlParser p('|');
  ASSERT_TRUE(p.LoadFromFile("/home/quvo/data/t.xml"));
  // Where siblings share a name, a path leads to the first of them. The second is reached only by
  // MoveToChild with a name and an index that counts from zero among the children of that name.
  ASSERT_TRUE(p.MoveToPath("A|Opt0"));
  EXPECT_EQ(p.GetNodeText(), "first");
  ASSERT_TRUE(p.MoveToPath("A"));
  ASSERT_TRUE(p.MoveToChild("Opt0", 1));
  EXPECT_EQ(p.GetNodeText(), "second");
  ASSERT_TRUE(p.MoveToPath("A"));
  // A has two Opt0 children, so index 2 is one past the end. The move fails and the cursor stays
  // on A, which the next checks rely on.
  EXPECT_FALSE(p.MoveToChild("Opt0", 2));
  EXPECT_EQ(p.GetNodeTag(), "A");
  EXPECT_EQ(p.GetChildCount(), 3u);
  // The text of an element is its first child if that is a text. A starts with the element B here,
  // so the result is empty, although B has a text of its own.
  EXPECT_EQ(p.GetNodeText(), "");
  p.SetNodeText("5");  // goes in front of the first child element
  EXPECT_EQ(p.GetNodeText(), "5");
  // GetChildCount counts elements, so the text just put in front of B does not raise it from 3.
  EXPECT_EQ(p.GetChildCount(), 3u);

  ASSERT_TRUE(p.MoveToRoot());
  // AddNode adds a sibling of the current element, which the root cannot have. AddChildNode works
  // on the root and moves the cursor to the new X, and that is why the following AddNode succeeds
  // and puts Y beside X rather than inside it.
  EXPECT_FALSE(p.AddNode("X"));
  EXPECT_TRUE(p.AddChildNode("X"));
  EXPECT_EQ(p.GetNodePath(), "Root|X");
  EXPECT_TRUE(p.AddNode("Y"));
  EXPECT_EQ(p.GetNodePath(), "Root|Y");

  ASSERT_TRUE(p.MoveToPath("C"));
  EXPECT_EQ(p.GetAttributeCount(), 2u);
  std::string n = "junk", v = "junk";
  // Attribute indexes count from zero in document order, so 1 is y. An index past the end returns
  // false and empties both strings; the junk they start with shows that a successful call
  // overwrites them too.
  EXPECT_TRUE(p.GetAttribute(1, n, v));
  EXPECT_EQ(n, "y");
  EXPECT_EQ(v, "2");
  EXPECT_FALSE(p.GetAttribute(3, n, v));
  EXPECT_EQ(n, "");
  EXPECT_EQ(v, "");
  p.DeleteAttribute("x");
  EXPECT_FALSE(p.HasAttribute("x"));
  EXPECT_EQ(p.GetAttribute("missing"), "");
}

// The Foot inside S comes first in the document, yet the direct child of the current element wins.
// Head has no direct match, so the search goes down through T and U and leaves the cursor there,
// which is why each search starts again from the root. A failed search empties the text and does
// not move.
TEST_F(XmlStoreTest, FindNodePrefersDirectChild) {
  CTinyXmlParser p('/');
  ASSERT_TRUE(p.LoadFromString("<R><S><Foot>deep</Foot></S><Foot>direct</Foot><T><U><Head>h</Head></U></T></R>"));
  std::string text;
  EXPECT_TRUE(p.FindNode("Foot", text));
  EXPECT_EQ(text, "direct");
  ASSERT_TRUE(p.MoveToRoot());
  EXPECT_TRUE(p.FindNode("Head", text));
  EXPECT_EQ(text, "h");
  EXPECT_EQ(p.GetNodePath(), "R/T/U/Head");
  ASSERT_TRUE(p.MoveToRoot());
  EXPECT_FALSE(p.FindNode("None", text));
  EXPECT_EQ(text, "");
  EXPECT_EQ(p.GetNodeTag(), "R");
}

TEST_F(XmlStoreTest, NextSiblingWalksElementsInOrder) {
  CTinyXmlParser p('/');
  ASSERT_TRUE(p.LoadFromString("<R><A>1</A><!-- c --><B>2</B>text<A>3</A></R>"));
  EXPECT_FALSE(p.MoveToNextSibling());  // the root has none
  EXPECT_EQ(p.GetNodeTag(), "R");
  // Starting at child 0, the walk passes over the comment and the loose text between the elements.
  // It collects "A1", "B2" and "A3"; the loop ends when the move fails, with the cursor still on
  // the third element.
  ASSERT_TRUE(p.MoveToChild(0));
  std::string seen;
  do {
    seen += p.GetNodeTag() + p.GetNodeText();
  } while (p.MoveToNextSibling());
  EXPECT_EQ(seen, "A1B2A3");
  EXPECT_EQ(p.GetNodeTag(), "A");  // the last stays current
  EXPECT_EQ(p.GetNodeText(), "3");
}

// After a failed load there is nothing to move in or to save, whether the input was empty, badly
// nested or a file that does not exist. The same parser object can be used again once a later load
// succeeds.
TEST_F(XmlStoreTest, LoadFailuresLeaveNoDocument) {
  CTinyXmlParser p('|');
  EXPECT_FALSE(p.LoadFromString(""));
  EXPECT_FALSE(p.MoveToRoot());
  EXPECT_FALSE(p.LoadFromString("<a><b></a>"));
  EXPECT_FALSE(p.LoadFromFile("/home/quvo/data/none.xml"));
  std::string s;
  EXPECT_FALSE(p.SaveToString(s));
  ASSERT_TRUE(p.LoadFromString("<a><b>1</b></a>"));
  EXPECT_TRUE(p.SaveToString(s));
  // The string form is indented with a tab per level. It is not the file form, which has four
  // blanks per level and is what SaveToFile and PrintFileImage produce.
  EXPECT_EQ(s, "<a>\n\t<b>1</b>\n</a>\n");
}

TEST_F(XmlStoreTest, SaveWritesTinyXmlsOwnPrintOut) {
  CTinyXmlParser p('|');
  ASSERT_TRUE(p.LoadFromFile("/home/quvo/data/t.xml"));
  ASSERT_TRUE(p.SaveToFile("/home/quvo/data/copy.xml"));
  // TinyXML loads and saves the same input by itself, which gives the reference bytes. It knows
  // nothing of the test's root, so it gets the real paths.
  TiXmlDocument doc(root_.Path("/home/quvo/data/t.xml"));
  ASSERT_TRUE(doc.LoadFile());
  ASSERT_TRUE(doc.SaveFile(root_.Path("/home/quvo/data/tiny.xml")));
  EXPECT_EQ(root_.Read("/home/quvo/data/copy.xml"), root_.Read("/home/quvo/data/tiny.xml"));

  // CreateEmptyFile writes the file at once, without a separate save, and leaves the cursor on the
  // new root element.
  p.CreateEmptyFile("/home/quvo/data/new.xml", "1.0", "UTF-8", "Top");
  EXPECT_EQ(p.GetNodeTag(), "Top");
  EXPECT_EQ(root_.Read("/home/quvo/data/new.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Top />\n");
}

// TinyXML's SaveFile(FILE*) of a document, the print-out the in-memory one
// must match byte for byte.
std::string StdioPrint(const TiXmlDocument& doc) {
  // The stream allocates buf and sets buf and len when it is flushed or closed, so both are read
  // only after fclose, and the buffer has to be freed here. Building the string from the length
  // keeps any NUL bytes in the print-out.
  char* buf = nullptr;
  size_t len = 0;
  FILE* mem = open_memstream(&buf, &len);
  EXPECT_NE(mem, nullptr);
  if (mem == nullptr) return std::string();
  EXPECT_TRUE(doc.SaveFile(mem));
  fclose(mem);
  std::string out(buf, len);
  free(buf);
  return out;
}

// The stream is opened for reading only, so the const_cast never leads to a write into the string.
// This takes TinyXML's own FILE loader without a file on disk, for bytes that may hold a byte
// order mark or NULs.
bool LoadBytes(TiXmlDocument& doc, const std::string& bytes) {
  FILE* fp = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  if (fp == nullptr) return false;
  bool ok = doc.LoadFile(fp, TIXML_DEFAULT_ENCODING);
  fclose(fp);
  return ok;
}

TEST_F(XmlStoreTest, InMemoryPrintOutIsTinyXmlsFilePrintOut) {
  std::vector<std::string> docs = {
      kDoc,
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n"
      "<!DOCTYPE R>\r\n<!-- lead \xE4\xB8\xAD -->\r\n<?style sheet?>\r\n"
      "<R a='say \"hi\"' b=\"it's\" c=\"&lt;&amp;&gt;&#x41;&#66;\" d=\"\">"
      "head<M>mid</M>tail<![CDATA[x<y & z]]>more<!-- in --><E/><F></F>"
      "<G><![CDATA[only]]></G><H>  spaced   text  </H><I>&quot;&apos;&#x7F;\xC3\xA9\x7F</I>"
      "<J><K><L>deep</L></K><!--c--></J><N>a<![CDATA[b]]></N><O><P/>text</O></R>\r\n<!-- after -->",
      "<a/>",
      "<?xml version=\"1.0\"?><r><x>1</x></r><!--two roots--><s/>",
  };
  // Documents of the instrument join the handmade ones, so the comparison also covers real sizes
  // and layouts.
  for (const auto& entry : {"SysSetup.xml", "Ch.xml", "ErrorData.xml", "MainLogin.xml", "SampleData.xml",
                            "SystemConfig.xml", "Database.xml", "En.xml", "DataStatistics.xml"}) {
    const std::string logical = std::string("/home/quvo/etc/") + entry;
    root_.Stage(logical);
    docs.push_back(root_.Read(logical));
  }
  for (size_t i = 0; i < docs.size(); ++i) {
    TiXmlDocument doc;
    ASSERT_TRUE(LoadBytes(doc, docs[i])) << i;
    // Whether the print-out starts with a byte order mark is passed in separately from the
    // document. It is taken from the first three bytes of the source, which is also what TinyXML
    // goes by when it loads them.
    const bool bom = docs[i].compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::string image;
    ASSERT_TRUE(CTinyXmlParser::PrintFileImage(doc, bom, image)) << i;
    EXPECT_EQ(image, StdioPrint(doc)) << i;

    // Texts and attributes the print-out encodes, written through TinyXML.
    const std::vector<std::string> texts = {"plain", "x & y", "&#x41;", "&#xZZ", "a&#x", "&#x1;b", "\"'<>",
                                            "a\x01\x1F\tb\n", "\xF0\x9F\x98\x80", "\x7F", ""};
    // The nodes added below belong to the document, which deletes them when it goes out of scope
    // at the end of the round. They pile up under the root, so each later comparison checks the
    // earlier additions once more.
    TiXmlElement* root = doc.RootElement();
    ASSERT_NE(root, nullptr);
    for (size_t t = 0; t < texts.size(); ++t) {
      // Linked, not inserted: an inserted copy would end its texts at a NUL.
      TiXmlElement* e = root->LinkEndChild(new TiXmlElement("T"))->ToElement();
      e->LinkEndChild(new TiXmlText(texts[t]));
      e->SetAttribute("v", texts[t]);
      // Each element gets two attributes with different texts; the index wraps around, so the last
      // of the eleven texts is paired with the first, "plain". That puts texts with quotes, which
      // decide the quoting of an attribute, next to others without.
      e->SetAttribute(std::string("n") + std::to_string(t), texts[(t + 1) % texts.size()]);
      TiXmlText* cdata = new TiXmlText(texts[t]);
      cdata->SetCDATA(true);
      root->LinkEndChild(new TiXmlElement("C"))->LinkEndChild(cdata);
      root->LinkEndChild(new TiXmlComment(texts[t].c_str()));
      // An element whose only child is a text is printed on one line. With a text on both sides of
      // an element TinyXML lays the children out differently, so the same texts are checked in
      // that layout as well.
      TiXmlElement* mixed = root->LinkEndChild(new TiXmlElement("M"))->ToElement();
      mixed->LinkEndChild(new TiXmlText(texts[t]));
      mixed->LinkEndChild(new TiXmlElement("X"));
      mixed->LinkEndChild(new TiXmlText(texts[t]));
    }
    ASSERT_TRUE(CTinyXmlParser::PrintFileImage(doc, bom, image)) << i;
    EXPECT_EQ(image, StdioPrint(doc)) << i;
    // A NUL: encoded in a text or an attribute; where printed raw, the file
    // print-out ends the piece there.
    TiXmlElement* nul = root->LinkEndChild(new TiXmlElement("N"))->ToElement();
    // The explicit length of 3 is needed: built from the literal alone, the string would end at
    // the NUL and hold just "a".
    nul->LinkEndChild(new TiXmlText(std::string("a\0b", 3)));
    nul->SetAttribute("v", std::string("a\0b", 3));
    ASSERT_TRUE(CTinyXmlParser::PrintFileImage(doc, bom, image)) << i;
    EXPECT_EQ(image, StdioPrint(doc)) << i;
    TiXmlText* cdata = new TiXmlText(std::string("a\0b", 3));
    cdata->SetCDATA(true);
    root->LinkEndChild(new TiXmlElement("C"))->LinkEndChild(cdata);
    ASSERT_TRUE(CTinyXmlParser::PrintFileImage(doc, bom, image)) << i;
    EXPECT_EQ(image, StdioPrint(doc)) << i;
    root->LinkEndChild(new TiXmlElement(std::string("na\0me", 5)));
    ASSERT_TRUE(CTinyXmlParser::PrintFileImage(doc, bom, image)) << i;
    EXPECT_EQ(image, StdioPrint(doc)) << i;
  }

  // The parser keeps a loaded file's byte order mark as TinyXML does.
  root_.Write("/home/quvo/data/bom.xml", docs[1]);
  CTinyXmlParser p('|');
  ASSERT_TRUE(p.LoadFromFile("/home/quvo/data/bom.xml"));
  ASSERT_TRUE(p.SaveToFile("/home/quvo/data/bom-copy.xml"));
  // TinyXML's own load, with the one-line text's blanks kept as the parser
  // keeps them.
  TiXmlDocument tiny(root_.Path("/home/quvo/data/bom.xml"));
  TiXmlBase::SetCondenseWhiteSpace(false);
  // The white space setting is global to TinyXML. The result is kept in a variable and checked
  // only after the setting is back on, because a failing ASSERT leaves the function at once and
  // would leave condensing off for the tests that follow.
  const bool loaded = tiny.LoadFile();
  TiXmlBase::SetCondenseWhiteSpace(true);
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(tiny.SaveFile(root_.Path("/home/quvo/data/bom-tiny.xml")));
  EXPECT_EQ(root_.Read("/home/quvo/data/bom-copy.xml"), root_.Read("/home/quvo/data/bom-tiny.xml"));
  EXPECT_EQ(root_.Read("/home/quvo/data/bom-copy.xml").compare(0, 3, "\xEF\xBB\xBF"), 0);
  // The byte order mark is remembered for documents loaded from a string too, so the image must
  // equal the print-out of the file-loaded one.
  ASSERT_TRUE(p.LoadFromString(docs[1]));
  std::string image;
  ASSERT_TRUE(p.PrintFileImage(image));
  EXPECT_EQ(image, StdioPrint(tiny));
  // Loading a document without a mark into the same parser must forget the mark of the one before;
  // otherwise it would be printed in front of a file that had none.
  ASSERT_TRUE(p.LoadFromString(kDoc));
  ASSERT_TRUE(p.PrintFileImage(image));
  EXPECT_NE(image.compare(0, 3, "\xEF\xBB\xBF"), 0);
}

TEST_F(XmlStoreTest, EditorCachesAndPendingWrites) {
  CXmlEditor e("/home/quvo/data/t.xml", '|');
  std::string s = "keep";
  EXPECT_TRUE(e.GetStringNodeValue("A|B", s));
  EXPECT_EQ(s, "bee");
  EXPECT_TRUE(e.GetStringNodeValue("Root|A|B", s));  // another key, same element
  EXPECT_EQ(s, "bee");
  s = "keep";
  EXPECT_FALSE(e.GetStringNodeValue("A|Z", s));
  EXPECT_EQ(s, "keep");

  // Setting what the cache already holds: nothing pending, nothing written.
  root_.Write("/home/quvo/data/t.xml", std::string(kDoc) + "<!-- marker -->\n");
  std::string before = File();
  EXPECT_TRUE(e.SetStringNodeValue("A|B", "bee"));
  EXPECT_TRUE(e.SaveFile());
  EXPECT_EQ(File(), before);

  // Set then Get before the save; the file changes only with SaveFile.
  EXPECT_TRUE(e.SetStringNodeValue("A|B", "wasp"));
  EXPECT_TRUE(e.GetStringNodeValue("A|B", s));
  EXPECT_EQ(s, "wasp");
  EXPECT_EQ(File(), before);

  // A path the file lacks: accepted, readable, dropped at save.
  EXPECT_TRUE(e.SetStringNodeValue("A|Missing", "lost"));
  EXPECT_TRUE(e.GetStringNodeValue("A|Missing", s));
  EXPECT_EQ(s, "lost");
  EXPECT_TRUE(e.SaveFile());
  EXPECT_NE(File().find("<B>wasp</B>"), std::string::npos);
  EXPECT_EQ(File().find("lost"), std::string::npos);
  EXPECT_EQ(File().find("Missing"), std::string::npos);
  // The value dropped at the save can still be read from this editor's cache, although neither its
  // document nor the file has such an element.
  EXPECT_TRUE(e.GetStringNodeValue("A|Missing", s));
  EXPECT_EQ(s, "lost");

  // Never read before: recorded as pending even with the same text.
  CXmlEditor f("/home/quvo/data/t.xml", '|');
  root_.Write("/home/quvo/data/t.xml", std::string(kDoc) + "<!-- marker -->\n");
  // No read has cached C in this editor, so there is nothing to compare "see" with and the write
  // counts as pending. As f has not written the file before, it also has no earlier output that
  // could make the save unnecessary.
  EXPECT_TRUE(f.SetStringNodeValue("C", "see"));
  EXPECT_TRUE(f.SaveFile());
  EXPECT_EQ(File().find("marker"), std::string::npos);  // rewritten from f's document
}

// A save that would write the very bytes the file holds since this editor's
// last write leaves the file alone; any change, by the editor or by another
// writer, is written as before.
TEST_F(XmlStoreTest, SaveThatChangesNothingLeavesTheFile) {
  // A save writes a temporary copy and renames it over the document. Both files exist at that
  // moment, so they have different inode numbers: an unchanged number means that no save took
  // place, which equal contents alone could not show. Zero stands for a failed stat and is ruled
  // out before it is used.
  auto inode = [] {
    struct stat st {};
    return host::Stat("/home/quvo/data/t.xml", &st) == 0 ? st.st_ino : 0;
  };
  CXmlEditor e("/home/quvo/data/t.xml", '|');
  ASSERT_TRUE(e.SetStringNodeValue("A|B", "one"));
  ASSERT_TRUE(e.SaveFile());
  const std::string saved = File();
  const ino_t written = inode();
  ASSERT_NE(written, 0u);

  struct Step {
    const char* path;
    const char* attribute;  // null: the element's text
    // The values are those the document already holds after the first save, as texts and as an
    // attribute. Applying them changes nothing, so the print-out equals the bytes last written.
    const char* value;
  } same[] = {{"C", nullptr, "see"}, {"Num", nullptr, "12abc"}, {"C", "x", "1"}, {"A|B", nullptr, "one"}};
  for (const Step& st : same) {
    // Never read through this editor: pending, yet the document stays as it is.
    if (st.attribute)
      ASSERT_TRUE(e.SetStringAttribute(st.path, st.attribute, st.value));
    else
      ASSERT_TRUE(e.SetStringNodeValue(st.path, st.value));
    EXPECT_TRUE(e.SaveFile()) << st.path;
    EXPECT_EQ(inode(), written) << st.path;
    EXPECT_EQ(File(), saved) << st.path;
  }

  // A changed value is written.
  ASSERT_TRUE(e.SetStringAttribute("C", "y", "3"));
  ASSERT_TRUE(e.SaveFile());
  EXPECT_NE(inode(), written);
  EXPECT_NE(File().find("y=\"3\""), std::string::npos);
  const std::string second = File();

  // Another writer changed the file (same length): the next save writes the
  // editor's document again even though the document itself did not change.
  std::string other = second;
  // The replacement has the same length as the text it replaces, so comparing file sizes would not
  // reveal the other writer; the contents have to be compared.
  other.replace(other.find("see"), 3, "sea");
  root_.Write("/home/quvo/data/t.xml", other);
  ASSERT_TRUE(e.SetStringNodeValue("Root|C", "see"));  // the same element, a new key
  EXPECT_TRUE(e.SaveFile());
  EXPECT_EQ(File(), second);

  // A failed write leaves nothing to skip: the next save writes.
  ASSERT_TRUE(e.SetStringNodeValue("C", "sky"));
  // The armed fault makes the save fail at its last step, the rename. It is cleared before the
  // next save, which has to reach the disk.
  host::fault::Arm("rename", 1);
  EXPECT_FALSE(e.SaveFile());
  host::fault::Clear();
  EXPECT_EQ(File(), second);
  ASSERT_TRUE(e.SetStringNodeValue("Num", "12abc"));  // cached: nothing pending
  // SaveFile writes only if something is pending, and setting the cached key "Num" to the same
  // text adds nothing. The longer path is a key the cache does not know, so it counts as pending
  // without altering the document. That save then has to carry the earlier "sky" to the file.
  ASSERT_TRUE(e.SetStringNodeValue("Root|Num", "12abc"));  // pending, the document unchanged
  EXPECT_TRUE(e.SaveFile());
  EXPECT_NE(File().find("<C x=\"1\" y=\"3\">sky</C>"), std::string::npos);
}

// A save the file did not take, by each way a durable save can fail: the
// document reads as the file holds it (texts, options, a write to a path the
// document lacks), nothing stays pending, and the same change saved again
// once the disk takes it is written. SaveFile alone keeps its reads.
TEST_F(XmlStoreTest, SaveOrRestoreGoesBackToTheFileWhenItFails) {
  for (const char* point : {"write", "fsync", "rename"}) {
    SCOPED_TRACE(point);
    // Each round starts from the original bytes, because the round before saved its own change,
    // and from a new editor with an empty cache.
    root_.Write("/home/quvo/data/t.xml", kDoc);
    CXmlEditor e("/home/quvo/data/t.xml", '|');
    const std::string before = File();
    std::string v;
    // Reading the text first puts "bee" into the cache, and the change replaces it with "one".
    // After the failure the read must give "bee" again, so the restore has to drop the cached
    // values as well as reload the document.
    ASSERT_TRUE(e.GetStringNodeValue("A|B", v));  // cached before the change
    e.LockedSave(true);
    ASSERT_TRUE(e.SetStringNodeValue("A|B", "one"));
    ASSERT_TRUE(e.SetStringAttribute("C", "x", "9"));
    ASSERT_TRUE(e.SetStringNodeValue("A|Nope", "lost"));
    e.LockedSave(false);
    // The generation changes when the editor's document is replaced, here by the restore and
    // elsewhere by LoadFromOtherFile. Code that keeps something derived from the document can
    // compare it to notice the change.
    const unsigned long generation = e.Generation();
    host::fault::Arm(point, 1);
    EXPECT_FALSE(e.SaveOrRestore());
    host::fault::Clear();
    EXPECT_EQ(File(), before);
    EXPECT_NE(e.Generation(), generation);
    ASSERT_TRUE(e.GetStringNodeValue("A|B", v));
    EXPECT_EQ(v, "bee");
    ASSERT_TRUE(e.GetStringAttribute("C", "x", v));
    EXPECT_EQ(v, "1");
    // The write to a path the document lacks was readable from the cache only. After the restore
    // it is gone, unlike after an ordinary SaveFile, where it remains readable.
    EXPECT_FALSE(e.GetStringNodeValue("A|Nope", v));
    // Nothing of the failed change is left to a later save.
    EXPECT_TRUE(e.SaveFile());
    EXPECT_EQ(File().find("<B>one</B>"), std::string::npos);
    EXPECT_EQ(File().find("x=\"9\""), std::string::npos);
    ASSERT_TRUE(e.SetStringNodeValue("A|B", "one"));
    EXPECT_TRUE(e.SaveOrRestore());
    EXPECT_NE(File().find("<B>one</B>"), std::string::npos);
    ASSERT_TRUE(e.GetStringNodeValue("A|B", v));
    EXPECT_EQ(v, "one");

    // SaveFile keeps what it was given, for the callers that hold state in
    // the document whatever the disk does.
    ASSERT_TRUE(e.SetStringNodeValue("A|B", "two"));
    host::fault::Arm(point, 1);
    EXPECT_FALSE(e.SaveFile());
    host::fault::Clear();
    ASSERT_TRUE(e.GetStringNodeValue("A|B", v));
    EXPECT_EQ(v, "two");
  }
}

// While saves are suspended SaveFile returns false and leaves the file alone, but the changes go
// on collecting. The first save after the suspension writes them together, the text and the
// attribute alike.
TEST_F(XmlStoreTest, LockedSaveHoldsTheFileBack) {
  CXmlEditor e("/home/quvo/data/t.xml", '|');
  std::string before = File();
  e.LockedSave(true);
  EXPECT_TRUE(e.SetStringNodeValue("A|B", "one"));
  EXPECT_TRUE(e.SetStringAttribute("C", "x", "9"));
  EXPECT_FALSE(e.SaveFile());
  EXPECT_EQ(File(), before);
  e.LockedSave(false);
  EXPECT_TRUE(e.SaveFile());
  EXPECT_NE(File().find("<B>one</B>"), std::string::npos);
  EXPECT_NE(File().find("x=\"9\""), std::string::npos);
}

TEST_F(XmlStoreTest, Attributes) {
  CXmlEditor e("/home/quvo/data/t.xml", '|');
  std::string v = "x";
  // A missing attribute on an element that exists is a success with an empty value; only a missing
  // element makes the read fail. The numerical read below follows the same rule and gives 0.
  EXPECT_TRUE(e.GetStringAttribute("C", "z", v));
  EXPECT_EQ(v, "");
  EXPECT_FALSE(e.GetStringAttribute("Nope", "z", v));
  // Setting an attribute the element does not have creates it. Elements are treated differently: a
  // write to a missing path is dropped at the save.
  EXPECT_TRUE(e.SetStringAttribute("C", "z", "new"));
  EXPECT_TRUE(e.SaveFile());
  EXPECT_NE(File().find("z=\"new\""), std::string::npos);
  int n = -1;
  EXPECT_TRUE(e.GetNumericalAttribute<int>("Empty", "none", n));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(e.GetChildCount("A"), 3u);
  EXPECT_EQ(e.GetChildCount("Nope"), 0u);
}

TEST_F(XmlStoreTest, NumericReads) {
  // Numbers are read as an int first, up to the first character that does not fit, and then
  // converted. "300" becomes 300 - 256 = 44 as an unsigned char, and "  -7" becomes 249. A value
  // outside the int range stops at its limit, for a long too: "99999999999" gives 2147483647,
  // whose low byte is 255. A text without digits reads as 0.
  struct Case {
    const char* text;
    int asInt;
    unsigned char asUChar;
    unsigned int asUInt;
    long asLong;
  } cases[] = {
      {"12abc", 12, 12, 12u, 12L},
      {"", 0, 0, 0u, 0L},
      {"  -7", -7, 249, 4294967289u, -7L},
      {"300", 300, 44, 300u, 300L},
      {"256", 256, 0, 256u, 256L},
      {"-1", -1, 255, 4294967295u, -1L},
      {"99999999999", INT_MAX, 255, 2147483647u, 2147483647L},
      {"-99999999999", INT_MIN, 0, 2147483648u, -2147483648L},
      {"abc", 0, 0, 0u, 0L},
  };
  for (const Case& c : cases) {
    root_.Write("/home/quvo/data/n.xml", std::string("<R><V>") + c.text + "</V></R>");
    CXmlEditor e("/home/quvo/data/n.xml", '|');
    // The variables start at 1, so an expected 0 shows that the read really stored a value. A
    // missing element is different: the call fails and the caller's 77 stays.
    int i = 1;
    unsigned char uc = 1;
    unsigned int ui = 1;
    long l = 1;
    EXPECT_TRUE(e.GetNumericalNodeValue<int>("V", i));
    EXPECT_TRUE(e.GetNumericalNodeValue<unsigned char>("V", uc));
    EXPECT_TRUE(e.GetNumericalNodeValue<unsigned int>("V", ui));
    EXPECT_TRUE(e.GetNumericalNodeValue<long>("V", l));
    EXPECT_EQ(i, c.asInt) << c.text;
    EXPECT_EQ(uc, c.asUChar) << c.text;
    EXPECT_EQ(ui, c.asUInt) << c.text;
    EXPECT_EQ(l, c.asLong) << c.text;
    int keep = 77;
    EXPECT_FALSE(e.GetNumericalNodeValue<int>("W", keep));
    EXPECT_EQ(keep, 77);
  }
  // A float read accepts a leading blank and an exponent and stops at the x, which leaves 2.5e-3,
  // or 0.0025.
  root_.Write("/home/quvo/data/n.xml", "<R><V> 2.5e-3x</V></R>");
  CXmlEditor e("/home/quvo/data/n.xml", '|');
  float f = 0;
  EXPECT_TRUE(e.GetNumericalNodeValue<float>("V", f));
  EXPECT_FLOAT_EQ(f, 0.0025f);
}

TEST_F(XmlStoreTest, NumericWrites) {
  CXmlEditor e("/home/quvo/data/t.xml", '|');
  // Floats are written with up to six significant digits, without trailing zeros. So 100000 stays
  // as it is, while 1000000 needs seven digits and turns into "1e+06".
  struct Case {
    float value;
    const char* text;
  } floats[] = {{1000000.0f, "1e+06"}, {0.1f, "0.1"}, {2.5e-05f, "2.5e-05"}, {100000.0f, "100000"}, {7.45f, "7.45"}};
  std::string s;
  for (const Case& c : floats) {
    EXPECT_TRUE(e.SetNumericalNodeValue<float>("A|B", c.value));
    EXPECT_TRUE(e.SaveFile());
    EXPECT_NE(File().find(std::string("<B>") + c.text + "</B>"), std::string::npos) << c.text;
  }
  // A char is written as its number and not as a character, so 'A' gives "65". The number is the
  // unsigned one: where char is signed, the value 200 is held as -56, yet the text must be "200".
  EXPECT_TRUE(e.SetNumericalNodeValue<char>("A|B", 'A'));
  EXPECT_TRUE(e.GetStringNodeValue("A|B", s));
  EXPECT_EQ(s, "65");
  EXPECT_TRUE(e.SetNumericalNodeValue<char>("A|B", static_cast<char>(200)));
  EXPECT_TRUE(e.GetStringNodeValue("A|B", s));
  EXPECT_EQ(s, "200");
  EXPECT_TRUE(e.SetNumericalNodeValue<long>("A|B", -123456789L));
  EXPECT_TRUE(e.GetStringNodeValue("A|B", s));
  EXPECT_EQ(s, "-123456789");
  EXPECT_TRUE(e.SetNumericalAttribute<int>("C", "x", -4));
  EXPECT_TRUE(e.SaveFile());
  EXPECT_NE(File().find("x=\"-4\""), std::string::npos);
}

// Without a document even a write is refused, whereas an editor with a loaded document accepts a
// write to an unknown path and drops it later. The caller's string stays untouched, and the save
// fails instead of creating or replacing the file.
TEST_F(XmlStoreTest, MissingOrBrokenFileMakesAnUnusableEditor) {
  root_.Write("/home/quvo/data/bad.xml", "<R><open></R>");
  for (const char* path : {"/home/quvo/data/none.xml", "/home/quvo/data/bad.xml"}) {
    CXmlEditor e(path, '|');
    std::string s = "keep";
    EXPECT_FALSE(e.GetStringNodeValue("A", s));
    EXPECT_FALSE(e.SetStringNodeValue("A", "x"));
    EXPECT_FALSE(e.SetStringAttribute("A", "b", "x"));
    EXPECT_EQ(e.GetChildCount("A"), 0u);
    EXPECT_FALSE(e.SaveFile());
    EXPECT_FALSE(e.ReplaceElement("/home/quvo/data/t.xml", "A"));
    EXPECT_EQ(s, "keep");
  }
}

TEST_F(XmlStoreTest, LoadFromOtherFileAndReplaceElement) {
  // The other file differs from the editor's own on purpose: A has a New element that is missing
  // there, C has another attribute, w, and Extra exists only here. This tells apart what
  // ReplaceElement copies and what LoadFromOtherFile takes over.
  root_.Write("/home/quvo/etc/t.xml",
              "<Root><A><B>factory</B><New>n</New></A><C x=\"5\" w=\"6\">c2</C><Extra>e</Extra></Root>");
  {
    CXmlEditor e("/home/quvo/data/t.xml", '|');
    // Three sources are refused: the editor's own file, an element the paths do not find, and a
    // file that does not exist. None of them may leave anything pending, which the save right
    // after confirms.
    EXPECT_FALSE(e.ReplaceElement("/home/quvo/data/t.xml", "A"));
    EXPECT_FALSE(e.ReplaceElement("/home/quvo/etc/t.xml", "Nope"));
    EXPECT_FALSE(e.ReplaceElement("/home/quvo/etc/none.xml", "A"));
    std::string before = File();
    EXPECT_TRUE(e.SaveFile());  // nothing pending: no write
    EXPECT_EQ(File(), before);

    // Replacing the root goes down through the elements below it. Texts and attributes are taken
    // over where the editor's document has the element, and an attribute it lacks, such as w, is
    // added.
    EXPECT_TRUE(e.ReplaceElement("/home/quvo/etc/t.xml", "Root"));
    std::string s;
    EXPECT_TRUE(e.GetStringNodeValue("Root|A|B", s));
    EXPECT_EQ(s, "factory");
    EXPECT_TRUE(e.SaveFile());
    std::string after = File();
    EXPECT_NE(after.find("<B>factory</B>"), std::string::npos);
    EXPECT_NE(after.find("x=\"5\""), std::string::npos);
    EXPECT_NE(after.find("w=\"6\""), std::string::npos);
    EXPECT_EQ(after.find("<New>"), std::string::npos);  // elements are never created
    EXPECT_EQ(after.find("Extra"), std::string::npos);
  }
  {
    CXmlEditor e("/home/quvo/data/t.xml", '|');
    std::string s;
    ASSERT_TRUE(e.GetStringNodeValue("A|B", s));
    EXPECT_EQ(e.GetChildCount("A"), 3u);
    const unsigned long generation = e.Generation();
    EXPECT_TRUE(e.LoadFromOtherFile("/home/quvo/etc/t.xml"));
    EXPECT_NE(e.Generation(), generation);
    // The count for A was read as 3 before the load. Its A in the new document has only B and New,
    // so a count kept from before would be wrong.
    EXPECT_EQ(e.GetChildCount("A"), 2u);  // counted afresh in the loaded document
    EXPECT_TRUE(e.GetStringNodeValue("Extra", s));
    EXPECT_EQ(s, "e");
    // The loaded document is saved to the path the editor was opened with and not to the file it
    // came from. Extra reaches the file this time because the whole document was exchanged, not
    // merged element by element.
    EXPECT_TRUE(e.SaveFile());
    EXPECT_NE(File().find("<Extra>e</Extra>"), std::string::npos);
    root_.Write("/home/quvo/data/t.xml", "<Other />");
    EXPECT_TRUE(e.SaveFile());  // the reload keeps every save writing
    EXPECT_NE(File().find("<Extra>e</Extra>"), std::string::npos);

    // A failed load does not fall back to the previous document. The editor is left without one,
    // so reads and saves fail from here on.
    EXPECT_FALSE(e.LoadFromOtherFile("/home/quvo/etc/none.xml"));
    EXPECT_FALSE(e.GetStringNodeValue("Extra", s));
    EXPECT_FALSE(e.SaveFile());
  }
}

TEST_F(XmlStoreTest, FailedWriteKeepsTheOldFile) {
  CXmlEditor e("/home/quvo/data/t.xml", '|');
  std::string before = File();
  // The failed save uses up the pending list but has already put "torn" into the document. Another
  // SaveFile by itself would find nothing to do, which is why the test sets C before it saves
  // again.
  ASSERT_TRUE(e.SetStringNodeValue("A|B", "torn"));
  host::fault::Arm("rename", 1);
  EXPECT_FALSE(e.SaveFile());
  host::fault::Clear();
  EXPECT_EQ(File(), before);
  // The change lives on in the document and reaches the file with the next
  // save that finds something pending.
  ASSERT_TRUE(e.SetStringNodeValue("C", "other"));
  EXPECT_TRUE(e.SaveFile());
  EXPECT_NE(File().find("<B>torn</B>"), std::string::npos);
}

TEST_F(XmlStoreTest, TextsThatWouldNotReadBackAreRefused) {
  // The accepted texts include those that only need escaping; the refused ones are broken UTF-8 or
  // characters XML does not allow. TinyXML steps over text by the length the lead byte announces,
  // so a cut character at the end of a text could swallow the start of the closing tag. F4 90 80
  // 80 would be U+110000, one past the last code point.
  struct Case {
    const char* what;
    std::string text;
    bool ok;
  } cases[] = {
      {"plain", "Quvo 1", true},
      {"two-byte", "\xC3\xA9", true},
      {"three-byte", "\xE4\xB8\xAD", true},
      {"four-byte", "\xF0\x9F\x98\x80", true},
      {"tab, line feed, carriage return", "a\tb\nc\rd", true},
      {"markup characters", "<a & \"b\">", true},
      {"lone lead byte before markup", "\xF0<", false},
      {"lone lead byte at the end", "ok\xF0", false},
      {"cut three-byte", "\xE4\xB8", false},
      {"stray continuation", "\x80", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"F5 lead", "\xF5\x80\x80\x80", false},
      {"U+FFFE", "\xEF\xBF\xBE", false},
      {"U+FFFF", "\xEF\xBF\xBF", false},
      {"control character", std::string("a\x01", 2), false},
      {"NUL", std::string("a\0b", 3), false},
      {"escape", "\x1B[0m", false},
  };
  for (const Case& c : cases) {
    SetUp();
    CXmlEditor e("/home/quvo/data/t.xml", '|');
    testing::internal::CaptureStderr();
    EXPECT_EQ(e.SetStringNodeValue("A|B", c.text), c.ok) << c.what;
    EXPECT_EQ(e.SetStringAttribute("C", "x", c.text), c.ok) << c.what;
    // The captured output is fetched before the first ASSERT, so that a failure cannot leave the
    // capture running into the next case.
    std::string out = testing::internal::GetCapturedStderr();
    std::string text, attr;
    ASSERT_TRUE(e.GetStringNodeValue("A|B", text));
    ASSERT_TRUE(e.GetStringAttribute("C", "x", attr));
    EXPECT_EQ(text, c.ok ? c.text : "bee") << c.what;
    EXPECT_EQ(attr, c.ok ? c.text : "1") << c.what;
    if (!c.ok) {
      // One line per refusal, naming the path, never the value.
      EXPECT_EQ(out,
                "xml: refused a text that is not well-formed for A|B in /home/quvo/data/t.xml\n"
                "xml: refused a text that is not well-formed for C:x in /home/quvo/data/t.xml\n")
          << c.what;
    }
    // A refused text leaves nothing pending, so the save succeeds in both kinds of case. The
    // second editor then reads from disk: an accepted text comes back unchanged, and a refused one
    // has left the old value in a document that still loads.
    ASSERT_TRUE(e.SaveFile()) << c.what;
    CXmlEditor again("/home/quvo/data/t.xml", '|');
    ASSERT_TRUE(again.IsLoaded()) << c.what;
    ASSERT_TRUE(again.GetStringNodeValue("A|B", text));
    EXPECT_EQ(text, c.ok ? c.text : "bee") << c.what;
  }
}

// A text comes back from the file byte for byte in the next process, blanks
// and all: TinyXML's parse alone made "Clinic  WLAN" "Clinic WLAN" and dropped
// a pass phrase's leading and trailing blanks.
TEST_F(XmlStoreTest, TextsKeepTheirBlanksInTheNextProcess) {
  // The phrase has two blanks in front and one behind. Its size is checked so that an edit of the
  // literal cannot quietly change the length under test.
  const std::string phrase63 = "  wpa pass phrase, sixty-three characters, blanks at both ends ";
  ASSERT_EQ(phrase63.size(), 63u);
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"leading blanks", "  lead"},
      {"trailing blanks", "trail  "},
      {"doubled blanks", "Clinic  WLAN"},
      {"blanks everywhere", "  two  blanks between  "},
      {"a tab", "tab\there"},
      {"tabs and blanks at the ends", "\t lead and trail \t"},
      {"a line feed", "one\n  two"},
      {"markup between blanks", " a  &  <b> "},
      {"blanks only", "   "},
      {"a tab only", "\t"},
      {"63-character pass phrase", phrase63},
      {"plain", "plain text"},
  };
  // Writer and reader run in separate child processes, so what the reader sees can come only from
  // the file and not from a cache or parser state in memory.
  InChild([&] {
    CXmlEditor e("/home/quvo/data/t.xml", '|');
    for (const Case& c : cases) {
      ASSERT_TRUE(e.SetStringNodeValue("A|B", c.text)) << c.what;
      ASSERT_TRUE(e.SetStringAttribute("C", "x", c.text)) << c.what;
      // With a bar appended, blanks that ended the text now stand inside it, so "trail  " is also
      // checked as "trail  |". The bar separates steps in paths only and has no meaning in a
      // value.
      ASSERT_TRUE(e.SetStringNodeValue("Num", c.text + "|")) << c.what;
      ASSERT_TRUE(e.SaveFile()) << c.what;
      // The next process reads the file afresh.
      InChild([&] {
        CXmlEditor again("/home/quvo/data/t.xml", '|');
        std::string text, attr, num;
        ASSERT_TRUE(again.GetStringNodeValue("A|B", text)) << c.what;
        ASSERT_TRUE(again.GetStringAttribute("C", "x", attr)) << c.what;
        ASSERT_TRUE(again.GetStringNodeValue("Num", num)) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(attr, c.text) << c.what;
        EXPECT_EQ(num, c.text + "|") << c.what;
        // Saved again with another change, the text is printed as before.
        auto printed = [this] {
          const std::string f = root_.Read("/home/quvo/data/t.xml");
          const size_t from = f.find("<B>");
          return from == std::string::npos ? std::string() : f.substr(from, f.find("</B>") - from);
        };
        const std::string before = printed();
        // The change to another element forces a real write, so B is printed anew from the
        // document as it was loaded.
        ASSERT_TRUE(again.SetStringNodeValue("Empty", "y"));
        ASSERT_TRUE(again.SaveFile());
        EXPECT_EQ(printed(), before) << c.what;
        CTinyXmlParser p('|');
        ASSERT_TRUE(p.LoadFromFile("/home/quvo/data/t.xml"));
        ASSERT_TRUE(p.MoveToPath("A|B"));
        EXPECT_EQ(p.GetNodeText(), c.text) << c.what;
      });
    }
  });
}

// What is not one element's text on one line loads as TinyXML gives it: the
// indentation between elements, texts beside elements or comments, and texts
// spread over lines.
TEST_F(XmlStoreTest, IndentationMixedAndMultiLineTextsLoadAsBefore) {
  // Only a text that is alone in its element and has no line break keeps its blanks. "  x  " stays
  // whole, while a text beside an element loses its outer blanks and one spread over lines is
  // condensed to "two words". The cases with a tag inside a comment and a ">" inside an attribute
  // check that neither is taken for real markup. Where the first child is a comment, the text
  // reads as empty.
  struct Case {
    const char* what;
    std::string doc;
    const char* path;
    std::string text;
  } cases[] = {
      {"indentation only", "<R>\n    <A>\n        <B>x</B>\n    </A>\n</R>", "A", ""},
      {"an empty line in an element", "<R><A>\n    </A></R>", "A", ""},
      {"beside a child element", "<R><A>  head  <B/>  tail  </A></R>", "A", "head"},
      {"over lines", "<R><A>\n    two   words\n</A></R>", "A", "two words"},
      {"over lines with CR-LF", "<R><A>one  \r\n  two</A></R>", "A", "one two"},
      {"a comment first", "<R><A><!-- c -->  x  </A></R>", "A", ""},
      {"one line", "<R><A>  x  </A></R>", "A", "  x  "},
      {"one line after a comment", "<R><!-- <A>no</A> --><A b='>'>  x  </A></R>", "A", "  x  "},
      {"references", "<R><A> &amp;  &#x41; </A></R>", "A", " &  A "},
      {"after a document type", "<!DOCTYPE R>\n<?pi x?>\n<R><A>  x  </A></R>", "A", "  x  "},
      {"a second root", "<R><A>a</A></R><S><A>  s  </A></S>", "A", "a"},
  };
  for (const Case& c : cases) {
    // Each document goes through both ways of loading, from a string and from a file, which must
    // give the same text.
    for (bool file : {false, true}) {
      CTinyXmlParser p('|');
      if (file) {
        root_.Write("/home/quvo/data/m.xml", c.doc);
        ASSERT_TRUE(p.LoadFromFile("/home/quvo/data/m.xml")) << c.what;
      } else {
        ASSERT_TRUE(p.LoadFromString(c.doc)) << c.what;
      }
      ASSERT_TRUE(p.MoveToPath(c.path)) << c.what;
      EXPECT_EQ(p.GetNodeText(), c.text) << c.what << (file ? " (file)" : " (text)");
    }
  }
}

// Every document and screen file the instrument ships loads as TinyXML's own
// load gives it, but for one element's text on one line, which keeps its
// blanks as TinyXML gives them with condensing off.
TEST_F(XmlStoreTest, ShippedDocumentsLoadAsBeforeButForOneLineTexts) {
  namespace fs = std::filesystem;
  const fs::path top = quvo_test::InstrumentDir();
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
    const std::string logical = "/" + fs::relative(entry.path(), top).string();
    root_.Stage(logical);
    const std::string bytes = root_.Read(logical);
    // The same bytes are parsed twice, with condensing on and off. The expected document is the
    // first one with some texts taken from the second.
    TiXmlDocument condensed, asWritten;
    ASSERT_TRUE(LoadBytes(condensed, bytes)) << logical;
    TiXmlBase::SetCondenseWhiteSpace(false);
    const bool ok = LoadBytes(asWritten, bytes);
    TiXmlBase::SetCondenseWhiteSpace(true);
    ASSERT_TRUE(ok) << logical;
    // The condensed load, with each one-line text alone in its element as written.
    TiXmlNode* a = &condensed;
    TiXmlNode* b = &asWritten;
    // Both trees are walked in step, depth first and without recursion. They have to match node by
    // node, since a text is taken from the node at the same place; the ASSERTs stop the walk as
    // soon as the shapes differ.
    while (a != nullptr && b != nullptr) {
      ASSERT_EQ(a->Type(), b->Type()) << logical;
      TiXmlText* ta = a->ToText();
      // A text counts as one-line if it is the only child of its element and has no line feed as
      // written. For <A>  x  </A> the condensed "x" is replaced with "  x  "; a text beside a
      // comment or an element stays condensed.
      if (ta != nullptr && a->Parent()->FirstChild() == a->Parent()->LastChild() &&
          b->ValueStr().find('\n') == std::string::npos && ta->ValueStr() != b->ValueStr()) {
        ta->SetValue(b->ValueStr());
      }
      if (a->FirstChild() != nullptr) {
        ASSERT_NE(b->FirstChild(), nullptr) << logical;
        a = a->FirstChild();
        b = b->FirstChild();
        continue;
      }
      // Climbs until a node has a next sibling. The document itself has neither sibling nor
      // parent, so after the last node both pointers become null and the outer loop ends.
      while (a != nullptr && a->NextSibling() == nullptr) {
        a = a->Parent();
        b = b->Parent();
      }
      if (a != nullptr) {
        ASSERT_NE(b->NextSibling(), nullptr) << logical;
        a = a->NextSibling();
        b = b->NextSibling();
      }
    }
    std::string expected, loaded;
    ASSERT_TRUE(CTinyXmlParser::PrintFileImage(condensed, bytes.compare(0, 3, "\xEF\xBB\xBF") == 0, expected));
    CTinyXmlParser p('/');
    ASSERT_TRUE(p.LoadFromFile(logical)) << logical;
    ASSERT_TRUE(p.PrintFileImage(loaded));
    if (loaded != expected) {
      // The first line that differs, not the whole document.
      size_t at = 0;
      while (at < loaded.size() && at < expected.size() && loaded[at] == expected[at]) ++at;
      // Finds the start of the line that holds the first difference: one past the line feed before
      // it, or 0 if it lies on the first line.
      const size_t from = loaded.rfind('\n', at) == std::string::npos ? 0 : loaded.rfind('\n', at) + 1;
      ADD_FAILURE() << logical << " loads otherwise at\n  " << loaded.substr(from, loaded.find('\n', at) - from)
                    << "\nnot\n  " << expected.substr(from, expected.find('\n', at) - from);
    }
    ++files;
  }
  // The lower bound keeps the test from passing on a wrong or nearly empty directory, where the
  // loop would compare little or nothing.
  EXPECT_GT(files, 100);
}

TEST_F(XmlStoreTest, SaveThatDoesNotReadBackKeepsTheOldFile) {
  // The parser itself takes any text; the save is the last guard.
  CTinyXmlParser p('|');
  ASSERT_TRUE(p.LoadFromFile("/home/quvo/data/t.xml"));
  ASSERT_TRUE(p.MoveToPath("A|B"));
  // The lead byte F0 announces four bytes, so TinyXML would read the "</B" after it as part of the
  // character and miss the closing tag. The editor would refuse this text, so it is set through
  // the parser directly.
  p.SetNodeText("ok\xF0");
  std::string before = File();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(p.SaveToFile("/home/quvo/data/t.xml"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "xml: /home/quvo/data/t.xml not saved: the new copy does not read back, the old file stays\n");
  EXPECT_EQ(File(), before);
  EXPECT_EQ(host::ListDir("/home/quvo/data"), std::vector<std::string>{"t.xml"}) << "the temporary is removed";
  // The failed save does not spoil the parser: the document is still loaded and the cursor still
  // on B, so a corrected text can be saved at once.
  p.SetNodeText("fine");
  EXPECT_TRUE(p.SaveToFile("/home/quvo/data/t.xml"));
  EXPECT_NE(File().find("<B>fine</B>"), std::string::npos);
}

// The save's quick check of its own output never passes bytes the parser
// would refuse: mutations of plain documents (markup, quotes, entities, cut
// and stray UTF-8, truncation) are either refused by it or load.
bool TinyLoads(const std::string& bytes) {
  if (bytes.empty()) return false;
  TiXmlDocument doc;
  return LoadBytes(doc, bytes) && doc.RootElement() != nullptr;
}

TEST_F(XmlStoreTest, QuickReadBackCheckPassesOnlyWhatLoads) {
  std::vector<std::string> bases = {
      kDoc,
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<!-- note \xE4\xB8\xAD -->\n<R a='1' b=\"&lt;&amp;&#x41;&#66;\">"
      "<S>\xC3\xA9 &quot;x&quot; &apos;</S><T/><U k=\"v\" /></R>\n<!-- after -->\n"};
  for (const char* name : {"SysSetup.xml", "Ch.xml", "ErrorData.xml", "MainLogin.xml"}) {
    CTinyXmlParser p('|');
    root_.Stage(std::string("/home/quvo/etc/") + name);
    ASSERT_TRUE(p.LoadFromFile(std::string("/home/quvo/etc/") + name)) << name;
    std::string image;
    ASSERT_TRUE(p.PrintFileImage(image));
    // The saver's own print-out takes the quick road.
    EXPECT_TRUE(CTinyXmlParser::IsPlainWellFormed(image)) << name;
    // Only print-outs under 3000 bytes are mutated, which bounds the work, as each base goes
    // through 4000 rounds. The larger ones are still checked unmutated above.
    if (image.size() < 3000) bases.push_back(image);
  }
  const char inserts[] = {'<', '>', '&', '"', '\'', '/', '=', ' ', '-', '!', '?', ';', '#', 'x', 'a', '\n',
                          '\x80', '\xF0', '\xC3', '\xE4', '\xBF', '\xED', '\x01', '\0'};
  // The fixed seed gives the same mutations in each run, so a failure can be repeated.
  unsigned seed = 2718281u;
  // The seed wraps at 32 bits, which is well defined for unsigned numbers. The low bits of such a
  // generator repeat quickly, the lowest two after four draws, so they are shifted out before the
  // result is used with a small modulus.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  int passed = 0;
  for (const std::string& base : bases) {
    EXPECT_TRUE(CTinyXmlParser::IsPlainWellFormed(base));
    for (int i = 0; i < 4000; ++i) {
      std::string m = base;
      // Makes one to three changes: overwrite, insert, erase up to eight bytes, or cut off the
      // rest. A cut at position 0 or an erase can empty the string, and the loop must stop then,
      // because the next position is taken modulo its size.
      for (unsigned k = 0, n = 1 + next() % 3; k < n && !m.empty(); ++k) {
        const size_t at = next() % m.size();
        switch (next() % 4) {
          case 0: m[at] = inserts[next() % sizeof inserts]; break;
          case 1: m.insert(m.begin() + static_cast<long>(at), inserts[next() % sizeof inserts]); break;
          case 2: m.erase(at, 1 + next() % 8); break;
          default: m.resize(at); break;
        }
      }
      // The promise runs one way only. The quick check may refuse a document that would load, so
      // refused mutations are skipped; those it passes must load.
      if (!CTinyXmlParser::IsPlainWellFormed(m)) continue;
      ++passed;
      ASSERT_TRUE(TinyLoads(m)) << "passed the quick check but does not load:\n" << m;
    }
  }
  // If no mutation passed the quick check, the loop would have tested nothing.
  EXPECT_GT(passed, 0);
}

// The quick check steps over long texts and names many bytes at a time: a
// byte it must stop at is found wherever it falls in such a stretch.
TEST_F(XmlStoreTest, QuickReadBackCheckFindsEveryByteInLongStretches) {
  const std::string name = "LongElementName_with-dots.and:colons0123456789";
  const std::string text = "a text long enough to span several steps of the scan, well past forty bytes";
  // The body is used both as attribute value and as element text, so one call tests a byte in both
  // places. The opening and closing names are separate, so they can be made to differ.
  auto doc = [](const std::string& open, const std::string& body, const std::string& close) {
    return "<?xml version=\"1.0\" ?>\n<Root>\n    <" + open + " attribute_name_that_is_long=\"" + body + "\">" + body +
           "</" + close + ">\n</Root>\n";
  };
  const std::string good = doc(name, text, name);
  ASSERT_TRUE(CTinyXmlParser::IsPlainWellFormed(good));
  ASSERT_TRUE(TinyLoads(good));
  // Moving the byte through each position makes it fall at each offset of a multi-byte step,
  // whatever the size of the step, and into the shorter rest at the end.
  for (size_t i = 0; i < text.size(); ++i) {
    // The NUL is built with a length, since a literal would give an empty string. The ampersand is
    // wrong at each position because the text has no semicolon that could complete a reference.
    for (const std::string& bad : {std::string("\x01"), std::string("\x1F"), std::string(1, '\0'), std::string("\x80"),
                                   std::string("\xC3"), std::string("&"), std::string("<")}) {
      std::string t = text;
      t.replace(i, 1, bad);
      EXPECT_FALSE(CTinyXmlParser::IsPlainWellFormed(doc(name, t, name))) << i << " " << int(bad[0]);
    }
    // These must not stop the scan. The two-byte character and the reference are longer than the
    // byte they replace, so they also shift the rest of the text. TinyXML's own load confirms that
    // accepting them is right.
    for (const std::string& fine : {std::string("\t"), std::string("\n"), std::string("\r"), std::string("\x7F"),
                                    std::string(">"), std::string("\xC3\xA9"), std::string("&amp;")}) {
      std::string t = text;
      t.replace(i, 1, fine);
      const std::string d = doc(name, t, name);
      EXPECT_TRUE(CTinyXmlParser::IsPlainWellFormed(d)) << i << " " << int(fine[0]);
      EXPECT_TRUE(TinyLoads(d)) << i;
    }
  }
  for (size_t i = 1; i < name.size(); ++i) {
    // Several of these sit directly beside the ranges a name may use: '/' before '0', '@' before
    // 'A', '[' after 'Z', '`' before 'a' and '{' after 'z'. A range check that is off by one would
    // let them through.
    for (char bad : {'!', '\x01', '\x80', '@', '[', '`', '{', '/', '\0'}) {
      std::string n = name;
      n[i] = bad;
      // With the same bad name in both tags the names match, so only the check of the characters
      // can refuse it. The next line puts it in the closing tag alone.
      EXPECT_FALSE(CTinyXmlParser::IsPlainWellFormed(doc(n, text, n))) << i << " " << int(bad);
      EXPECT_FALSE(CTinyXmlParser::IsPlainWellFormed(doc(name, text, n))) << i << " " << int(bad);
    }
    std::string other = name;
    // Picks a letter that differs from the one in place, so the name stays valid and only the
    // comparison of the two tags can fail. The lines after it do the same with names where one is
    // the beginning of the other.
    other[i] = other[i] == 'x' ? 'y' : 'x';
    EXPECT_FALSE(CTinyXmlParser::IsPlainWellFormed(doc(name, text, other))) << i;
    EXPECT_FALSE(CTinyXmlParser::IsPlainWellFormed(doc(name, text, name.substr(0, i)))) << i;
    EXPECT_FALSE(CTinyXmlParser::IsPlainWellFormed(doc(name.substr(0, i), text, name))) << i;
  }
  EXPECT_FALSE(CTinyXmlParser::IsPlainWellFormed(doc(name, text, name + "x")));
  // A blank between the name and the ">" of a closing tag is allowed, in contrast to the extra
  // letter just before.
  EXPECT_TRUE(CTinyXmlParser::IsPlainWellFormed(doc(name, text, name + " ")));
}

TEST_F(XmlStoreTest, LoadingRemovesCopiesLeftByKilledSaves) {
  // Leftovers of interrupted saves exist with and without a number after .tmp. Opening the
  // document removes them and touches nothing else in the directory, and a normal save leaves no
  // new one behind.
  for (const char* n : {"t.xml.tmp", "t.xml.tmp.118", "t.xml.tmp.9001"}) root_.Write(std::string("/home/quvo/data/") + n, kDoc);
  CXmlEditor e("/home/quvo/data/t.xml", '|');
  EXPECT_TRUE(e.IsLoaded());
  EXPECT_EQ(host::ListDir("/home/quvo/data"), std::vector<std::string>{"t.xml"});
  ASSERT_TRUE(e.SetStringNodeValue("A|B", "x"));
  ASSERT_TRUE(e.SaveFile());
  EXPECT_EQ(host::ListDir("/home/quvo/data"), std::vector<std::string>{"t.xml"});
}

TEST_F(XmlStoreTest, SecretDocumentsAreOwnerOnly) {
  CXmlEditor e("/home/quvo/data/t.xml", '|');
  // The mode is set before the save because the save puts a new file in place of the old one,
  // which has to carry the mode itself. The mask below removes the file type bits from st_mode
  // before the comparison.
  e.SetFileMode(0600);
  ASSERT_TRUE(e.SetStringNodeValue("A|B", "pw"));
  ASSERT_TRUE(e.SaveFile());
  struct stat st;
  ASSERT_EQ(stat(root_.Path("/home/quvo/data/t.xml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(XmlStoreTest, ConcurrentReaderAlwaysParses) {
  CXmlEditor e("/home/quvo/data/t.xml", '|');
  std::atomic<int> saves{0};
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  std::thread reader([&] {
    int seen = -1;
    // The reader goes on until the writer is done and the last save it looked at is the final one,
    // so the finished file is parsed at least once. The count is taken before the load, so a save
    // that comes in between leads to another round and is not missed.
    while (!done.load() || seen != saves.load()) {
      int now = saves.load();
      if (now == seen) {
        std::this_thread::yield();
        continue;
      }
      seen = now;
      CTinyXmlParser p('|');
      // Failures are counted and checked after the join, since an ASSERT in the thread would end
      // only the reader's function.
      if (!p.LoadFromFile("/home/quvo/data/t.xml") || !p.MoveToPath("A|B")) ++failures;
    }
  });
  for (int i = 0; i < 1000; ++i) {
    e.SetNumericalNodeValue<int>("A|B", i);
    // The length runs from 0 to 960 characters and falls back to 0 after 97 rounds, so the file
    // grows and shrinks. A reader that saw a file written in place would meet cut documents or
    // remains of a longer one.
    e.SetStringNodeValue("C", std::string(static_cast<size_t>(i % 97) * 10, 'x'));
    ASSERT_TRUE(e.SaveFile());
    saves.store(i + 1);
  }
  // Set after the last store to saves, so a reader that sees it also sees the final count and can
  // end its loop.
  done.store(true);
  reader.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_NE(File().find("<B>999</B>"), std::string::npos);
}

TEST_F(XmlStoreTest, OptionLists) {
  root_.Write("/home/quvo/data/o.xml",
              "<Cfg><U CurrentOption=\"7\"><Opt0>a</Opt0><Opt1>b</Opt1><Opt2>c</Opt2></U>"
              "<Neg CurrentOption=\"-3\"><Opt0>a</Opt0><Opt1>b</Opt1></Neg>"
              "<NoAttr><Opt0>a</Opt0></NoAttr>"
              "<None CurrentOption=\"1\" />"
              "<Mixed CurrentOption=\"2\"><Opt0>a</Opt0><Opt1>b</Opt1><Comment>c</Comment></Mixed></Cfg>");
  CXmlConfig c("/home/quvo/data/o.xml");
  // The stored index is clamped to the options present: 7 of three becomes 2, -3 becomes 0, and a
  // missing attribute counts as 0. Without options the index is -1, though the call still
  // succeeds. In Mixed the Comment element is counted as well, so index 2 is in range, but there
  // is no Opt2 to give a text.
  struct Case {
    const char* path;
    int count;
    int index;
    bool hasText;
    const char* text;
  } cases[] = {
      {"U", 3, 2, true, "c"},         {"Neg", 2, 0, true, "a"},    {"NoAttr", 1, 0, true, "a"},
      {"None", 0, -1, false, ""},     {"Mixed", 3, 2, false, ""},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(c.GetCurOptCount(k.path), k.count) << k.path;
    int index = 99;
    EXPECT_TRUE(c.GetCurOptIndex(k.path, index));
    EXPECT_EQ(index, k.index) << k.path;
    std::string t;
    EXPECT_EQ(c.GetCurOptStrValue(k.path, t), k.hasText) << k.path;
    if (k.hasText) {
      EXPECT_EQ(t, k.text);
    }
  }
  int keep = 5;
  EXPECT_FALSE(c.GetCurOptIndex("Nope", keep));
  EXPECT_EQ(keep, 5);
  // The list is emptied even if the element is missing, so the junk must be gone after the failed
  // call.
  std::vector<std::string> list{"junk"};
  EXPECT_FALSE(c.GetOptionList("Nope", list));
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(c.GetOptionList("U", list));
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "c"}));
  // The collection stops at the child that is not the expected option. The call returns false, but
  // the texts gathered up to there stay in the list.
  EXPECT_FALSE(c.GetOptionList("Mixed", list));
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));

  // The file keeps 7 until an index is written.
  EXPECT_NE(root_.Read("/home/quvo/data/o.xml").find("CurrentOption=\"7\""), std::string::npos);
  std::string raw;
  // Writing clamps as reading does: 5 is stored as 2 in a list of three, and -1 as 0. The raw
  // attribute is read to see the stored value itself, because GetCurOptIndex would clamp it again.
  EXPECT_TRUE(c.SetCurOptIndex("U", 5));
  EXPECT_TRUE(c.GetStringAttribute("U", "CurrentOption", raw));
  EXPECT_EQ(raw, "2");
  EXPECT_TRUE(c.SetCurOptIndex("Neg", -1));
  EXPECT_TRUE(c.GetStringAttribute("Neg", "CurrentOption", raw));
  EXPECT_EQ(raw, "0");
  EXPECT_TRUE(c.SetCurOptIndex("Nope", 3));  // accepted, dropped at save
  EXPECT_TRUE(c.SaveFile());
  std::string file = root_.Read("/home/quvo/data/o.xml");
  EXPECT_NE(file.find("<U CurrentOption=\"2\">"), std::string::npos);
  EXPECT_NE(file.find("<Neg CurrentOption=\"0\">"), std::string::npos);
  EXPECT_EQ(file.find("Nope"), std::string::npos);
}

}  // namespace
