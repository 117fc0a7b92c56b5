// Page output: the finished page raster, row by row through the colour engine, into the job
// stream file, which is then wrapped and sent once per copy while the Print Status window
// shows progress.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/messages.h"
#include "colour/csc1_table.h"
#include "colour/grey_preproc.h"
#include "colour/hbc2_preproc.h"
#include "common/driver_tables.h"
#include "driver/job/engine_flags.h"
#include "driver/error_texts.h"
#include "driver/job/wrap.h"
#include "driver/device/output_colours.h"
#include "driver/job/print_status.h"
#include "driver/device/raster_driver.h"
#include "app/parameter_database.h"
#include "driver/job/zemo_rows.h"
#include "driver/job/zemo_writer.h"
#include "heidi/ht_exception.h"
#include "paramdb/quix.h"
#include "plotcfg/ht_plotter_definition.h"
#include "plotcfg/ht_shoebox.h"
#include "app/application.h"
#include "win32/text.h"

namespace {


constexpr const wchar_t* kSelf = L"RASTER_Driver::end_picture";

struct Free {
  void operator()(void* p) const { std::free(p); }
};
using Block = std::unique_ptr<uint8_t, Free>;

// An image-processing failure: the Debug box naming the function that failed, then a warning
// to the host.
[[noreturn]] void engine_failure(const wchar_t* function, const wchar_t* method = kSelf) {
  orlw::show_debug_error(function);
  throw HT_Warning(get_resource_instance(), orlw::kErrImageCreation, method, L"", orlw::kWorkfileRaster);
}

// A job file that could not be written or read back: the job is lost, and both the user and
// the host are told.
[[noreturn]] void job_file_failure(const wchar_t* function, const wchar_t* file) {
  orlw::show_debug_error(function);
  throw HT_Error(get_resource_instance(), orlw::kErrStoreFile, kSelf, file, orlw::kWorkfileRaster);
}

// A file of the temporary folder, in the narrow form file names take.
std::string temp_file(const wchar_t* folder, const char* name) {
  std::string path = wintext::native_path(folder);
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path + name;
}

// The file-name part of a plot file name (after the drive and the folders).
std::wstring file_name_part(const std::wstring& path) {
  size_t start = path.find_last_of(L"\\/");
  start = start == std::wstring::npos ? (path.size() >= 2 && path[1] == L':' ? 2 : 0) : start + 1;
  return path.substr(start);
}

// Tenths of a millimetre, rounded as the printer expects, kept inside 16 bits.
int16_t tenths(double mm) {
  const double v = std::trunc(mm * 10.0 + 0.5);
  if (!(v == v)) return 0;
  return int16_t(std::clamp(v, -32768.0, 32767.0));
}

// The lowest margins of a model and media source (tenths of a millimetre), or none.
bool minimum_margins(int model, int source, int16_t out[4]) {
  int bottom = 30;
  if (model == 0 || model == 1) {
    if (source < 0 || source > 3) return false;
    if (source == 2) bottom = 230;
  } else if (model == 2) {
    if (source != 0 && source != 1) return false;
    if (source == 1) bottom = 230;
  } else {
    return false;
  }
  out[0] = 30, out[1] = int16_t(bottom), out[2] = 30, out[3] = 30;
  return true;
}

// A whole file read into a block; false when it cannot be opened or read whole.
bool read_whole_file(const std::string& path, Block& bytes, uint32_t& size) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long length = ok ? std::ftell(file) : -1;
  ok = ok && length >= 0 && length <= long(UINT32_MAX) && std::fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.reset(static_cast<uint8_t*>(std::calloc(1, size_t(length) + 1)));
    ok = bytes && std::fread(bytes.get(), 1, size_t(length), file) == size_t(length);
    size = uint32_t(length);
  }
  std::fclose(file);
  return ok;
}

// The block key of the job: print method, quality flag and quality value.
struct BlockKey {
  QualitySelector selector;
  uint16_t quality_value;
};

// Everything one page output holds once the plotter output is open. Whatever way end_picture
// leaves, the engine blocks and buffers are freed, the stream file closed, the Print Status
// window and the plotter output closed, and the page raster released.
struct PageOutput {
  explicit PageOutput(RASTER_Driver& device) : d(device) {}
  ~PageOutput() {
    release_engine();
    rows.reset();
    free_row_buffer();
    orlw::close_print_status();
    if (d.m_plotter_io) d.m_plotter_io->close_output();
    d.m_job_monitor = nullptr;
    d.m_raster_buffer.release_image();
  }
  PageOutput(const PageOutput&) = delete;
  PageOutput& operator=(const PageOutput&) = delete;

  void release_engine() {
    if (csc1) hbc2_destroy_csc1(csc1);
    if (hbc2) hbc2_destroy_preproc(hbc2);
    if (grey) hbc_destroy_preproc(grey);
    csc1 = nullptr, hbc2 = nullptr, grey = nullptr;
    csc1_block.reset(), csc1_bytes.reset(), preproc_block.reset();
    image.reset();
  }

  RASTER_Driver& d;
  std::unique_ptr<Atil::RowProvider> rows;
  JobStreamFile stream;
  orlw::DatabaseImage image;
  Block preproc_block, csc1_block, csc1_bytes;
  void* csc1 = nullptr;
  hbc2_preproc* hbc2 = nullptr;
  hbc_gray_preproc* grey = nullptr;
};

}  // namespace

void RASTER_Driver::end_picture() {
  // The job's folder goes with the job, whatever way page output ends.
  struct ReleaseJobFolder {
    RASTER_Driver& d;
    ~ReleaseJobFolder() { d.release_job_folder(); }
  } release_job_folder_at_end{*this};
  if (!m_job_valid) {
    m_job_monitor = nullptr;
    m_raster_buffer.release_image();
    return;
  }
  const int kind = m_color_system == 1 ? kPixelRgb32 : m_color_system == 0 ? kPixelIndex8 : kPixelBits;
  const bool bitonal = kind == kPixelBits;
  // One source for the page format and the engine: a page of one grey plane is converted by
  // the greyscale preprocessing, a page of three planes by the hbc2 preprocessing.
  const bool grey_page = !bitonal && (palette_is_grey || rgb_to_grey);
  auto abandon = [this] {
    m_job_monitor = nullptr;
    m_raster_buffer.release_image();
  };
  if (m_color_system < 0 || m_color_system > 2) {
    abandon();
    throw HT_Severe_Error(get_resource_instance(), orlw::kErrDeviceInit, kSelf,
                          orlw::load_error_text(orlw::kErrColorSystem).c_str(), orlw::kWorkfileRaster);
  }
  if (m_job_monitor && m_job_monitor->job_status(HT_Job_Monitor::kCancelled)) {
    abandon();
    return;
  }
  // Settings that pick table rows are outside input; a job whose rows do not exist stops here.
  const orlw::NamedValueEntry* brightness = orlw::BrightnessTable.row(m_brightness_index);
  if (!brightness || setting_out_of_range()) {
    orlw::show_driver_error(m_model_index);
    abandon();
    return;
  }

  std::wstring plot_file;
  HT_Shoebox* shoebox = m_definition ? m_definition->get_shoebox() : nullptr;
  HT_Host_Shoebox* host = shoebox ? shoebox->get_application_shoebox() : nullptr;
  if (host && host->get_plot_file_name()) plot_file = host->get_plot_file_name();

  if (!m_plotter_io || !m_plotter_io->open_output()) {
    abandon();
    throw HT_Error(get_resource_instance(), orlw::kErrWriterLoad, kSelf, L"m_plotter_io", orlw::kWorkfileRaster);
  }
  PageOutput job(*this);
  job.rows.reset(m_raster_buffer.make_row_provider(0, m_origin_y));
  if (!job.rows) return;

  if (m_copy_count >= 2 && !file_name_part(plot_file).empty()) m_copy_count = 1;

  const std::string stream_path = temp_file(m_temp_path, "Zemo.dat");
  auto job_start_failed = [] { orlw::show_debug_error(L"ZEMOG_SendJobStart()"); };
  if (!job.stream.create(stream_path.c_str())) return job_start_failed();

  // Media geometry: the printable area and the size of the configured medium, in millimetres.
  HT_Plotter_Configuration* config = m_definition ? m_definition->get_plotter_configuration() : nullptr;
  HT_Plotter_Capabilities* caps = m_definition ? m_definition->get_plotter_capabilities() : nullptr;
  const HT_Media_Configuration* media = config ? config->get_media_configuration() : nullptr;
  const HT_Media_Capabilities* media_caps = caps ? caps->get_media_capabilities() : nullptr;
  HT_Printable_Area area;
  HT_Media_Extent extent;
  if (media) {
    area = media->get_printable_area();
    const HT_Media_Size* size = media_caps ? media_caps->find_size(media->get_size_name()) : nullptr;
    const HT_Media_Description* description = size ? media_caps->find_description(size->get_description_name()) : nullptr;
    if (description) extent = description->get_extent();
  }
  auto whole_mm = [](float mm) { return std::isfinite(mm) ? int(std::clamp(double(mm), -1e9, 1e9)) : 0; };
  m_paper_width_mm = whole_mm(extent.width);
  m_paper_length_mm = whole_mm(extent.length);

  reset_stream_state();
  ZemoWriterState& s = zemo_writer_state;
  if (bitonal) {
    s.colour_space = 5, s.encoding = 6, s.plane_bits = 1;
  } else if (grey_page) {
    s.colour_space = 2, s.encoding = 1, s.plane_bits = 8;
  } else {
    s.colour_space = 2, s.encoding = 3, s.plane_bits = 0xFF;
    s.primary_bits[0] = s.primary_bits[1] = s.primary_bits[2] = 8;
  }
  s.compression_mode = 2;
  s.pjl_resolution_x = s.pjl_resolution_y = m_resolution;
  // A bitonal page is sent at the dots its rows were widened to, whatever the colour mode.
  const long long scaled_x = (long long)m_scale_h * m_resolution, scaled_y = (long long)m_scale_v * m_resolution;
  s.raster_resolution_x = bitonal ? int32_t(std::clamp<long long>(scaled_x, INT32_MIN, INT32_MAX)) : m_resolution;
  s.raster_resolution_y = bitonal ? int32_t(std::clamp<long long>(scaled_y, INT32_MIN, INT32_MAX)) : m_resolution;

  // The database again, for the hints of the job's media and quality.
  const uint32_t image_size = quix_load_file(m_database_path.c_str(), nullptr, 0);
  if (image_size) {
    job.image.reset(static_cast<uint8_t*>(std::calloc(1, image_size)));
    if (job.image && !quix_load_file(m_database_path.c_str(), job.image.get(), image_size)) job.image.reset();
  }
  void* image = job.image.get();
  const uint16_t media_id = uint16_t(m_media_id);
  auto query_failed = [this] {
    orlw::show_driver_error(m_model_index);
    throw HT_Error(get_resource_instance(), orlw::kErrWriterLoad, kSelf, L"m_plotter_io", orlw::kWorkfileRaster);
  };
  uint32_t modes = 0;
  if (!image) query_failed();
  quix3FilterMediaByMask(image, 0x10, 1);
  if (!quix3GetMediaModes(image, media_id, 1, &modes)) query_failed();
  m_priority_code = -1;
  if (m_opt_mode & 2) {
    if (!quix3SelectPriorityMode(image, media_id, 2)) query_failed();
    m_priority_code = 3;
  } else if (m_opt_mode & 4) {
    if (!quix3SelectPriorityMode(image, media_id, 4)) query_failed();
    m_priority_code = 2;
  }
  uint16_t pair[2] = {};
  if (quix3GetMediaPair(image, media_id, pair) != 1) query_failed();
  m_media_codes[0] = pair[0], m_media_codes[1] = pair[1];
  const BlockKey key{{uint16_t(m_print_method), uint16_t(m_res_flag)},
                     quix3GetQualityValue(image, media_id, uint16_t(m_print_method), uint16_t(m_res_flag))};
  if (!key.quality_value) {
    orlw::show_driver_error(m_model_index);
    throw HT_Severe_Error(get_resource_instance(), orlw::kErrDeviceInit, kSelf, L"", orlw::kWorkfileRaster);
  }
  uint32_t preproc_hint = 0;
  if (quix3PreprocHint(image, media_id, &key.selector, &preproc_hint) != 1)
    engine_failure(L"quix3PreprocHint", L"RASTER_Driver::begin_picture");
  const uint32_t preproc_flags = orlw::engine_flags_of_hint(preproc_hint);

  // The adjustment of the page: hbc2 for three planes (and bitonal pages), greyscale for one.
  const int8_t bright = int8_t(brightness->value);
  const int8_t saturation = !bitonal && m_strong_effective ? -15 : 0;
  auto make_block = [&](uint32_t size) {
    if (!size) engine_failure(L"hbc2_create_preproc");
    job.preproc_block.reset(static_cast<uint8_t*>(std::malloc(size)));
    if (!job.preproc_block) engine_failure(L"hbc2_create_preproc");
    return job.preproc_block.get();
  };
  if (grey_page) {
    void* block = make_block(hbc_create_preproc(0, 0, 0, 0, bright, 0, 0, nullptr, preproc_flags, nullptr));
    if (!hbc_create_preproc(0, 0, 0, 0, bright, 0, 0, nullptr, preproc_flags, block))
      engine_failure(L"hbc2_create_preproc");
    job.grey = static_cast<hbc_gray_preproc*>(block);
  } else {
    void* block = make_block(hbc2_create_preproc(nullptr, nullptr, saturation, 0, bright, 0, preproc_flags, nullptr));
    if (!hbc2_create_preproc(nullptr, nullptr, saturation, 0, bright, 0, preproc_flags, block))
      engine_failure(L"hbc2_create_preproc");
    job.hbc2 = static_cast<hbc2_preproc*>(block);
  }

  // The 3-D colour table of the job. Pages of 24 and 8 bits cannot go without it.
  uint32_t csc1_hint = 0;
  quix3Csc1Hint(image, media_id, &key.selector, &csc1_hint);
  if (!bitonal) {
    Block table;
    uint32_t table_size = 0;
    if (!read_whole_file(temp_file(m_temp_path, "csc1.tbl"), table, table_size))
      engine_failure(L"hbc2_create_csc1");
    const uint32_t flags = orlw::engine_flags_of_hint(csc1_hint);
    const uint32_t size = hbc2_create_csc1(table_size, table.get(), flags, nullptr);
    if (size) job.csc1_block.reset(static_cast<uint8_t*>(std::malloc(size)));
    if (!size || !job.csc1_block || !hbc2_create_csc1(table_size, table.get(), flags, job.csc1_block.get()))
      engine_failure(L"hbc2_create_csc1");
    job.csc1_bytes = std::move(table);
    job.csc1 = job.csc1_block.get();
  }
  if (job.hbc2) hbc2_set_preproc_format(job.hbc2, 0);
  if (job.grey) hbc_set_preproc_format(job.grey, 10);

  // The writer state of the job header.
  static_assert(sizeof s.paper_name <= sizeof m_paper_name);
  std::memcpy(s.paper_name, m_paper_name, sizeof s.paper_name);
  if (m_page_width > m_page_height) s.short_edge = 0;
  s.margin_top = tenths(double(extent.length) - double(area.y_max) + 0.795);
  s.margin_bottom = tenths(double(area.y_min) - 0.795);
  s.margin_left = tenths(double(area.x_min) - 0.795);
  s.margin_right = tenths(double(extent.width) - double(area.x_max) + 0.795);
  read_media_source_code();
  int16_t lowest[4];
  if (minimum_margins(m_model_index, m_media_source_code, lowest)) {
    int16_t* margins[4] = {&s.margin_top, &s.margin_bottom, &s.margin_left, &s.margin_right};
    for (int i = 0; i < 4; ++i) *margins[i] = std::max(*margins[i], lowest[i]);
  }
  if (bitonal) clear_table_paths();
  else set_table_paths(temp_file(m_temp_path, ""));
  const size_t width = size_t(std::max(m_buffer_width, 0));
  if (!allocate_row_buffer(width * 8)) return job_start_failed();

  if (ZEMOG_SendJobStart(job.stream, bitonal ? 1 : 0, m_paper_width_mm, m_paper_length_mm) < 0)
    return job_start_failed();
  write_page_start(job.stream);
  write_position(job.stream, 0, 0);
  write_raster_start(job.stream);

  std::vector<uint8_t> plane0(width * 4 + 4), plane1(width + 1), plane2(width + 1);
  std::vector<uint8_t> line(width * 4 + 4), converted(width * 4 + 4);
  const RowPlanes planes{{plane0.data(), plane1.data(), plane2.data()}, {plane0.size(), plane1.size(), plane2.size()}};
  const uint8_t* const out[3] = {plane0.data(), plane1.data(), plane2.data()};

  orlw::open_print_status(m_buffer_height);
  s.blank_rows = 0;

  // Colour work on the pixels of the planes at `at` (count of them), gathered into one line:
  // the 3-D table, then the adjustment. Every pixel is converted on its own, so a pixel's
  // result does not depend on its neighbours.
  std::vector<uint32_t> inked(width + 1);
  auto convert = [&](const uint32_t* at, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) {
      line[3 * k] = plane0[at[k]];
      line[3 * k + 1] = plane1[at[k]];
      line[3 * k + 2] = plane2[at[k]];
    }
    if (!hbc2_xform_csc1(job.csc1, line.data(), nullptr, count, converted.data()))
      engine_failure(L"hbc2_xform_csc1");
    if (grey_page) {
      if (!hbc_xform_preproc(job.grey, converted.data(), count, line.data())) engine_failure(L"hbc_xform_preproc3");
      for (uint32_t k = 0; k < count; ++k) plane0[at[k]] = line[k];
      return;
    }
    if (!hbc_xform_preproc3(job.hbc2, converted.data(), nullptr, count, line.data()))
      engine_failure(L"hbc_xform_preproc3");
    for (uint32_t k = 0; k < count; ++k) {
      plane0[at[k]] = line[3 * k];
      plane1[at[k]] = line[3 * k + 1];
      plane2[at[k]] = line[3 * k + 2];
    }
  };
  // What a white pixel becomes, worked out once.
  uint8_t white[3] = {255, 255, 255};
  if (!bitonal && width > 0) {
    plane0[0] = plane1[0] = plane2[0] = 255;
    inked[0] = 0;
    convert(inked.data(), 1);
    white[0] = plane0[0], white[1] = plane1[0], white[2] = plane2[0];
  }

  // Every row of the raster, from the top; the last one holds the host's row y = 0.
  const uint32_t pixels = uint32_t(std::clamp(m_page_width, 0, int(width)));
  const size_t bitonal_bytes = bitonal ? (size_t(pixels) * size_t(std::max(m_scale_h, 0)) + 7) / 8 : 0;
  Atil::DataBuffer row;
  bool written = true;
  for (int y = m_origin_y; y <= m_buffer_height - m_origin_y && written; ++y) {
    orlw::step_status_bar(orlw::StatusBar::ImageProcessing);
    if (m_job_monitor && m_job_monitor->job_status(HT_Job_Monitor::kCancelled)) {
      m_copy_count = 0;
      break;
    }
    const uint8_t* data = nullptr;
    size_t data_size = 0;
    if (job.rows->rowsRemaining() > 0) {
      job.rows->getNextRow(row);
      data = row.dataPtr();
      data_size = row.size();
    }
    InkedPixels inked_pixels{inked.data(), 0};
    const int blank = convert_row_to_planes(data, data_size, kind, rgb_to_grey != 0, m_buffer_width, planes,
                                            m_page_width, m_scale_h, output_colour_table, &inked_pixels);
    if (bitonal) {
      if (blank != kRowInked || m_scale_v < 1) {
        s.blank_rows += std::max(m_scale_v, 0);
        continue;
      }
      written = write_printed_row(job.stream, out, 1, bitonal_bytes, m_scale_v);
      continue;
    }
    // Blank rows are only counted, so they need no colour work.
    if (blank != kRowInked) {
      ++s.blank_rows;
      continue;
    }
    // White pixels take the engine's answer for white; the others go through the engine.
    const uint32_t count = inked_pixels.count;
    if (count < pixels) {
      // The runs of white between the inked pixels, plane by plane.
      uint8_t* planes_of_page[3] = {plane0.data(), plane1.data(), plane2.data()};
      for (int p = 0; p < (grey_page ? 1 : 3); ++p) {
        if (white[p] == 255) continue;  // the row's white pixels are 255 already
        uint32_t from = 0;
        for (uint32_t i = 0; i <= count; ++i) {
          const uint32_t to = i < count ? inked[i] : pixels;
          if (to > from) std::memset(planes_of_page[p] + from, white[p], to - from);
          from = to + 1;
        }
      }
    }
    if (count) convert(inked.data(), count);
    written = write_printed_row(job.stream, out, grey_page ? 1 : 3, pixels);
  }
  // Blank rows after the last printed one are not sent: the page ends there.
  job.release_engine();
  write_raster_end(job.stream);
  write_page_end(job.stream);
  write_job_end(job.stream);
  free_row_buffer();
  const bool stream_complete = job.stream.close() && written;
  if (m_copy_count < 1) return;
  if (!stream_complete) job_file_failure(L"Zemo.dat write", L"Zemo.dat");

  // Wrapping and sending.
  auto* attr = static_cast<MRTALib_Attr*>(HT_Object::operator new(sizeof(MRTALib_Attr)));
  if (!attr) return orlw::show_debug_error(L"(AttrP)malloc()");
  struct Record {
    MRTALib_Attr* p;
    ~Record() { HT_Object::operator delete(p); }
  } record{attr};
  if (MRTALib_Open(attr) != MRTALIB_OK) return orlw::show_debug_error(L"MRTALib_Open()");
  const std::string job_path = temp_file(m_temp_path, "MRTA.dat");
  orlw::fill_job_attributes(*this, *attr);
  if (orlw::wrap_job_with_mrta(attr, stream_path.c_str(), job_path.c_str()) != 0)
    job_file_failure(L"wrap_job_with_mrta()", L"MRTA.dat");
  if (!orlw::send_job_file(*this, job_path.c_str(), m_copy_count))
    job_file_failure(L"MRTA.dat read", L"MRTA.dat");
}
