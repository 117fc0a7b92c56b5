/*
 * Reads the \caps tree of a parsed property file into media, res-colour-memory and custom
 * capabilities. Load finds and parses the file, then fill hands each part under caps to its
 * reader. The readers and their helpers throw Bad, carrying the offending entry's line and name,
 * at the first value that does not fit. fill builds all three parts in local objects and gives
 * them to the setters only after the whole tree has been read.
 */
#include "propfile/pm_drc_caps_loader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <vector>

#include "common/companion_files.h"
#include "heidi/ht_exception.h"
#include "plotcfg/ht_plotter_definition.h"
#include "propfile/pm_object.h"

namespace {

using propfile::Entry;

// A value that does not read as its property asks; carries the line for the message.
struct Bad {
  int line;
  std::wstring what;
};

// The entry's name leads the text, and fill puts the file name and line in front, giving for
// example file:12: depth: "abc" is not a 32-bit whole number.
[[noreturn]] void bad(const Entry& e, const std::wstring& what) { throw Bad{e.line, e.name + L": " + what}; }

// Only spaces and tabs are removed from the ends; other white space stays.
std::wstring trimmed(std::wstring_view v) {
  while (!v.empty() && (v.front() == L' ' || v.front() == L'\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == L' ' || v.back() == L'\t')) v.remove_suffix(1);
  return std::wstring(v);
}

// Every piece is trimmed and empty pieces are kept: "1, 2," gives three parts, the last empty, and
// an empty text gives one empty part, so callers that count parts see them.
std::vector<std::wstring> split(const std::wstring& text, wchar_t at) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  for (;;) {
    size_t cut = text.find(at, start);
    parts.push_back(trimmed(std::wstring_view(text).substr(start, cut == std::wstring::npos ? cut : cut - start)));
    if (cut == std::wstring::npos) return parts;
    start = cut + 1;
  }
}

// A 32-bit integer, decimal or 0x hexadecimal, with an optional sign.
long to_long(const Entry& e, const std::wstring& text) {
  if (text.empty()) bad(e, L"expected a whole number");
  // The sign is skipped when looking for the 0x prefix, so "-0x10" is read in base 16 as -16.
  size_t digits = text[0] == L'-' || text[0] == L'+' ? 1 : 0;
  bool hex = text.size() > digits + 1 && text[digits] == L'0' && (text[digits + 1] == L'x' || text[digits + 1] == L'X');
  errno = 0;
  wchar_t* end = nullptr;
  long long v = std::wcstoll(text.c_str(), &end, hex ? 16 : 10);
  // Refused: overflow, trailing text, values outside int32 (2147483648 fails) and a first
  // character that is neither a digit nor a sign, which excludes the leading white space wcstoll
  // would skip.
  if (errno || *end || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max() ||
      !(std::iswdigit(text[0]) || text[0] == L'-' || text[0] == L'+'))
    bad(e, L"\"" + text + L"\" is not a 32-bit whole number");
  return long(v);
}

// A plain decimal number (no exponent) between 0 and 100000.
float to_float(const Entry& e, const std::wstring& text) {
  // Only digits and dots pass, so signs, exponents, white space and an empty text are refused
  // before parsing.
  bool digit = false;
  for (wchar_t c : text) {
    if (std::iswdigit(c)) digit = true;
    else if (c != L'.') bad(e, L"\"" + text + L"\" is not a number");
  }
  wchar_t* end = nullptr;
  // Text without a digit, such as ".", never reaches wcstod; a second dot, as in "1.2.3", leaves
  // end on it and fails.
  double v = digit ? std::wcstod(text.c_str(), &end) : -1;
  if (!digit || *end || !(v >= 0 && v <= 100000)) bad(e, L"\"" + text + L"\" is not a number from 0 to 100000");
  return float(v);
}

// Needs exactly count numbers: "210, 297" passes for a count of 2, while "210" and "210,297,"
// fail.
std::vector<float> to_floats(const Entry& e, size_t count) {
  std::vector<std::wstring> parts = split(e.value, L',');
  if (parts.size() != count) bad(e, L"expected " + std::to_wstring(count) + L" numbers separated by commas");
  std::vector<float> values;
  for (const std::wstring& p : parts) values.push_back(to_float(e, p));
  return values;
}

// The properties of a node by name; an unknown property or a child node is an error, and a
// required one that is missing names the node.
class Fields {
 public:
  // Every child is checked here, so merely building a Fields rejects stray nodes and unknown names
  // even when no property is read later.
  Fields(const Entry& node, std::initializer_list<const wchar_t*> known) : m_node(node) {
    for (const auto& child : node.children) {
      if (child->type != Entry::Property) bad(*child, L"a node where a property is expected");
      bool listed = false;
      for (const wchar_t* k : known) listed = listed || child->name == k;
      if (!listed) bad(*child, L"not a property of " + node.name);
    }
  }
  // Looks the name up in the node on each call; a missing property is reported on the line of the
  // node.
  const Entry& required(const wchar_t* name) const {
    const Entry* e = m_node.child(name);
    if (!e) bad(m_node, std::wstring(L"needs the property ") + name);
    return *e;
  }

 private:
  const Entry& m_node;
};

const Entry* node_at(const Entry& parent, const wchar_t* name) {
  const Entry* e = parent.child(name);
  if (e && e->type != Entry::Node) bad(*e, L"a property where a node is expected");
  return e;
}

void read_media(const Entry& media, HT_Media_Capabilities& out) {
  for (const auto& part : media.children) {
    if (part->type != Entry::Node ||
        (part->name != L"sources" && part->name != L"descriptions" && part->name != L"sizes"))
      bad(*part, L"not a part of the media capabilities");
  }
  // The parts are fetched by name rather than in file order, so descriptions are already in out
  // when the sizes look them up.
  if (const Entry* sources = node_at(media, L"sources")) {
    for (const auto& s : sources->children) {
      if (s->type != Entry::Node) bad(*s, L"a media source is a node");
      Fields known(*s, {L"description"});  // checks the properties; the description is for people
      out.add_source(s->name);
    }
  }
  if (const Entry* descriptions = node_at(media, L"descriptions")) {
    for (const auto& d : descriptions->children) {
      if (d->type != Entry::Node) bad(*d, L"a media description is a node");
      Fields f(*d, {L"size_mm", L"flag"});
      std::vector<float> size = to_floats(f.required(L"size_mm"), 2);
      // to_float allows zero, so this check is what makes both dimensions positive.
      if (size[0] <= 0 || size[1] <= 0) bad(f.required(L"size_mm"), L"a medium needs a width and a length");
      int flag = int(to_long(f.required(L"flag"), f.required(L"flag").value));
      out.add_description(HT_Media_Description(d->name, {size[0], size[1]}, flag));
    }
  }
  if (const Entry* sizes = node_at(media, L"sizes")) {
    for (const auto& s : sizes->children) {
      if (s->type != Entry::Node) bad(*s, L"a media size is a node");
      Fields f(*s, {L"description", L"printable_mm"});
      const Entry& description = f.required(L"description");
      // The lookup also sees descriptions that earlier media nodes under caps added to the same
      // out.
      const HT_Media_Description* medium = out.find_description(description.value.c_str());
      if (!medium) bad(description, L"no media description \"" + description.value + L"\"");
      std::vector<float> a = to_floats(f.required(L"printable_mm"), 4);
      HT_Media_Extent extent = medium->get_extent();
      // The four numbers are x min, x max, y min, y max. For a 210 by 297 medium, 5,205,5,292
      // passes, while 5,215,5,292 fails because x max exceeds the width; an equal minimum and
      // maximum also fail.
      if (!(a[0] < a[1] && a[2] < a[3] && a[1] <= extent.width && a[3] <= extent.length))
        bad(f.required(L"printable_mm"), L"the printable area must lie on the medium (x min < x max, y min < y max)");
      out.add_size(HT_Media_Size(s->name, description.value, {a[0], a[1], a[2], a[3]}));
    }
  }
}

// Each child node is one colour setting named by the node; depth and colour system are read as any
// 32-bit whole numbers.
void read_res_color_mem(const Entry& rcm, HT_ResColorMem_Capabilities& out) {
  for (const auto& e : rcm.children) {
    if (e->type != Entry::Node) bad(*e, L"a res-colour-memory entry is a node");
    Fields f(*e, {L"depth", L"color_system", L"resolutions"});
    int depth = int(to_long(f.required(L"depth"), f.required(L"depth").value));
    int system = int(to_long(f.required(L"color_system"), f.required(L"color_system").value));
    const Entry& list = f.required(L"resolutions");
    std::vector<HT_Resolution> resolutions;
    // Entries are split at commas and each at its first x, so "600x600, 300x300" gives two
    // resolutions. An empty list yields one empty part with no x and is refused, so every entry
    // gets at least one resolution.
    for (const std::wstring& r : split(list.value, L',')) {
      size_t x = r.find(L'x');
      if (x == std::wstring::npos) bad(list, L"a resolution is written <x>x<y>, like 600x600");
      float dx = to_float(list, trimmed(std::wstring_view(r).substr(0, x)));
      float dy = to_float(list, trimmed(std::wstring_view(r).substr(x + 1)));
      // to_float already refuses negatives; this raises the floor to 1, so 0.5x600 fails.
      if (dx < 1 || dy < 1) bad(list, L"a resolution must be at least 1 dot per inch");
      resolutions.emplace_back(dx, dy);
    }
    out.add_entry(HT_ResColorMem_Entry(e->name, depth, system, std::move(resolutions)));
  }
}

void read_custom(const Entry& custom, HT_Custom_Capabilities& out) {
  for (const auto& c : custom.children) {
    if (c->type != Entry::Node) bad(*c, L"a custom capability is a node");
    Fields f(*c, {L"kind", L"default"});
    const Entry& kind = f.required(L"kind");
    const Entry& value = f.required(L"default");
    bool added;
    if (kind.value == L"long") {
      added = out.add(c->name.c_str(), HT_Std_Long_Custom_Data(to_long(value, value.value)));
    } else if (kind.value == L"string") {
      added = out.add(c->name.c_str(), HT_Std_String_Custom_Data(value.value));
    } else {
      // bad never returns, so added is set on every path that reaches the check below.
      bad(kind, L"the kind is long or string");
    }
    if (!added) bad(*c, L"no memory for the capability");
  }
}

}  // namespace

// The root must hold a node named caps; the message spells it with the file's separator, as \caps
// for a backslash.
bool PM_DRC_Caps_Loader::fill(const PM_Object& file, HT_Plotter_Capabilities& caps, std::wstring& error) {
  const Entry* root = file.root().child(L"caps");
  if (!root || root->type != Entry::Node) {
    error = file.file() + L": no node " + std::wstring(1, file.separator()) + L"caps";
    return false;
  }
  // The parts are built in these locals and reach the setters only after the walk succeeds, so on
  // any Bad the capabilities keep their old parts.
  HT_Media_Capabilities media;
  HT_ResColorMem_Capabilities rcm;
  HT_Custom_Capabilities custom;
  try {
    for (const auto& part : root->children) {
      if (part->type != Entry::Node) bad(*part, L"a property where a node is expected");
      if (part->name == L"media") read_media(*part, media);
      else if (part->name == L"res_color_mem") read_res_color_mem(*part, rcm);
      else if (part->name == L"custom") read_custom(*part, custom);
      else bad(*part, L"not a part of the capabilities");
    }
  } catch (const Bad& b) {
    error = file.file() + L":" + std::to_wstring(b.line) + L": " + b.what;
    return false;
  }
  // Exceptions from the setters are not caught here and reach fill's caller.
  caps.set_media_capabilities(&media);
  caps.set_res_color_mem_capabilities(&rcm);
  caps.set_custom_capabilities(&custom);
  return true;
}

bool PM_DRC_Caps_Loader::Load(HT_Smart_Pointer<HT_Plotter_Definition> definition, Load_Policy) {
  // Reports the reason to the error handler, when there is one, and answers false.
  auto refuse = [this](const std::wstring& why) {
    if (m_error_handler) m_error_handler->report(HT_Exception::kError, why.c_str());
    return false;
  };
  if (!definition) return refuse(L"PM_DRC_Caps_Loader::Load: no definition");
  HT_Meta_Capabilities* meta = definition->get_meta_capabilities();
  HT_Plotter_Capabilities* caps = definition->get_plotter_capabilities();
  // A driver path whose first character is the terminator counts as missing.
  if (!meta || !*meta->get_driver_path() || !caps)
    return refuse(L"PM_DRC_Caps_Loader::Load: no driver path or capabilities");

  // The driver path with the extension of its file name replaced.
  const std::wstring path = orlw::with_suffix(meta->get_driver_path(), L".DRC");

  // The reader reports its own failures to the same handler before it throws, so the catch below
  // returns false without reporting again.
  PM_Object file(m_error_handler.get());
  try {
    file.load(path.c_str(), PM_Object::Text_File, L"\\");
  } catch (const HT_Exception&) {
    return false;  // the reader reported why
  }
  std::wstring error;
  // fill's errors have not been reported yet, so they go through refuse.
  if (!fill(file, *caps, error)) return refuse(error);
  return true;
}
