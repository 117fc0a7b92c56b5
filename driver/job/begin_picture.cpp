// Print job preparation: the job monitor, the page raster, the checks of the job against the
// model's parameter database (media, print priority, print method, quality and resolution),
// the job state page output relies on, and the job's table files.
#include <iterator>
#include <string>

#include "app/application.h"
#include "app/messages.h"
#include "app/parameter_database.h"
#include "common/driver_tables.h"
#include "driver/device/output_colours.h"
#include "driver/device/raster_driver.h"
#include "driver/error_texts.h"
#include "driver/job/block_key.h"
#include "driver/job/job_state.h"
#include "driver/job/quality_tables.h"
#include "driver/job/table_files.h"
#include "heidi/ht_exception.h"
#include "plotcfg/ht_plotter_definition.h"
#include "plotcfg/ht_shoebox.h"
#include "win32/text.h"

namespace {

const wchar_t kBeginPicture[] = L"RASTER_Driver::begin_picture";

[[noreturn]] void throw_device_init(const wchar_t* function, const std::wstring& text) {
  throw HT_Severe_Error(get_resource_instance(), orlw::kErrDeviceInit, function, text.c_str(), orlw::kWorkfileRaster);
}

// The depth of the colour setting the configuration selects: negative for grey and
// monochrome settings, 0 when there is none.
int selected_depth(const HT_Plotter_Definition* definition) {
  HT_Plotter_Configuration* config = definition ? definition->get_plotter_configuration() : nullptr;
  HT_Plotter_Capabilities* caps = definition ? definition->get_plotter_capabilities() : nullptr;
  const HT_ResColorMem_Configuration* rcm = config ? config->get_res_color_mem_configuration() : nullptr;
  const HT_ResColorMem_Capabilities* rcm_caps = caps ? caps->get_res_color_mem_capabilities() : nullptr;
  const HT_ResColorMem_Entry* entry = rcm && rcm_caps ? rcm_caps->get_entry(rcm->get_selected_index()) : nullptr;
  return entry ? entry->get_depth() : 0;
}

HT_Job_Monitor* job_monitor_of(const HT_Plotter_Definition* definition) {
  HT_Shoebox* shoebox = definition ? definition->get_shoebox() : nullptr;
  HT_Host_Shoebox* application = shoebox ? shoebox->get_application_shoebox() : nullptr;
  return application ? application->get_job_monitor() : nullptr;
}

bool row_is_empty(const orlw::QualityEntry& row) { return row.print_method == 0 && row.quality_flag == 0; }

}  // namespace

void RASTER_Driver::copy_document_info(const HT_Document_Info& info) {
  m_picture.m_document_info.name.copy(info.name);
  m_picture.m_document_info.description.copy(info.description);
  m_picture.m_document_info.page_count = info.page_count;
  for (int i = 0; i < 4; ++i) m_picture.m_document_info.flags[i] = info.flags[i];
}

void RASTER_Driver::release_job_folder() {
  if (!job().folder.held()) return;
  job().folder.release();
  job().temp_path[0] = L'\0';
}

// The steps of begin_picture, in the order it takes them.
namespace orlw {
namespace {

// A new picture: no job folder of an earlier job that never reached page output, no drawing
// action of this picture run yet, the job monitor of this job, the document info kept.
void start_picture(RASTER_Driver& d, HT_Document_Info* info) {
  d.release_job_folder();
  d.RASTER_Driver::set_current_renderer(nullptr);
  d.job().monitor = job_monitor_of(d.m_definition);
  d.job().valid = 1;
  if (info) d.copy_document_info(*info);
  palette_is_grey = 0;
  rgb_to_grey = 0;
}

// The page raster's format, and for palette pages the colours the rows print with.
void choose_raster_format(RASTER_Driver& d, Atil::RgbColor (&colours)[HT_Palette::kSize]) {
  const bool grey = selected_depth(d.m_definition) < 0;
  switch (d.m_page.m_color_system) {
    case 0:
      for (int i = 0; i < HT_Palette::kSize; ++i) {
        const uint32_t e = d.m_page.m_palette.entry(i);
        int red = int((e >> 16) & 0xFF), green = int((e >> 8) & 0xFF), blue = int(e & 0xFF);
        colours[i] = Atil::RgbColor(uint8_t(red), uint8_t(green), uint8_t(blue), 255);
        if (grey && !(red == green && green == blue)) red = green = blue = (red * 30 + green * 59 + blue * 11) / 100;
        output_colour_table[i][0] = red;
        output_colour_table[i][1] = green;
        output_colour_table[i][2] = blue;
      }
      palette_is_grey = grey ? 1 : 0;
      d.m_picture.m_raster_bits_code = Raster_Buffer::kBits8;
      d.m_picture.m_raster_data_type = 3;
      break;
    case 1:
      d.m_picture.m_raster_bits_code = Raster_Buffer::kBits32;
      d.m_picture.m_raster_data_type = 3;
      rgb_to_grey = grey ? 1 : 0;
      break;
    case 2:
      d.m_picture.m_raster_bits_code = Raster_Buffer::kBits1;
      d.m_picture.m_raster_data_type = 3;
      break;
    default: d.job().valid = 0; throw_device_init(L"raster_plotter_draw_dci_dot", load_error_text(kErrColorSystem));
  }
}

// A new image serial, and the page raster of the picture; its failures are thrown.
void make_page_raster(RASTER_Driver& d, const Atil::RgbColor (&colours)[HT_Palette::kSize]) {
  if (++d.m_picture.m_image_serial == 0) ++d.m_picture.m_image_serial;

  Raster_Buffer& raster = d.m_raster_buffer;
  const int width = d.m_page.m_buffer_width + 1, height = d.m_page.m_buffer_height + 1;
  if (d.m_page.m_color_system == 0) raster.create_paletted(width, height, colours);
  else raster.create(width, height, d.m_picture.m_raster_bits_code, d.m_picture.m_raster_data_type);
  int raster_error = !raster.image()      ? kErrImageCreation
                     : !raster.is_valid() ? kErrImageInvalid
                     : !raster.context()  ? kErrWriteContext
                                          : 0;
  if (raster_error) {
    raster.release_image();
    d.job().valid = 0;
    throw_device_init(kBeginPicture, load_error_text(raster_error));
  }
}

// The colour depth, and the brightness and strong-colour rows of the job's colour mode.
void read_job_colours(RASTER_Driver& d) {
  d.read_color_depth();
  d.job().brightness_index = d.job_brightness();
  d.job().strong_effective = 0;
  if (d.m_config.m_color_depth > 0)
    d.job().strong_effective = d.m_config.m_selected_color != 0 ? d.m_config.m_strong_cad : d.m_config.m_strong_color;
}

// From the settings check on, a job that cannot print is told to the user and left invalid,
// and keeps no files. The steps answer false once they refused the job.
bool refuse(RASTER_Driver& d, const std::wstring& text, const wchar_t* caption) {
  MessageBoxW(nullptr, text.c_str(), caption, MB_ICONERROR);
  d.job().valid = 0;
  d.release_job_folder();
  return false;
}
bool driver_error(RASTER_Driver& d) {
  return refuse(d, driver_error_message(d.m_config.m_model_index), kSharedTexts.printing_failed);
}
bool not_printable(RASTER_Driver& d) {
  return refuse(d, kSharedTexts.not_printable_message, kSharedTexts.illegal_print_setting);
}

// Settings that pick table rows (the model, matching, brightness, the job header's values)
// come from the configuration: one that is no row refuses the job before it is used.
bool check_settings(RASTER_Driver& d) {
  if (const wchar_t* key = d.setting_out_of_range())
    return refuse(d, format_message(kSharedTexts.setting_not_known, key), kSharedTexts.illegal_print_setting);
  return true;
}

// The model's parameter database, opened by begin_picture. Without the printer-driver
// directory the driver is not installed, which is thrown after its message.
bool check_database(RASTER_Driver& d, const ParameterDatabase& db) {
  if (db.status == DatabaseStatus::NoDirectory) {
    d.job().valid = 0;
    show_not_installed(d.m_config.m_model_index);
    throw_device_init(kBeginPicture, L"");
  }
  if (db.status != DatabaseStatus::Ok)
    return refuse(d, not_installed_message(d.m_config.m_model_index), kSharedTexts.printing_failed);
  d.job().database_path = wintext::to_utf8(db.path);
  return true;
}

// The media: known to the database and not refused by it. The setting holds the 16-bit
// media id, ids from 0x8000 up often sign-extended; a value beyond 16 bits names no media
// rather than the media of its low bits.
bool select_media(RASTER_Driver& d, void* image, uint16_t& media_id) {
  uint16_t pair[2] = {0, 0};
  uint32_t media_flags = 0;
  const bool media_id_fits = d.m_config.m_media_id >= -0x8000 && d.m_config.m_media_id <= 0xFFFF;
  media_id = media_id_of(d.m_config.m_media_id);
  if (!media_id_fits || !quix3GetMediaPair(image, media_id, pair) ||
      !quix3GetMediaFlags(image, media_id, &media_flags) || (media_flags & kQuixMediaHidden))
    return refuse(d, kSharedTexts.media_not_specified, kSharedTexts.illegal_print_setting);
  const uint32_t priority = priority_mode_of(d.m_config.m_opt_mode);
  if (!select_job_media(image, media_id, priority)) return driver_error(d);
  d.job().media_id = media_id;
  d.job().priority = priority;
  return true;
}

// The print method and quality at the job resolution.
bool choose_print_method(RASTER_Driver& d, void* image, uint16_t media_id) {
  QualityTables& tables = device_quality_tables();
  for (int r = 0; r < kQualityRows; ++r) {
    tables.draft[r].print_method = tables.draft[r].quality_flag = 0;
    tables.highest[r].print_method = tables.highest[r].quality_flag = 0;
    tables.choices[r].print_method = tables.choices[r].quality_flag = 0;
  }
  if (d.match_resolution(image) != 1) return driver_error(d);
  uint32_t mode_param = 0;
  if (quix3GetModeParam(image, media_id, &mode_param) != 1) return driver_error(d);
  bool any_quality = false;
  for (int r = 0; r < kQualityRows; ++r)
    any_quality |= !row_is_empty(tables.draft[r]) || !row_is_empty(tables.highest[r]);
  if (!any_quality) return not_printable(d);
  const QualityEntry* offered = (mode_param & 0x100) ? tables.highest : tables.draft;
  int choices = 0;
  for (int r = 0; r < kQualityRows; ++r)
    if (!row_is_empty(offered[r])) tables.choices[choices++] = {offered[r].print_method, offered[r].quality_flag};
  if (choices == 0) return not_printable(d);
  // The quality flag follows the resolution alone, whatever the stored quality setting holds.
  const int required_flag = d.m_page.m_resolution == 300 ? 1 : 2;
  const QualitySelectorPair* chosen = nullptr;
  for (int c = 0; c < choices && !chosen; ++c)
    if (tables.choices[c].print_method == d.m_config.m_print_method && tables.choices[c].quality_flag == required_flag)
      chosen = &tables.choices[c];
  if (!chosen) return not_printable(d);
  d.job().key = {{chosen->print_method, chosen->quality_flag}, 0};
  return true;
}

// Printer dots per job pixel. A scale code the driver does not know, or a resolution code
// that does not fit the job, would leave them undefined: the job is refused instead.
bool read_dot_scale(RASTER_Driver& d, void* image, uint16_t media_id) {
  const BlockKey& key = d.job().key;
  uint16_t params[6] = {};
  if (quix3GetQualityParams(image, media_id, key.quality.method, key.quality.flag, params) != 1) return driver_error(d);
  const int base = d.m_page.m_resolution == 300 && params[0] == 1   ? 300
                   : d.m_page.m_resolution != 300 && params[0] == 2 ? 600
                                                                    : 0;
  int dots_h = 0, dots_v = 0;
  if (params[2] == 0) dots_h = 1200, dots_v = 1200;
  else if (params[2] & 1) dots_h = 2400, dots_v = 1200;
  else if (params[2] & 2) dots_h = 2400, dots_v = 2400;
  if (base == 0 || dots_h == 0) return driver_error(d);
  d.job().scale_h = dots_h / base;
  d.job().scale_v = dots_v / base;
  return true;
}

// The media's codes and the quality value the job header and the block files are keyed on.
bool read_media_codes(RASTER_Driver& d, void* image, uint16_t media_id) {
  uint16_t pair[2] = {0, 0};
  if (quix3GetMediaPair(image, media_id, pair) != 1) return driver_error(d);
  d.job().media_codes[0] = pair[0];
  d.job().media_codes[1] = pair[1];
  BlockKey& key = d.job().key;
  key.quality_value = quix3GetQualityValue(image, media_id, key.quality.method, key.quality.flag);
  if (key.quality_value == 0) return driver_error(d);
  return true;
}

// The job's table files go to a folder of the job's own in the user's private temporary
// folder, which no other job shares; without one the job has nowhere to put them.
bool write_table_files(RASTER_Driver& d, void* image, uint16_t media_id) {
  decltype(d.job().temp_path)& temp_path = d.job().temp_path;
  temp_path[0] = L'\0';
  decltype(d.job().temp_path) user_folder;
  const DWORD length = GetTempPathW(DWORD(std::size(user_folder)), user_folder);
  if (length == 0 || length >= std::size(user_folder) || !d.job().folder.create(wintext::native_path(user_folder)))
    return driver_error(d);
  const std::wstring job_folder = wintext::wide_path(d.job().folder.path());
  if (job_folder.size() >= std::size(temp_path)) return driver_error(d);
  job_folder.copy(temp_path, job_folder.size());
  temp_path[job_folder.size()] = L'\0';
  JobColours job;
  job.colour = d.m_config.m_color_flag == 1;
  job.cad = d.m_config.m_selected_color != 0;
  job.mono = d.m_config.m_selected_mono != 0;
  job.bitonal = d.m_page.m_color_system == 2;
  const NamedValueEntry* matching = MatchingTable.row(d.m_config.m_color_match);
  job.matching = matching ? matching->value : -1;
  if (!write_job_table_files(image, media_id, d.job().key, temp_path, job)) return driver_error(d);
  return true;
}

// The prepared job: the plotter output told the document begins, and the configuration
// values the job keeps.
void begin_document(RASTER_Driver& d, HT_Document_Info* info) {
  d.m_picture.m_write_failed = false;
  if (d.m_plotter_io) d.m_plotter_io->begin_document(info ? *info : d.m_picture.m_document_info);
  d.read_media_source_code();
  d.read_paper_name();
  d.read_copy_count();
  d.read_media_flag();
}

}  // namespace
}  // namespace orlw

void RASTER_Driver::begin_picture(HT_Document_Info* info) {
  using namespace orlw;
  start_picture(*this, info);
  Atil::RgbColor colours[HT_Palette::kSize];
  choose_raster_format(*this, colours);
  make_page_raster(*this, colours);
  read_job_colours(*this);

  if (!check_settings(*this)) return;
  // The database stays open until the job is prepared.
  ParameterDatabase db = open_parameter_database(m_config.m_model_index);
  if (!check_database(*this, db)) return;
  void* image = db.image.get();
  uint16_t media_id = 0;
  if (!select_media(*this, image, media_id) || !choose_print_method(*this, image, media_id) ||
      !read_dot_scale(*this, image, media_id) || !read_media_codes(*this, image, media_id) ||
      !write_table_files(*this, image, media_id))
    return;
  begin_document(*this, info);
}
