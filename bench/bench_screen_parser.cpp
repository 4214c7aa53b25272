// Parse throughput of the screen-file parser and document tree over a generated
// screen file held in memory, beside a plain scan of the same bytes (counting
// '<') measured in the same run; the ratio says how far the parser stays from
// touching each byte once.
#include <chrono>
#include <cstdio>
#include <string>

#include "Buffer.h"
#include "xml_document.h"

namespace {

// Each row has its own tag names (group0, label0, btn0 and so on) and adds six '<' bytes: one
// comment, three opening tags and two closing ones.
std::string GenerateScreen(int elements) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<application>\r\n"
                  "  <main type=\"window\" x=\"0\" y=\"0\" width=\"800\" height=\"430\" "
                  "image=\"/home/quvo/pics/Common/bg.png\" colortype=\"GRAY\">\r\n";
  for (int i = 0; i < elements; ++i) {
    const std::string n = std::to_string(i);
    s += "    <!-- row " + n + " of the generated list -->\r\n";
    s += "    <group" + n + " type=\"group\" x=\"0\" y=\"" + std::to_string(i % 400) +
         "\" width=\"800\" height=\"40\">\r\n";
    s += "      <label" + n + " type=\"label\" x=\"10\" y=\"5\" width=\"200\" height=\"30\" "
         "text=\"RowLabel" + n + "\" labelsize=\"18\" position=\"1\"/>\r\n";
    // The button mixes in a single-quoted attribute and text with a run of spaces and a line
    // break, so the parser meets more than the plain double-quoted form.
    s += "      <btn" + n + " type=\"button\" x=\"600\" y=\"5\" width=\"180\" height=\"30\" "
         "text='OK' callback=\"save_cb\" box=\"_FL_RFLAT_BOX\" xmlconfig=\"System|Audio|KeySound\">"
         "Press   to\r\n save</btn" + n + ">\r\n";
    s += "    </group" + n + ">\r\n";
  }
  s += "  </main>\r\n</application>\r\n";
  return s;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main() {
  const std::string screen = GenerateScreen(20000);
  const double megabytes = screen.size() / 1e6;
  const int rounds = 20;

  // Baseline: one pass over the bytes.
  volatile unsigned long sink = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    unsigned long opens = 0;
    for (unsigned char c : screen) opens += c == '<';
    // The volatile store keeps the optimizer from dropping the counting loop, whose result no rate
    // uses.
    sink = sink + opens;
  }
  const double scan = Seconds(std::chrono::steady_clock::now() - t0);

  // The state machine alone, with the base class's empty callbacks.
  t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    xml_parser p;
    // end_of_chunk() runs only if the chunk was accepted. Either failure ends the bench with 1, so
    // no rate is printed for a half-parsed screen.
    if (!p.parse_chunk(screen.data(), static_cast<unsigned>(screen.size())) || !p.end_of_chunk()) {
      std::fprintf(stderr, "generated screen did not parse (error %d)\n", p.error());
      return 1;
    }
  }
  const double machine = Seconds(std::chrono::steady_clock::now() - t0);

  unsigned nodes = 0;
  t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    // A new document per round: building the tree and destroying it at the end of the round both
    // fall inside the timed span.
    xml_document d;
    // Fed in the file reader's 10,240-byte chunks.
    bool ok = true;
    for (size_t at = 0; ok && at < screen.size(); at += xml_parser::kFileChunk) {
      // The last chunk is the remainder: 25,000 bytes would go in as 10,240, 10,240 and 4,520.
      const size_t n = std::min<size_t>(xml_parser::kFileChunk, screen.size() - at);
      ok = d.parse_chunk(screen.data() + at, static_cast<unsigned>(n));
    }
    if (!ok || !d.end_of_chunk()) {
      std::fprintf(stderr, "generated screen did not parse (error %d)\n", d.error());
      return 1;
    }
    nodes = d.node_count();
  }
  const double parse = Seconds(std::chrono::steady_clock::now() - t0);

  Buffer out;
  xml_document d;
  // Parsed once before the clock starts, so the write figure covers no parsing.
  d.parse_chunk(screen.data(), static_cast<unsigned>(screen.size()));
  t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    // Emptied each round because write_rate takes out.used() after the loop as the size of one
    // written document and multiplies it by the rounds.
    out.free();
    d.to_string(out, true, true);
  }
  const double write = Seconds(std::chrono::steady_clock::now() - t0);

  const double scan_rate = megabytes * rounds / scan;
  const double parse_rate = megabytes * rounds / parse;
  // Based on the bytes written, not on megabytes, since the pretty output need not be as long as
  // the input.
  const double write_rate = (out.used() / 1e6) * rounds / write;
  std::printf("screen file: %.2f MB, %u nodes, %d rounds\n", megabytes, nodes, rounds);
  std::printf("baseline byte scan      : %9.1f MB/s\n", scan_rate);
  const double machine_rate = megabytes * rounds / machine;
  // A ratio of 0.250 means the parser took four times as long as the scan over the same bytes.
  std::printf("parser alone (no tree)  : %9.1f MB/s  (%.3f of the scan)\n", machine_rate,
              machine_rate / scan_rate);
  std::printf("parse into document tree: %9.1f MB/s  (%.3f of the scan)\n", parse_rate,
              parse_rate / scan_rate);
  std::printf("write back, pretty      : %9.1f MB/s  (%.3f of the scan)\n", write_rate,
              write_rate / scan_rate);
  return sink == 0 ? 1 : 0;
}
