// The property-file reader and the standard capabilities loader.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "heidi/ht_exception.h"
#include "plotcfg/ht_plotter_definition.h"
#include "propfile/pm_drc_caps_loader.h"
#include "propfile/pm_object.h"
#include "test_env.h"
#include "testing/hoststub.h"
#include "win32/text.h"

namespace {

// The stream is opened in binary mode, so CRLF endings and raw bytes reach the file exactly as
// given. As a temporary, it is flushed and closed at the end of the statement, so the file is
// complete before its wide path is returned for loading.
std::wstring write_file(const testenv::TempDir& dir, const std::string& name, const std::string& text) {
  std::ofstream(dir.path() / name, std::ios::binary) << text;
  return wintext::from_utf8((dir.path() / name).string());
}

// The error a load throws, or an empty text B when it does not throw.
HT_Error load_error(const std::wstring& path, PM_Object::FileType type = PM_Object::Text_File) {
  // A fresh object on each call, so every case loads into an empty tree and no earlier load can
  // affect the result.
  PM_Object pm;
  try {
    // The last argument is the path separator: node lines must begin with it and their names are
    // split at it, as the "[a]" and "[\\a\\\\b]" cases below show.
    pm.load(path.c_str(), type, L"\\");
  } catch (const HT_Error& e) {
    return e;
  }
  return HT_Error(nullptr, 0, L"", L"", L"");
}

TEST(PropertyFile, MalformedTextsNameTheirLine) {
  const struct {
    const char* text;
    int line;
    const char* reason;
  } cases[] = {
      {"[\\a]\nx = 1\nno equals sign\n", 3, "expected a node line or name = value"},
      {"# comment\nx = 1\n", 2, "a property before the first node"},
      {"[\\a]\nx = \"open\n", 2, "a quoted value is not closed"},
      {"[\\a]\nx = \"a\"b\"\n", 2, "unescaped quote"},
      {"[\\a]\nx = 1\nx = 2\n", 3, "given twice in the node"},
      {"[\\a\\b]\n[\\a]\n[\\a\\b]\n", 3, "the node is given twice"},
      {"[\\a]\nb = 1\n[\\a\\b]\n", 3, "a node has the name of a property"},
      {"[\\a\\b]\n[\\a]\nb = 1\n", 3, "given twice in the node"},
      {"[\\a]\nx = \xC3\x28\n", 2, "not UTF-8"},
      {"[\\a]\r\nx = a\x01z\r\n", 2, "control character"},
      {"[a]\n", 1, "must begin with the separator"},
      {"[\\a\\\\b]\n", 1, "a node name is empty"},
      {"[\\a\n", 1, "must end with ']'"},
      {"[\\a]\n = 1\n", 2, "a property name is empty"},
      {"[\\a\\b\\c\\d\\e\\f\\g\\h\\i\\j\\k\\l\\m\\n\\o\\p\\q\\r\\s\\t\\u\\v\\w\\x\\y\\z\\1\\2\\3\\4\\5\\6\\7]\n", 1,
       "too deep"},
  };
  // One folder serves every case, and each case overwrites bad.DRC, so the file name searched for
  // in the message stays the same.
  testenv::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::wstring path = write_file(dir, "bad.DRC", c.text);
    HT_Error e = load_error(path);
    EXPECT_EQ(e.code(), 2);
    EXPECT_EQ(e.text_a(), L"PM_Object::load");
    EXPECT_EQ(e.trail_size(), 0);
    std::string b = wintext::to_utf8(e.text_b());
    EXPECT_NE(b.find("bad.DRC:" + std::to_string(c.line) + ": "), std::string::npos) << b;
    EXPECT_NE(b.find(c.reason), std::string::npos) << b;
  }
  // Files that cannot be read fail with code 1 instead of the parse errors' code 2.
  EXPECT_EQ(load_error(L"/nonexistent/x.DRC").code(), 1);
  // The file itself is well-formed, so code 3 can only come from the file type cast from 4, which
  // is not Text_File.
  EXPECT_EQ(load_error(write_file(dir, "ok.DRC", "[\\a]\n"), PM_Object::FileType(4)).code(), 3);
  EXPECT_EQ(load_error(wintext::from_utf8(dir.path().string())).code(), 1);  // a folder
  // One byte over propfile::kMaxFileSize is refused as unreadable (code 1), although every line is
  // a comment that would parse.
  EXPECT_EQ(load_error(write_file(dir, "big.DRC", std::string(propfile::kMaxFileSize + 1, '#'))).code(), 1);
}

// A failed load both reports to the object's handler and throws, and the tree of the earlier good
// load survives it.
TEST(PropertyFile, FailedLoadIsReportedAndKeepsTheTree) {
  testenv::TempDir dir;
  HT_Error_Handler handler;
  PM_Object pm(&handler);
  pm.load(write_file(dir, "good.DRC", "[\\a]\nx = 1\n").c_str(), PM_Object::Text_File, L"\\");
  EXPECT_THROW(pm.load(write_file(dir, "bad.DRC", "[\\a]\nx\n").c_str(), PM_Object::Text_File, L"\\"), HT_Error);
  ASSERT_EQ(handler.reports().size(), 1u);
  EXPECT_NE(handler.reports()[0].text.find(L"bad.DRC:2:"), std::wstring::npos);
  // "x = 1" from good.DRC still answers: one character, counted as two bytes, so the bad load did
  // not replace the tree.
  EXPECT_EQ(pm.getPropertySize(L"\\a\\x", -1), 2);
}

TEST(PropertyFile, TreeIsReadInFileOrderWithTwoBytesPerCharacter) {
  testenv::TempDir dir;
  // The text mixes CRLF and LF endings and has a comment line, a padded unquoted value, a quoted
  // value with escapes, a node given before its parent, a non-ASCII property name and an empty
  // quoted value.
  std::wstring path = write_file(dir, "t.DRC",
                                 "# first\r\n[\\DPIA_directory\\LPR300]\r\n"
                                 "descriptor =  largoPRINT | LPR300  \r\n"
                                 "quoted = \"  a \\\"b\\\" c:\\\\x\\y  \"\r\n"
                                 "[\\DPIA_directory\\LPR300\\sub]\n"
                                 "[\\DPIA_directory]\n"
                                 "Größe = 5\n"
                                 "[\\z]\nempty = \"\"\n");
  PM_Object pm;
  pm.load(path.c_str(), PM_Object::Text_File, L"\\");

  std::unique_ptr<PM_Iterator> it(pm.newIterator(L"\\DPIA_directory", 1));
  ASSERT_NE(it, nullptr);
  PM_Object::NodeType type;
  // Children come back in file order, with nodes and properties mixed. LPR300 comes first, from
  // its own node line, even though the line for \DPIA_directory itself comes later.
  const wchar_t* name = it->nextNode(type);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, L"LPR300");
  EXPECT_EQ(type, PM_Object::Node);  // 1
  name = it->nextNode(type);
  EXPECT_STREQ(name, L"Größe");
  // A property reports type 3, beside PM_Object::Node (1) for a node.
  EXPECT_EQ(int(type), 3);
  // Only direct children are listed, so \LPR300\sub does not appear here.
  EXPECT_EQ(it->nextNode(type), nullptr);
  std::unique_ptr<PM_Iterator> props(pm.newIterator(L"\\DPIA_directory\\LPR300", 1));
  EXPECT_STREQ(props->nextNode(type), L"descriptor");
  EXPECT_STREQ(props->nextNode(type), L"quoted");
  // sub is listed after both properties because its node line comes after them in the file.
  EXPECT_STREQ(props->nextNode(type), L"sub");
  EXPECT_EQ(type, PM_Object::Node);

  // No iterator is made for a path that does not exist, for a property, or with 2 as the second
  // argument.
  EXPECT_EQ(pm.newIterator(L"\\nothing", 1), nullptr);
  EXPECT_EQ(pm.newIterator(L"\\DPIA_directory\\Größe", 1), nullptr);  // a property
  EXPECT_EQ(pm.newIterator(L"\\DPIA_directory", 2), nullptr);
  // The separator alone names the root.
  std::unique_ptr<PM_Iterator> root(pm.newIterator(L"\\", 1));
  EXPECT_NE(root, nullptr);

  const wchar_t* descriptor = L"\\DPIA_directory\\LPR300\\descriptor";
  // The unquoted value loses its spaces on both sides: 19 characters at two bytes each give 38.
  EXPECT_EQ(pm.getPropertySize(descriptor, -1), 2 * 19);  // "largoPRINT | LPR300"
  wchar_t buffer[32];
  std::wmemset(buffer, L'#', 32);
  // The size is given in bytes at two per character, so 10 bytes copy five characters, and the
  // sixth keeps its '#'.
  EXPECT_TRUE(pm.GetProperty(descriptor, buffer, 10, -1));  // five characters, no terminator
  EXPECT_EQ(std::wstring(buffer, 6), L"largo#");
  std::wmemset(buffer, 0, 32);
  // 64 bytes allow 32 characters, room for the 16-character text and its terminator.
  EXPECT_TRUE(pm.GetProperty(L"\\DPIA_directory\\LPR300\\quoted", buffer, 64, -1));
  // Quoting keeps the outer spaces. Backslash-quote gives a quote and a doubled backslash gives
  // one, while the backslash before y, which is not special, is kept: the file's c:\\x\y reads as
  // c:\x\y.
  EXPECT_STREQ(buffer, L"  a \"b\" c:\\x\\y  ");
  // The value 5 is one character, so two bytes.
  EXPECT_EQ(pm.getPropertySize(L"\\DPIA_directory\\Größe", -1), 2);
  // An empty quoted value has size 0, and reading it into zero bytes still succeeds.
  EXPECT_EQ(pm.getPropertySize(L"\\z\\empty", -1), 0);
  EXPECT_TRUE(pm.GetProperty(L"\\z\\empty", buffer, 0, -1));

  // A property that does not exist, a node, a trailing separator, and a path without the leading
  // separator all count as missing: size 0 and a failed read.
  for (const wchar_t* missing : {L"\\DPIA_directory\\LPR300\\info", L"\\DPIA_directory\\LPR300", L"\\z\\empty\\",
                                 L"DPIA_directory\\LPR300\\descriptor"}) {
    EXPECT_EQ(pm.getPropertySize(missing, -1), 0) << missing;
    EXPECT_FALSE(pm.GetProperty(missing, buffer, 64, -1)) << missing;
  }
  EXPECT_FALSE(pm.GetProperty(descriptor, buffer, 64, 0));  // only the whole text
}

// The text is split at its first '|' and each side is trimmed of spaces and tabs. A later bar
// stays in the second part, and a text without a bar, or a null text, returns false.
TEST(PropertyFile, CompoundTextsSplitAtTheFirstBar) {
  const struct {
    const wchar_t* text;
    bool ok;
    const wchar_t* first;
    const wchar_t* second;
  } cases[] = {
      {L"largoPRINT|LPR300", true, L"largoPRINT", L"LPR300"},
      {L"  a b \t|\t c|d ", true, L"a b", L"c|d"},
      {L"|", true, L"", L""},
      {L"no bar", false, L"kept", L"kept"},
      {L"", false, L"kept", L"kept"},
      {nullptr, false, L"kept", L"kept"},
  };
  for (const auto& c : cases) {
    // Both outputs start as "kept", so the failing cases can show that a false result leaves them
    // untouched.
    HT_String first(L"kept"), second(L"kept");
    EXPECT_EQ(extract_compound_str_ex(c.text, first, second), c.ok);
    EXPECT_EQ(first.str(), c.first);
    EXPECT_EQ(second.str(), c.second);
  }
}

const char* kCaps =
    "[\\caps\\media\\sources\\P0]\n"
    "[\\caps\\media\\sources\\P1]\ndescription = Roll 2\n"
    "[\\caps\\media\\descriptions\\ISO_A1]\nsize_mm = 594, 841\nflag = 1\n"
    "[\\caps\\media\\descriptions\\Plain]\nsize_mm = 100.5, 200\nflag = 0\n"
    "[\\caps\\media\\sizes\\ISO_A1_(594.00_x_841.00_MM)]\ndescription = ISO_A1\nprintable_mm = 3, 591, 3.5, 838\n"
    "[\\caps\\res_color_mem\\Color]\ndepth = 4\ncolor_system = 1\nresolutions = 300x300, 600 x 600\n"
    "[\\caps\\res_color_mem\\Odd]\ndepth = 16\ncolor_system = 7\nresolutions = 360x180\n"
    "[\\caps\\custom\\RASTER_RGB_Back_Color]\nkind = long\ndefault = 0x00FFFFFF\n"
    "[\\caps\\custom\\ColorMatch]\nkind = long\ndefault = -010\n"
    "[\\caps\\custom\\RASTER_IE_Module_Name]\nkind = string\ndefault = \"\"\n";

class CapsLoader : public ::testing::Test {
 protected:
  // The host stub is cleared before each test, so no state recorded by an earlier test carries
  // over.
  void SetUp() override { hoststub::reset(); }
  // A definition whose driver path names <dir>/plug.hdi, with empty capabilities.
  HT_Smart_Pointer<HT_Std_Plotter_Definition> definition() {
    // The definition reports to the fixture's handler, the same one the tests read reports from.
    HT_Smart_Pointer<HT_Std_Plotter_Definition> def(new HT_Std_Plotter_Definition(handler));
    auto* meta = new HT_Meta_Capabilities();
    // The tests write plug.DRC beside this plug.hdi and expect the loader to find that file from
    // the driver path.
    meta->set_driver_path(wintext::from_utf8((dir.path() / "plug.hdi").string()).c_str());
    def->set_meta_capabilities(meta);
    def->set_plotter_capabilities(new HT_Std_Plotter_Capabilities());
    return def;
  }
  testenv::TempDir dir;
  // The handler lives as long as the test, so its reports add up across loads and cases.
  HT_Smart_Pointer<HT_Error_Handler> handler{new HT_Error_Handler()};
};

TEST_F(CapsLoader, FillsMediaColourAndCustomCapabilities) {
  write_file(dir, "plug.DRC", kCaps);
  auto def = definition();
  PM_DRC_Caps_Loader loader(handler);
  // If the load fails, the first report is printed to explain why.
  ASSERT_TRUE(loader.Load(def, HT_Caps_Loader::Replace))
      << (handler->reports().empty() ? "" : wintext::to_utf8(handler->reports()[0].text));
  const HT_Plotter_Capabilities* caps = def->get_plotter_capabilities();
  const HT_Media_Capabilities* media = caps->get_media_capabilities();
  ASSERT_EQ(media->get_sources().size(), 2u);
  EXPECT_EQ(media->get_sources()[1], L"P1");
  ASSERT_EQ(media->get_descriptions().size(), 2u);
  // The first of the two size_mm numbers is the width: "100.5, 200" gives 100.5.
  EXPECT_FLOAT_EQ(media->get_descriptions()[1].get_extent().width, 100.5f);
  EXPECT_EQ(media->get_descriptions()[1].get_flag(), 0);
  // Sizes are found by their node name, and the size's description names a media description node.
  const HT_Media_Size* size = media->find_size(L"ISO_A1_(594.00_x_841.00_MM)");
  ASSERT_NE(size, nullptr);
  EXPECT_STREQ(size->get_description_name(), L"ISO_A1");
  // The third printable_mm number is y_min: "3, 591, 3.5, 838" gives 3.5.
  EXPECT_FLOAT_EQ(size->get_printable_area().y_min, 3.5f);
  const HT_ResColorMem_Capabilities* rcm = caps->get_res_color_mem_capabilities();
  ASSERT_EQ(rcm->get_entry_count(), 2);
  // Spaces around the x are allowed: "600 x 600" is Color's second resolution, and [1] is its y.
  EXPECT_FLOAT_EQ(rcm->get_entry(0)->get_resolution(1)->get_resolution_xy()[1], 600.0f);
  EXPECT_EQ(rcm->get_entry(1)->get_depth(), 16);  // the host does not judge the values
  EXPECT_EQ(rcm->get_entry(1)->get_color_system(), 7);
  EXPECT_FLOAT_EQ(rcm->get_entry(1)->get_resolution(0)->get_resolution_xy()[1], 180.0f);
  const HT_Custom_Capabilities* custom = caps->get_custom_capabilities();
  ASSERT_EQ(custom->count(), 3);
  // The long default 0x00FFFFFF is read as hex, while -010 below gives -10, decimal despite its
  // leading zero.
  EXPECT_EQ(static_cast<const HT_Long_Custom_Data*>(custom->find(L"RASTER_RGB_Back_Color")->get_default())->get_value(),
            0xFFFFFF);
  EXPECT_EQ(static_cast<const HT_Long_Custom_Data*>(custom->find(L"ColorMatch")->get_default())->get_value(), -10);
  EXPECT_EQ(custom->find(L"RASTER_IE_Module_Name")->get_default()->get_kind(), HT_Custom_Data::String_Data);
  EXPECT_EQ(caps->get_io_capabilities(), nullptr);  // not the loader's part
}

// Each case edits one line of kCaps and loads in Merge mode. The load must return false, add
// exactly one report naming plug.DRC and the expected message, and leave the media capabilities
// unset.
TEST_F(CapsLoader, BadValuesFailWithTheirLineAndLeaveTheCapabilities) {
  const struct {
    const char* replace;  // a line of kCaps
    const char* with;
    const char* message;
  } cases[] = {
      {"size_mm = 594, 841", "size_mm = 594", ":5: size_mm: expected 2 numbers"},
      {"size_mm = 594, 841", "size_mm = 594, 8e2", "is not a number"},
      {"size_mm = 594, 841", "size_mm = 0, 841", "needs a width and a length"},
      {"flag = 1", "flag = one", "is not a 32-bit whole number"},
      {"flag = 1", "flag = 4294967296", "is not a 32-bit whole number"},
      {"flag = 1", "flg = 1", "not a property of ISO_A1"},
      {"description = ISO_A1", "description = ISO_A9", "no media description \"ISO_A9\""},
      {"printable_mm = 3, 591, 3.5, 838", "printable_mm = 3, 600, 3.5, 838", "must lie on the medium"},
      {"printable_mm = 3, 591, 3.5, 838", "printable_mm = 591, 3, 3.5, 838", "must lie on the medium"},
      {"printable_mm = 3, 591, 3.5, 838", "printable = 3", "not a property"},
      {"resolutions = 360x180", "resolutions = 360", "written <x>x<y>"},
      {"resolutions = 360x180", "resolutions = 0x180", "at least 1 dot per inch"},
      {"depth = 16", "", "needs the property depth"},
      {"kind = long\ndefault = -010", "kind = float\ndefault = 1", "the kind is long or string"},
      {"[\\caps\\media\\sources\\P0]", "[\\caps\\io]", "not a part of the capabilities"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.with);
    std::string text = kCaps;
    // find takes the first match, so "flag = 1" edits ISO_A1 and not Plain, whose flag is 0.
    size_t at = text.find(c.replace);
    ASSERT_NE(at, std::string::npos);
    // An empty replacement deletes the text, as in the depth case, which leaves Odd without depth.
    text.replace(at, std::strlen(c.replace), c.with);
    write_file(dir, "plug.DRC", text);
    auto def = definition();
    hoststub::reset();
    // The count is taken before the load so that exactly one new report can be checked.
    size_t reports = handler->reports().size();
    EXPECT_FALSE(PM_DRC_Caps_Loader(handler).Load(def, HT_Caps_Loader::Merge));
    ASSERT_EQ(handler->reports().size(), reports + 1);
    std::string report = wintext::to_utf8(handler->reports().back().text);
    EXPECT_NE(report.find("plug.DRC:"), std::string::npos) << report;
    EXPECT_NE(report.find(c.message), std::string::npos) << report;
    // Even in Merge mode a failed load sets no media capabilities.
    EXPECT_EQ(def->get_plotter_capabilities()->get_media_capabilities(), nullptr);
  }
}

// The load must fail without the .DRC file, without a \caps node, with a null definition, and with
// a definition that has no meta capabilities.
TEST_F(CapsLoader, WithoutItsFileOrTreeTheLoadFails) {
  auto def = definition();
  PM_DRC_Caps_Loader loader(handler);
  EXPECT_FALSE(loader.Load(def, HT_Caps_Loader::Replace));  // no file
  write_file(dir, "plug.DRC", "[\\DPIA_directory\\LPR300]\ndescriptor = a|b\n");
  EXPECT_FALSE(loader.Load(def, HT_Caps_Loader::Replace));  // no \caps
  EXPECT_NE(handler->reports().back().text.find(L"no node \\caps"), std::wstring::npos);
  EXPECT_FALSE(loader.Load(nullptr, HT_Caps_Loader::Replace));
  HT_Smart_Pointer<HT_Std_Plotter_Definition> bare(new HT_Std_Plotter_Definition(handler));
  // A loader built without a handler also just returns false here.
  EXPECT_FALSE(PM_DRC_Caps_Loader().Load(bare, HT_Caps_Loader::Replace));  // no meta capabilities
}

}  // namespace
