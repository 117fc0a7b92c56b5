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

void RASTER_Driver::begin_picture(HT_Document_Info* info) {
  using namespace orlw;
  release_job_folder();                          // of an earlier job that never reached page output
  RASTER_Driver::set_current_renderer(nullptr);  // no drawing action of this picture has run yet
  job().monitor = job_monitor_of(m_definition);
  job().valid = 1;
  if (info) copy_document_info(*info);
  palette_is_grey = 0;
  rgb_to_grey = 0;

  // The page raster's format, and for palette pages the colours the rows print with.
  const bool grey = selected_depth(m_definition) < 0;
  Atil::RgbColor colours[HT_Palette::kSize];
  switch (m_page.m_color_system) {
    case 0:
      for (int i = 0; i < HT_Palette::kSize; ++i) {
        const uint32_t e = m_page.m_palette.entry(i);
        int red = int((e >> 16) & 0xFF), green = int((e >> 8) & 0xFF), blue = int(e & 0xFF);
        colours[i] = Atil::RgbColor(uint8_t(red), uint8_t(green), uint8_t(blue), 255);
        if (grey && !(red == green && green == blue)) red = green = blue = (red * 30 + green * 59 + blue * 11) / 100;
        output_colour_table[i][0] = red;
        output_colour_table[i][1] = green;
        output_colour_table[i][2] = blue;
      }
      palette_is_grey = grey ? 1 : 0;
      m_picture.m_raster_bits_code = Raster_Buffer::kBits8;
      m_picture.m_raster_data_type = 3;
      break;
    case 1:
      m_picture.m_raster_bits_code = Raster_Buffer::kBits32;
      m_picture.m_raster_data_type = 3;
      rgb_to_grey = grey ? 1 : 0;
      break;
    case 2:
      m_picture.m_raster_bits_code = Raster_Buffer::kBits1;
      m_picture.m_raster_data_type = 3;
      break;
    default: job().valid = 0; throw_device_init(L"raster_plotter_draw_dci_dot", load_error_text(kErrColorSystem));
  }

  if (++m_picture.m_image_serial == 0) ++m_picture.m_image_serial;

  const int width = m_page.m_buffer_width + 1, height = m_page.m_buffer_height + 1;
  if (m_page.m_color_system == 0) m_raster_buffer.create_paletted(width, height, colours);
  else m_raster_buffer.create(width, height, m_picture.m_raster_bits_code, m_picture.m_raster_data_type);
  int raster_error = !m_raster_buffer.image()      ? kErrImageCreation
                     : !m_raster_buffer.is_valid() ? kErrImageInvalid
                     : !m_raster_buffer.context()  ? kErrWriteContext
                                                   : 0;
  if (raster_error) {
    m_raster_buffer.release_image();
    job().valid = 0;
    throw_device_init(kBeginPicture, load_error_text(raster_error));
  }

  read_color_depth();
  job().brightness_index = job_brightness();
  job().strong_effective = 0;
  if (m_config.m_color_depth > 0)
    job().strong_effective = m_config.m_selected_color != 0 ? m_config.m_strong_cad : m_config.m_strong_color;

  // From here on a job that cannot print is told to the user and left invalid, and keeps no
  // files.
  auto refuse = [this](const std::wstring& text, const wchar_t* caption) {
    MessageBoxW(nullptr, text.c_str(), caption, MB_ICONERROR);
    job().valid = 0;
    release_job_folder();
  };
  auto driver_error = [&] { refuse(driver_error_message(m_config.m_model_index), kSharedTexts.printing_failed); };
  auto not_printable = [&] { refuse(kSharedTexts.not_printable_message, kSharedTexts.illegal_print_setting); };

  // Settings that pick table rows (the model, matching, brightness, the job header's values)
  // come from the configuration: one that is no row refuses the job before it is used.
  if (const wchar_t* key = setting_out_of_range()) {
    refuse(format_message(kSharedTexts.setting_not_known, key), kSharedTexts.illegal_print_setting);
    return;
  }

  ParameterDatabase db = open_parameter_database(m_config.m_model_index);
  if (db.status == DatabaseStatus::NoDirectory) {
    job().valid = 0;
    show_not_installed(m_config.m_model_index);
    throw_device_init(kBeginPicture, L"");
  }
  if (db.status != DatabaseStatus::Ok) {
    refuse(not_installed_message(m_config.m_model_index), kSharedTexts.printing_failed);
    return;
  }
  job().database_path = wintext::to_utf8(db.path);
  void* image = db.image.get();

  // The media: known to the database and not refused by it. The setting holds the 16-bit
  // media id, ids from 0x8000 up often sign-extended; a value beyond 16 bits names no media
  // rather than the media of its low bits.
  uint16_t pair[2] = {0, 0};
  uint32_t media_flags = 0;
  const bool media_id_fits = m_config.m_media_id >= -0x8000 && m_config.m_media_id <= 0xFFFF;
  const uint16_t media_id = media_id_of(m_config.m_media_id);
  if (!media_id_fits || !quix3GetMediaPair(image, media_id, pair) ||
      !quix3GetMediaFlags(image, media_id, &media_flags) || (media_flags & kQuixMediaHidden)) {
    refuse(kSharedTexts.media_not_specified, kSharedTexts.illegal_print_setting);
    return;
  }
  const uint32_t priority = priority_mode_of(m_config.m_opt_mode);
  if (!select_job_media(image, media_id, priority)) return driver_error();
  job().media_id = media_id;
  job().priority = priority;

  // The print method and quality at the job resolution.
  QualityTables& tables = device_quality_tables();
  for (int r = 0; r < kQualityRows; ++r) {
    tables.draft[r].print_method = tables.draft[r].quality_flag = 0;
    tables.highest[r].print_method = tables.highest[r].quality_flag = 0;
    tables.choices[r].print_method = tables.choices[r].quality_flag = 0;
  }
  if (match_resolution(image) != 1) return driver_error();
  uint32_t mode_param = 0;
  if (quix3GetModeParam(image, media_id, &mode_param) != 1) return driver_error();
  bool any_quality = false;
  for (int r = 0; r < kQualityRows; ++r)
    any_quality |= !row_is_empty(tables.draft[r]) || !row_is_empty(tables.highest[r]);
  if (!any_quality) return not_printable();
  const QualityEntry* offered = (mode_param & 0x100) ? tables.highest : tables.draft;
  int choices = 0;
  for (int r = 0; r < kQualityRows; ++r)
    if (!row_is_empty(offered[r])) tables.choices[choices++] = {offered[r].print_method, offered[r].quality_flag};
  if (choices == 0) return not_printable();
  // The quality flag follows the resolution alone, whatever the stored quality setting holds.
  const int required_flag = m_page.m_resolution == 300 ? 1 : 2;
  const QualitySelectorPair* chosen = nullptr;
  for (int c = 0; c < choices && !chosen; ++c)
    if (tables.choices[c].print_method == m_config.m_print_method && tables.choices[c].quality_flag == required_flag)
      chosen = &tables.choices[c];
  if (!chosen) return not_printable();
  BlockKey& key = job().key;
  key = {{chosen->print_method, chosen->quality_flag}, 0};

  // Printer dots per job pixel. A scale code the driver does not know, or a resolution code
  // that does not fit the job, would leave them undefined: the job is refused instead.
  uint16_t params[6] = {};
  if (quix3GetQualityParams(image, media_id, key.quality.method, key.quality.flag, params) != 1) return driver_error();
  const int base = m_page.m_resolution == 300 && params[0] == 1   ? 300
                   : m_page.m_resolution != 300 && params[0] == 2 ? 600
                                                                  : 0;
  int dots_h = 0, dots_v = 0;
  if (params[2] == 0) dots_h = 1200, dots_v = 1200;
  else if (params[2] & 1) dots_h = 2400, dots_v = 1200;
  else if (params[2] & 2) dots_h = 2400, dots_v = 2400;
  if (base == 0 || dots_h == 0) return driver_error();
  job().scale_h = dots_h / base;
  job().scale_v = dots_v / base;

  if (quix3GetMediaPair(image, media_id, pair) != 1) return driver_error();
  job().media_codes[0] = pair[0];
  job().media_codes[1] = pair[1];
  key.quality_value = quix3GetQualityValue(image, media_id, key.quality.method, key.quality.flag);
  if (key.quality_value == 0) return driver_error();

  // The job's table files go to a folder of the job's own in the user's private temporary
  // folder, which no other job shares; without one the job has nowhere to put them.
  decltype(job().temp_path)& temp_path = job().temp_path;
  temp_path[0] = L'\0';
  decltype(job().temp_path) user_folder;
  const DWORD length = GetTempPathW(DWORD(std::size(user_folder)), user_folder);
  if (length == 0 || length >= std::size(user_folder) || !job().folder.create(wintext::native_path(user_folder)))
    return driver_error();
  const std::wstring job_folder = wintext::wide_path(job().folder.path());
  if (job_folder.size() >= std::size(temp_path)) return driver_error();
  job_folder.copy(temp_path, job_folder.size());
  temp_path[job_folder.size()] = L'\0';
  JobColours job;
  job.colour = m_config.m_color_flag == 1;
  job.cad = m_config.m_selected_color != 0;
  job.mono = m_config.m_selected_mono != 0;
  job.bitonal = m_page.m_color_system == 2;
  const NamedValueEntry* matching = MatchingTable.row(m_config.m_color_match);
  job.matching = matching ? matching->value : -1;
  if (!write_job_table_files(image, media_id, key, temp_path, job)) return driver_error();

  m_picture.m_write_failed = false;
  if (m_plotter_io) m_plotter_io->begin_document(info ? *info : m_picture.m_document_info);
  read_media_source_code();
  read_paper_name();
  read_copy_count();
  read_media_flag();
}
