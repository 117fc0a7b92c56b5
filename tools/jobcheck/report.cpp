/*
 * Turns an Inspection and a list of preview strings into either a plain-text report or a JSON
 * document, each written field by field into a std::ostringstream. The JSON is assembled by hand
 * from small helpers: json_string escapes a string, num prints an empty optional as null, and
 * text_json pairs a text's selector with its UTF-8 form from text_as_utf8. text_report prints only
 * the optional values that are present, while json_report writes every key and puts null where a
 * value is absent. Neither function changes the Inspection.
 */
#include "tools/jobcheck/report.h"

#include "common/utf8.h"

#include <cstdio>
#include <sstream>

namespace jobinspect {
namespace {

std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else out += char(c);
  }
  return out + "\"";
}

// Two lowercase hex digits per byte with no separator, so n bytes give 2n characters. buf holds
// two digits and the terminator.
std::string hex_bytes(const uint8_t* p, size_t n) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", p[i]);
    s += buf;
  }
  return s;
}

// An empty optional prints as the JSON literal null; a present value prints through
// std::to_string, so 7 gives 7.
template <class T>
std::string num(const std::optional<T>& v) {
  return v ? std::to_string(*v) : "null";
}

std::string text_json(const SelectorText& t) {
  return "{\"selector\": " + std::to_string(t.selector) + ", \"text\": " + json_string(text_as_utf8(t)) + "}";
}

// The return after the switch is reached only for a value outside the three enumerators, and then
// gives an empty name.
const char* kind_name(PageKind k) {
  switch (k) {
    case PageKind::colour: return "colour";
    case PageKind::grey: return "grey";
    case PageKind::bitonal: return "bitonal";
  }
  return "";
}

std::string date_text(const DateTime& d) {
  // Index 0 is the placeholder for any weekday above 7, so the array lookup stays in bounds.
  // Weekdays 1 to 7 map to Mon to Sun.
  static const char* days[] = {"?", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%03u UTC %s", d.year, d.month, d.day, d.hour, d.minute,
                d.millis / 1000, d.millis % 1000, days[d.weekday <= 7 ? d.weekday : 0]);
  return buf;
}

}  // namespace

// Selector 1000 is read as UTF-16 big-endian, two bytes per unit; a trailing odd byte is dropped
// because the loop needs i + 1 in range. Any other selector maps each byte to the code point of
// the same value.
std::string text_as_utf8(const SelectorText& t) {
  std::string out;
  if (t.selector == 1000) {
    for (size_t i = 0; i + 1 < t.bytes.size(); i += 2) {
      uint32_t c = (uint32_t(t.bytes[i]) << 8) | t.bytes[i + 1];
      // A high surrogate joins with the next unit only when that unit is a low surrogate. For
      // example, D8 3D DE 00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and i moves past both
      // units.
      if (c >= 0xD800 && c < 0xDC00 && i + 3 < t.bytes.size()) {
        const uint32_t lo = (uint32_t(t.bytes[i + 2]) << 8) | t.bytes[i + 3];
        if (lo >= 0xDC00 && lo < 0xE000) {
          c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
          i += 2;
        }
      }
      // A surrogate left unpaired, high or low, is written as U+FFFD rather than encoded on its
      // own.
      if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
      orlw::utf8::append(out, c);
    }
  } else {
    for (uint8_t b : t.bytes) orlw::utf8::append(out, b);
  }
  return out;
}

std::string json_report(const Inspection& in, const std::vector<std::string>& previews) {
  const JobFile& j = in.job;
  const HeaderInfo& h = j.header;
  std::ostringstream o;
  // in.ok() decides the top-level flag; the findings array below lists the details behind it.
  o << "{\n  \"ok\": " << (in.ok() ? "true" : "false") << ",\n";
  o << "  \"file_size\": " << j.file_size << ",\n";
  o << "  \"copies\": " << j.copies << ",\n";
  o << "  \"copy_size\": " << j.copy_size << ",\n";
  o << "  \"findings\": [";
  // Each finding after the first is preceded by a comma. The array is closed inline as [] when
  // there are none and on its own line otherwise.
  for (size_t i = 0; i < in.findings.size(); ++i) {
    const Finding& f = in.findings[i];
    o << (i ? ",\n    " : "\n    ") << "{\"offset\": " << f.file_offset
      << ", \"stream_offset\": " << num(f.stream_offset) << ", \"message\": " << json_string(f.message) << "}";
  }
  o << (in.findings.empty() ? "],\n" : "\n  ],\n");

  o << "  \"header\": {\n";
  o << "    \"packets\": " << h.packets << ", \"bytes\": " << h.bytes << ",\n";
  o << "    \"job_00f0\": " << num(h.job_00f0) << ",\n";
  o << "    \"job_0130\": ";
  if (h.job_0130) {
    o << "{\"kind\": " << h.job_0130->kind << ", \"triples\": [";
    for (size_t i = 0; i < h.job_0130->triples.size(); ++i) {
      const auto& t = h.job_0130->triples[i];
      o << (i ? ", " : "") << "{\"a\": " << t.a << ", \"b\": " << t.b << ", \"c\": " << t.c << "}";
    }
    o << "]}";
  } else {
    o << "null";
  }
  o << ",\n    \"job_0004_text\": " << text_json(h.job_0004_text) << ",\n";
  o << "    \"job_000d\": " << num(h.job_000d) << ",\n";
  o << "    \"ident_block\": ";
  // Prints exactly 64 bytes starting at the block's data(), whatever its container holds.
  if (h.ident_block) o << '"' << hex_bytes(h.ident_block->data(), 64) << '"';
  else o << "null";
  o << ",\n";
  // The owner name is optional, unlike the two other text fields, which text_json always prints.
  o << "    \"owner_name\": " << (h.owner_name ? text_json(*h.owner_name) : "null") << ",\n";
  o << "    \"date\": ";
  if (h.date) {
    const DateTime& d = *h.date;
    o << "{\"year\": " << d.year << ", \"month\": " << d.month << ", \"day\": " << d.day
      << ", \"weekday\": " << d.weekday << ", \"hour\": " << d.hour << ", \"minute\": " << d.minute
      << ", \"milliseconds\": " << d.millis << "}";
  } else {
    o << "null";
  }
  o << ",\n    \"attr_2007\": " << num(h.attr_2007) << ",\n";
  o << "    \"subattr_4011\": " << num(h.subattr_4011) << ",\n";
  o << "    \"attr_2140_text\": " << text_json(h.attr_2140_text) << ",\n";
  o << "    \"attr_2042\": " << num(h.attr_2042) << ", \"attr_2217\": " << num(h.attr_2217)
    << ", \"attr_2158\": " << num(h.attr_2158) << ", \"attr_2029\": " << num(h.attr_2029)
    << ", \"attr_2214\": " << h.attr_2214 << ",\n";
  o << "    \"attr_2343\": " << num(h.attr_2343) << ", \"attr_2355\": " << num(h.attr_2355) << ",\n";
  o << "    \"items\": {";
  for (size_t i = 0; i < h.items.size(); ++i)
    o << (i ? ", " : "") << "\"" << h.items[i].first << "\": " << h.items[i].second;
  o << "},\n";
  o << "    \"subattr_400b\": " << num(h.subattr_400b) << ", \"subattr_4014\": " << num(h.subattr_4014)
    << ", \"attr_2015\": " << num(h.attr_2015) << ", \"attr_2303\": " << num(h.attr_2303) << "\n  },\n";

  // The data byte count is the size of the reassembled stream, not a sum over the packets.
  o << "  \"data\": {\"packets\": " << j.data_packets << ", \"bytes\": " << j.stream.size() << "},\n";
  o << "  \"trailer\": {\"packets\": " << j.trailer.packets << ", \"bytes\": " << j.trailer.bytes
    << ", \"attr_275\": " << num(j.trailer.attr_275) << ", \"attr_2006\": " << num(j.trailer.attr_2006) << "},\n";

  o << "  \"stream\": ";
  // in.stream is empty when no stream was parsed, and the whole stream object is then null.
  if (in.stream) {
    const ZemoStream& z = *in.stream;
    const PjlSettings& p = z.pjl;
    o << "{\n    \"complete\": " << (z.complete ? "true" : "false") << ",\n";
    o << "    \"pjl\": {\"hresolution\": " << p.hresolution << ", \"vresolution\": " << p.vresolution
      << ", \"paper\": " << json_string(p.paper) << ", \"paper_length\": " << num(p.paper_length)
      << ", \"paper_width\": " << num(p.paper_width)
      << ", \"orientation\": " << (p.orientation.empty() ? "null" : json_string(p.orientation))
      << ",\n              \"top_margin\": " << p.top_margin << ", \"bottom_margin\": " << p.bottom_margin
      << ", \"left_margin\": " << p.left_margin << ", \"right_margin\": " << p.right_margin << "},\n";
    o << "    \"tables\": [";
    for (size_t i = 0; i < z.tables.size(); ++i)
      o << (i ? ", " : "") << "{\"offset\": " << z.tables[i].offset << ", \"size\": " << z.tables[i].size << "}";
    o << "],\n";
    o << "    \"page\": {\"kind\": \"" << kind_name(z.kind) << "\", \"planes\": " << z.planes
      << ", \"resolution_x\": " << z.resolution_x << ", \"resolution_y\": " << z.resolution_y
      << ", \"row_bytes\": " << z.row_bytes << ", \"height\": " << z.height << ", \"printed_rows\": " << z.rows.size()
      << ", \"skipped_rows\": " << z.skipped_rows << ", \"skips\": " << z.skips << "}\n  },\n";
  } else {
    o << "null,\n";
  }
  o << "  \"previews\": [";
  // Each preview becomes one JSON string, escaped like every other text.
  for (size_t i = 0; i < previews.size(); ++i) o << (i ? ", " : "") << json_string(previews[i]);
  o << "]\n}\n";
  return o.str();
}

std::string text_report(const Inspection& in, const std::vector<std::string>& previews) {
  const JobFile& j = in.job;
  const HeaderInfo& h = j.header;
  std::ostringstream o;
  // Findings come first, one per line, and show the stream offset only when the finding has one.
  for (const Finding& f : in.findings) {
    o << "offset " << f.file_offset;
    if (f.stream_offset) o << " (stream offset " << *f.stream_offset << ")";
    o << ": " << f.message << "\n";
  }
  o << (in.ok() ? "job OK" : "job has deviations") << ": " << j.file_size << " bytes, " << j.copies << " cop"
    << (j.copies == 1 ? "y" : "ies") << " of " << j.copy_size << " bytes\n";
  o << "header: " << h.packets << " packets, " << h.bytes << " bytes\n";
  o << "  job text (0x0004): \"" << text_as_utf8(h.job_0004_text) << "\" selector " << h.job_0004_text.selector << "\n";
  if (h.owner_name) o << "  owner name (6): \"" << text_as_utf8(*h.owner_name) << "\"\n";
  o << "  device text (2140): \"" << text_as_utf8(h.attr_2140_text) << "\"\n";
  if (h.date) o << "  date (9): " << date_text(*h.date) << "\n";
  if (h.job_00f0) o << "  job attribute 0x00F0: " << *h.job_00f0 << "\n";
  if (h.job_0130)
    o << "  job attribute 0x0130: kind " << h.job_0130->kind << ", " << h.job_0130->triples.size() << " triples\n";
  if (h.job_000d) o << "  job attribute 0x000D: " << *h.job_000d << "\n";
  if (h.ident_block) o << "  identification block: " << hex_bytes(h.ident_block->data(), 64) << "\n";
  if (h.subattr_4011) o << "  sub-attribute 0x4011: " << *h.subattr_4011 << "\n";
  // Prints a line only for attributes that are present, so absent ones leave no trace in the text
  // form.
  auto line = [&](const char* name, const std::optional<unsigned>& v) {
    if (v) o << "  " << name << ": " << *v << "\n";
  };
  line("attribute 2007 (op 18)", h.attr_2007);
  line("print method (2042)", h.attr_2042);
  line("media flag (2217)", h.attr_2217);
  line("media source (2158)", h.attr_2158);
  line("media kind (2029)", h.attr_2029);
  o << "  media code (2214): " << h.attr_2214 << "\n";
  line("priority (2343)", h.attr_2343);
  line("attribute 2355", h.attr_2355);
  for (const auto& [item, value] : h.items) o << "  item " << item << ": " << value << "\n";
  line("sub-attribute 0x400B", h.subattr_400b);
  line("sub-attribute 0x4014", h.subattr_4014);
  line("attribute 2015", h.attr_2015);
  line("attribute 2303", h.attr_2303);
  o << "data: " << j.data_packets << " packets, " << j.stream.size() << " stream bytes\n";
  o << "trailer: " << j.trailer.packets << " packets, " << j.trailer.bytes << " bytes";
  if (j.trailer.attr_275) o << ", attribute 275 = " << *j.trailer.attr_275;
  if (j.trailer.attr_2006) o << ", attribute 2006 = " << *j.trailer.attr_2006;
  o << "\n";
  if (in.stream) {
    const ZemoStream& z = *in.stream;
    const PjlSettings& p = z.pjl;
    o << "stream: PJL " << p.hresolution << "x" << p.vresolution << " dpi, paper \"" << p.paper << "\"";
    // paper_length and paper_width are set together, for CUSTOM paper only. Otherwise the
    // orientation line is shown.
    if (p.paper_length) o << " " << *p.paper_width << " x " << *p.paper_length << " (0.1 mm)";
    else o << " " << p.orientation;
    o << ", margins " << p.top_margin << "/" << p.bottom_margin << "/" << p.left_margin << "/" << p.right_margin
      << " (top/bottom/left/right, 0.1 mm)\n";
    o << "  " << z.tables.size() << " embedded tables:";
    for (const auto& t : z.tables) o << " " << t.size;
    o << "\n  page: " << kind_name(z.kind) << ", " << z.planes << " plane" << (z.planes == 1 ? "" : "s") << ", "
      << z.resolution_x << "x" << z.resolution_y << " dpi, " << z.row_bytes << " bytes a row, " << z.height << " rows ("
      << z.rows.size() << " printed, " << z.skipped_rows << " skipped in " << z.skips << " skips)\n";
  }
  for (const std::string& p : previews) o << "preview: " << p << "\n";
  return o.str();
}

}  // namespace jobinspect
