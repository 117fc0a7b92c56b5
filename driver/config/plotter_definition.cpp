/*
 * Builds the driver's plotter definition. The constructor makes a class factory, then the meta
 * capabilities, the capabilities and the configuration, and finally a shoebox linked to a host
 * shoebox. initMetaCaps gathers the version text from the parameter database, the path and locales
 * from the module file, and the family and model names from the property file. Each failure throws
 * the host's HT_Error through fail, while a missing or mismatched database only shows a message.
 */
#include "driver/config/plotter_definition.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/application.h"
#include "app/messages.h"
#include "app/module_path.h"
#include "app/parameter_database.h"
#include "common/byte_reader.h"
#include "common/driver_tables.h"
#include "driver/config/class_factory.h"
#include "driver/config/plotter_capabilities.h"
#include "driver/error_texts.h"
#include "heidi/ht_exception.h"
#include "mfc/afxwin.h"
#include "propfile/pm_object.h"

namespace orlw {
int not_installed_shown = 0;
}

namespace {

const wchar_t kInitMetaCaps[] = L"HT_RASTER_Plotter_Definition::initMetaCaps";
const wchar_t kSource[] = L".\\rasterpldef";
const wchar_t kDriverVersion[] = L"1.40";
const wchar_t kMaker[] = L" by Orlenza Inc.";
// The definition always describes the second model, whatever the configuration names later.
constexpr long kDefinitionModel = 1;

// Tags each error with this file's workfile name, and never returns.
[[noreturn]] void fail(int code, const wchar_t* a, const wchar_t* b) {
  throw HT_Error(get_resource_instance(), code, a, b, orlw::kWorkfileRasterPlDef);
}

// A block from the host allocator, so that tests can make it fail like any host allocation.
struct HostBlock {
  void operator()(void* p) const { HT_Object::operator delete(p); }
};
template <class T>
std::unique_ptr<T[], HostBlock> host_array(size_t count) {
  return std::unique_ptr<T[], HostBlock>(static_cast<T*>(HT_Object::operator new(count * sizeof(T))));
}

// The database suffix of the version text: " - QUIX DB Version <1> <2> (<4>)", without the
// parenthesis when the fourth text is empty.
std::wstring database_suffix(const QuixHeaderInfo& header) {
  // Each header field is a fixed-size array that need not end in a NUL, so strnlen stops at the
  // first NUL or at the field's end.
  auto text = [](const char* field, size_t size) { return std::string(field, strnlen(field, size)); };
  std::string suffix = " - QUIX DB Version " + text(header.version_text1, sizeof header.version_text1) + " " +
                       text(header.version_text2, sizeof header.version_text2);
  std::string fourth = text(header.version_text4, sizeof header.version_text4);
  if (!fourth.empty()) suffix += " (" + fourth + ")";
  // Code page 1252 gives at most one UTF-16 unit per byte, so the buffer always fits. If the
  // conversion fails, n is 0 and the text is empty.
  std::wstring wide(suffix.size() + 1, L'\0');
  int n = MultiByteToWideChar(1252, 0, suffix.c_str(), int(suffix.size()), wide.data(), int(wide.size()));
  wide.resize(n > 0 ? size_t(n) : 0);
  return wide;
}

}  // namespace

// The factory comes first because initMetaCaps and initConfiguration both use m_cf.
HT_RASTER_Plotter_Definition::HT_RASTER_Plotter_Definition(HT_Smart_Pointer<HT_Error_Handler> handler)
    : HT_Std_Plotter_Definition(std::move(handler)) {
  m_cf = new HT_RASTER_Plotter_Class_Factory();
  if (!m_cf) fail(orlw::kErrMemory, kSource, L"m_cf");
  initMetaCaps();
  initCapabilities();
  initConfiguration();

  std::unique_ptr<HT_Host_Shoebox> host(m_cf->HD_Create_Host_Shoebox());
  if (!host) fail(orlw::kErrMemory, kSource, L"host_shoebox");
  host->set_path(L"c:\\");
  std::unique_ptr<HT_Shoebox> shoebox(m_cf->HD_Create_Shoebox());
  if (!shoebox) fail(orlw::kErrMemory, kSource, L"shoebox");
  shoebox->set_application_shoebox(host.get());
  set_shoebox(shoebox.get());
}

HT_RASTER_Plotter_Definition::~HT_RASTER_Plotter_Definition() = default;

void HT_RASTER_Plotter_Definition::initMetaCaps() {
  // All three are freed on a throw. Only meta is released to the definition at the end; model and
  // family go out of scope after meta has been given them.
  std::unique_ptr<HT_Meta_Capabilities> meta(m_cf->HD_Create_Meta_Capabilities());
  std::unique_ptr<HT_Model> model(m_cf->HD_Create_Model());
  std::unique_ptr<HT_Family> family(m_cf->HD_Create_Family());
  if (!meta || !model || !family) fail(orlw::kErrMemory, kInitMetaCaps, L"pmeta_pmodel_pfamily");

  // The version text: the driver version, followed by the database's versions when the
  // database could be read.
  std::wstring message = orlw::not_installed_message(kDefinitionModel);
  // Shows the box only while the flag is 0 and then sets it, so failures in a row show it once.
  auto not_installed = [&message] {
    if (orlw::not_installed_shown == 0)
      MessageBoxW(nullptr, message.c_str(), orlw::kSharedTexts.printing_failed, MB_ICONERROR);
    orlw::not_installed_shown = 1;
  };
  std::wstring suffix;
  orlw::ParameterDatabase db = orlw::open_parameter_database(kDefinitionModel);
  // A readable header gives the suffix even when its version is wrong. Because the flag is reset
  // first, a wrong version shows the message every time; only a failed open is limited to once in
  // a row.
  if (db.status == orlw::DatabaseStatus::Ok || db.status == orlw::DatabaseStatus::WrongVersion) {
    suffix = database_suffix(db.header);
    db.image.reset();
    orlw::not_installed_shown = 0;
    if (db.status == orlw::DatabaseStatus::WrongVersion) not_installed();
  } else {
    not_installed();
  }
  HT_String version;
  // For example, versions 3 and 7 with an empty fourth text give "1.40 - QUIX DB Version 3 7".
  version.Format(L"%ls%ls", kDriverVersion, suffix.c_str());
  meta->set_driver_version(version.c_str());
  meta->set_meta_value(0);

  HT_String path;
  // An unreadable or empty path stops the build. The same path feeds the locale and property-file
  // lookups below.
  if (!getDriverPathName(path) || path.empty()) fail(orlw::kErrDriverInit, kInitMetaCaps, L"driverPathName");
  meta->set_driver_path(path.c_str());
  meta->set_driver_maker(kMaker);
  family->set_family_number(0);
  model->set_detail_value_b(0);
  model->set_detail_value_a(0);
  model->set_detail_text_a(L"");
  model->set_detail_text_b(L"");
  model->set_detail_text_e(L"");
  model->set_detail_text_c(L"");
  model->set_detail_text_d(L"");
  model->set_detail_text_f(L"");

  OSVERSIONINFOW os = {};
  os.dwOSVersionInfoSize = sizeof os;
  // If GetVersionExW fails, the zeroed struct yields "0,0,0".
  GetVersionExW(&os);
  HT_String os_text;
  os_text.Format(L"%d,%d,%d", int(os.dwPlatformId), int(os.dwMajorVersion), int(os.dwMinorVersion));
  model->set_os_version(os_text.c_str());

  HT_String locales;
  if (!getDriverLocale(path.c_str(), locales)) fail(orlw::kErrDriverInit, kInitMetaCaps, L"driverlocale");
  model->set_locales(locales.c_str());
  model->set_model_flag(1);
  model->set_model_number(0);
  model->add_value_pair(5, 3);
  model->add_value_pair(5, 4);
  model->add_value_pair(5, 7);
  model->add_value_pair(5, 8);

  // The property file: the module's path with the extension ".DRC", whatever its length.
  std::wstring property_file = orlw::with_suffix(path.str(), L".DRC");
  // Opening the file only proves that it exists, so a missing file fails here with the "DRC File"
  // tag; it is closed at once.
  FILE* probe = nullptr;
  if (_wfopen_s(&probe, property_file.c_str(), L"r") != 0 || !probe)
    fail(orlw::kErrDriverInit, kInitMetaCaps, L"DRC File");
  std::fclose(probe);

  PM_Object properties(get_error_handler().get());
  try {
    properties.load(property_file.c_str(), PM_Object::Text_File, L"\\");
  } catch (HT_Exception& e) {
    if (e.trail_size() < 32) e.add_to_trail(kInitMetaCaps);
    throw;
  }
  // Only the first node under DPIA_directory is used. A missing node, or a property where a
  // subnode should be, is an error.
  std::unique_ptr<PM_Iterator> it(properties.newIterator(L"\\DPIA_directory", 1));
  if (!it) fail(orlw::kErrMemory, kSource, L"pIter");
  PM_Object::NodeType type;
  const wchar_t* node = it->nextNode(type);
  if (!node || type == PM_Object::Property) fail(orlw::kErrDriverInit, kInitMetaCaps, L"node_name");

  // The two compound texts of the node; a missing or refused property is an error.
  auto read = [&](const wchar_t* name) {
    HT_String property;
    property.Format(L"\\DPIA_directory\\%ls\\%ls", node, name);
    // The size is in bytes. Half of it plus one gives room for the terminator, so 20 bytes give 11
    // units: 10 for the text and 1 for the NUL.
    int size = properties.getPropertySize(property.c_str(), -1);
    if (size < 0) fail(orlw::kErrDriverInit, kInitMetaCaps, L"descriptor");
    auto buffer = host_array<wchar_t>(size_t(size) / 2 + 1);
    if (!buffer) fail(orlw::kErrDriverInit, kInitMetaCaps, L"descriptor");
    if (!properties.GetProperty(property.c_str(), buffer.get(), size, -1))
      fail(orlw::kErrDriverInit, kInitMetaCaps, L"descriptor");
    // Terminates the text even when the stored property had no terminator of its own.
    buffer[size_t(size) / 2] = L'\0';
    return std::wstring(buffer.get());
  };
  std::wstring descriptor = read(L"descriptor");
  std::wstring info = read(L"info");
  HT_String family_name, model_name, family_info, model_info;
  // Each text splits into a family part and a model part, and a failed split in either is the same
  // descriptor error.
  if (!extract_compound_str_ex(descriptor.c_str(), family_name, model_name) ||
      !extract_compound_str_ex(info.c_str(), family_info, model_info))
    fail(orlw::kErrDriverInit, kInitMetaCaps, L"descriptor");
  family->set_family_name(family_name.c_str());
  model->set_model_name(model_name.c_str());
  family->set_family_info(family_info.c_str());
  model->set_model_info(model_info.c_str());

  meta->set_family(family.get());
  meta->set_model(model.get());
  set_meta_capabilities(meta.release());
}

void HT_RASTER_Plotter_Definition::initCapabilities() {
  HT_RASTER_Plotter_Capabilities* capabilities = new HT_RASTER_Plotter_Capabilities();
  if (!capabilities) fail(orlw::kErrMemory, kSource, L"plotter_caps");
  set_plotter_capabilities(capabilities);
}

void HT_RASTER_Plotter_Definition::initConfiguration() {
  if (!m_cf) fail(orlw::kErrMemory, kSource, L"pCF");
  HT_Plotter_Configuration* configuration = m_cf->HD_Create_Plotter_Configuration(L"", L"", L"");
  if (!configuration) fail(orlw::kErrMemory, kSource, L"plotter_config");
  set_plotter_configuration(configuration);
}

bool HT_RASTER_Plotter_Definition::getDriverPathName(HT_String& path) {
  // Cleared first, so a false answer leaves the path empty.
  path.copy(L"");
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  HMODULE module = AfxGetInstanceHandle();
  if (!module) fail(orlw::kErrMemory, kSource, L"procmodule");
  // Read again with the buffer doubled until the name fits with room to spare.
  DWORD length = 32;
  DWORD n = 0;
  std::unique_ptr<wchar_t[], HostBlock> buffer;
  do {
    if (length >= (1u << 20)) return false;  // no module name is that long
    length *= 2;
    buffer.reset();
    buffer = host_array<wchar_t>(length);
    if (!buffer) fail(orlw::kErrMemory, kSource, L"buffer");
    n = GetModuleFileNameW(module, buffer.get(), length);
  } while (n != 0 && n + 1 >= length);
  // n is 0 only when the read failed, and the answer is then false with the path empty.
  if (n != 0) path.copy(buffer.get());
  return n != 0;
}

bool HT_RASTER_Plotter_Definition::getDriverLocale(const wchar_t* module_path, HT_String& locales) {
  DWORD handle = 0;
  // A module without a version resource gives size 0, and the answer is false.
  DWORD size = GetFileVersionInfoSizeW(module_path, &handle);
  if (size == 0) return false;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size]);
  if (!block || !GetFileVersionInfoW(module_path, handle, size, block.get())) return false;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.get(), L"\\VarFileInfo\\Translation", &value, &length)) return false;
  // Each entry is one 32-bit number: the language id low, the code page high.
  const auto* entries = static_cast<const uint8_t*>(value);
  // Entries are appended to locales, which is not cleared first. Bytes 09 04 B0 04 read as
  // 0x04B00409 and print as 4B00409, and further entries follow after commas.
  for (UINT i = 0; i < length / 4; ++i) {
    HT_String one;
    one.Format(i == 0 ? L"%X" : L",%X", unsigned(orlw::load_u32le(entries + 4 * i)));
    locales.concatenate(one.c_str());
  }
  return true;
}

bool HT_RASTER_Plotter_Definition::get_driver_hints_helpfile(HT_String& file, HT_String& topic) {
  // Both values come from fixed tables, so the answer is always true.
  file.copy(orlw::kBuildLanguage.help_file);
  topic.copy(orlw::kDriverHintsTopic);
  return true;
}

bool HT_RASTER_Plotter_Definition::get_true_device_colors(HT_Smart_Pointer<HT_Palette> palette) const {
  // The answer is false, with the palette untouched, when any link is missing or the selected
  // entry's colour system is not 2.
  if (!palette) return false;
  const HT_Plotter_Capabilities* caps = get_plotter_capabilities();
  const HT_ResColorMem_Capabilities* rcm_caps = caps ? caps->get_res_color_mem_capabilities() : nullptr;
  if (!rcm_caps) return false;
  const HT_Plotter_Configuration* config = get_plotter_configuration();
  const HT_ResColorMem_Configuration* rcm = config ? config->get_res_color_mem_configuration() : nullptr;
  // The configuration's selected index is looked up in the capabilities' entry table.
  const HT_ResColorMem_Entry* entry = rcm ? rcm_caps->get_entry(rcm->get_selected_index()) : nullptr;
  if (!entry || entry->get_color_system() != 2) return false;
  static const uint8_t kOpaqueBlack[4] = {0, 0, 0, 255};  // blue, green, red, alpha
  // Read little-endian, the four bytes give 0xFF000000, with alpha in the high byte.
  palette->set_entry(0, orlw::load_u32le(kOpaqueBlack));
  return true;
}
