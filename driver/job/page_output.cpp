#include "driver/job/page_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/application.h"
#include "app/messages.h"
#include "colour/colour.h"
#include "colour/row_transform.h"
#include "common/driver_tables.h"
#include "driver/error_texts.h"
#include "driver/job/engine_flags.h"
#include "driver/job/page_rows.h"
#include "driver/job/print_status.h"
#include "driver/job/zemo_rows.h"
#include "driver/job/zemo_writer.h"
#include "heidi/ht_exception.h"
#include "plotcfg/ht_plotter_definition.h"
#include "win32/text.h"

namespace orlw {

namespace {

// An image-processing failure: the Debug box naming the function that failed, then a warning
// to the host.
[[noreturn]] void engine_failure(const wchar_t* function, const wchar_t* method = kEndPicture) {
  show_debug_error(function);
  throw HT_Warning(get_resource_instance(), kErrImageCreation, method, L"", kWorkfileRaster);
}

// A job file that could not be written or read back: the job is lost, and both the user and
// the host are told.
[[noreturn]] void job_file_failure(const wchar_t* function, const wchar_t* file) {
  show_debug_error(function);
  throw HT_Error(get_resource_instance(), kErrStoreFile, kEndPicture, file, kWorkfileRaster);
}

// Tenths of a millimetre, rounded as the printer expects, kept inside 16 bits.
int16_t tenths(double mm) {
  const double v = std::trunc(mm * 10.0 + 0.5);
  if (!(v == v)) return 0;
  return int16_t(std::clamp(v, -32768.0, 32767.0));
}

// Whole millimetres of a size, 0 when it is no number.
int whole_mm(float mm) { return std::isfinite(mm) ? int(std::clamp(double(mm), -1e9, 1e9)) : 0; }

// The lowest margins of a model and media source (tenths of a millimetre), or none.
bool minimum_margins(int model, int source, int16_t out[4]) {
  const orlw::ModelSource* row = orlw::model_source(model, source);
  if (!row) return false;
  std::copy(std::begin(row->margins), std::end(row->margins), out);
  return true;
}

// A whole file read into a block; false when it cannot be opened or read whole.
bool read_whole_file(const std::string& path, HeapBlock& bytes, uint32_t& size) {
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

}  // namespace

std::string job_file(const JobState& job, const char* name) {
  std::string path = wintext::native_path(job.temp_path);
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path + name;
}

PageFormat page_format(int color_system, bool palette_is_grey, bool rgb_to_grey, const int (*colours)[3]) {
  PageFormat page;
  page.pixels = color_system == 1 ? kPixelRgb32 : color_system == 0 ? kPixelIndex8 : kPixelBits;
  page.bitonal = page.pixels == kPixelBits;
  page.grey = !page.bitonal && (palette_is_grey || rgb_to_grey);
  page.rgb_to_grey = rgb_to_grey;
  page.colours = colours;
  return page;
}

MediaGeometry media_geometry(const HT_Plotter_Definition* definition) {
  HT_Plotter_Configuration* config = definition ? definition->get_plotter_configuration() : nullptr;
  HT_Plotter_Capabilities* caps = definition ? definition->get_plotter_capabilities() : nullptr;
  const HT_Media_Configuration* media = config ? config->get_media_configuration() : nullptr;
  const HT_Media_Capabilities* media_caps = caps ? caps->get_media_capabilities() : nullptr;
  MediaGeometry geometry;
  if (media) {
    geometry.area = media->get_printable_area();
    const HT_Media_Size* size = media_caps ? media_caps->find_size(media->get_size_name()) : nullptr;
    const HT_Media_Description* description =
        size ? media_caps->find_description(size->get_description_name()) : nullptr;
    if (description) geometry.extent = description->get_extent();
  }
  return geometry;
}

bool read_engine_hints(const void* image, uint16_t media_id, const QualitySelector& quality, EngineHints& hints) {
  uint32_t preproc = 0, csc1 = 0;
  if (quix3PreprocHint(image, media_id, &quality, &preproc) != 1) return false;
  quix3Csc1Hint(image, media_id, &quality, &csc1);
  hints.preproc = engine_flags_of_hint(preproc);
  hints.csc1 = engine_flags_of_hint(csc1);
  return true;
}

void PageEngine::release() {
  if (csc1) hbc2_destroy_csc1(csc1);
  if (hbc2) hbc2_destroy_preproc(hbc2);
  if (grey) hbc_destroy_preproc(grey);
  csc1 = nullptr, hbc2 = nullptr, grey = nullptr;
  csc1_block.reset(), csc1_bytes.reset(), preproc_block.reset();
}

void set_up_engine(PageEngine& engine, const JobState& job, const PageFormat& page, int8_t brightness,
                   int model_index) {
  // The database again, for the hints of the job's media and quality.
  HeapBlock loaded;
  const uint32_t image_size = quix_load_file(job.database_path.c_str(), nullptr, 0);
  if (image_size) {
    loaded.reset(static_cast<uint8_t*>(std::calloc(1, image_size)));
    if (loaded && !quix_load_file(job.database_path.c_str(), loaded.get(), image_size)) loaded.reset();
  }
  void* image = loaded.get();
  auto query_failed = [model_index] {
    show_driver_error(model_index);
    throw HT_Error(get_resource_instance(), kErrWriterLoad, kEndPicture, L"m_plotter_io", kWorkfileRaster);
  };
  if (!image || !select_job_media(image, job.media_id, job.priority)) query_failed();
  if (!job.key.quality_value) {
    show_driver_error(model_index);
    throw HT_Severe_Error(get_resource_instance(), kErrDeviceInit, kEndPicture, L"", kWorkfileRaster);
  }
  EngineHints hints;
  if (!read_engine_hints(image, job.media_id, job.key.quality, hints))
    engine_failure(L"quix3PreprocHint", L"RASTER_Driver::begin_picture");
  loaded.reset();

  // The adjustment of the page: hbc2 for three planes (and bitonal pages), greyscale for one.
  const int8_t saturation = !page.bitonal && job.strong_effective ? -15 : 0;
  auto make_block = [&](uint32_t size) {
    if (!size) engine_failure(L"hbc2_create_preproc");
    engine.preproc_block.reset(static_cast<uint8_t*>(std::malloc(size)));
    if (!engine.preproc_block) engine_failure(L"hbc2_create_preproc");
    return engine.preproc_block.get();
  };
  if (page.grey) {
    void* block = make_block(hbc_create_preproc(0, 0, 0, 0, brightness, 0, 0, nullptr, hints.preproc, nullptr));
    if (!hbc_create_preproc(0, 0, 0, 0, brightness, 0, 0, nullptr, hints.preproc, block))
      engine_failure(L"hbc2_create_preproc");
    engine.grey = static_cast<hbc_gray_preproc*>(block);
  } else {
    void* block =
        make_block(hbc2_create_preproc(nullptr, nullptr, saturation, 0, brightness, 0, hints.preproc, nullptr));
    if (!hbc2_create_preproc(nullptr, nullptr, saturation, 0, brightness, 0, hints.preproc, block))
      engine_failure(L"hbc2_create_preproc");
    engine.hbc2 = static_cast<hbc2_preproc*>(block);
  }

  // The 3-D colour table of the job. Pages of 24 and 8 bits cannot go without it.
  if (!page.bitonal) {
    HeapBlock table;
    uint32_t table_size = 0;
    if (!read_whole_file(job_file(job, "csc1.tbl"), table, table_size)) engine_failure(L"hbc2_create_csc1");
    const uint32_t size = hbc2_create_csc1(table_size, table.get(), hints.csc1, nullptr);
    if (size) engine.csc1_block.reset(static_cast<uint8_t*>(std::malloc(size)));
    if (!size || !engine.csc1_block || !hbc2_create_csc1(table_size, table.get(), hints.csc1, engine.csc1_block.get()))
      engine_failure(L"hbc2_create_csc1");
    engine.csc1_bytes = std::move(table);
    engine.csc1 = engine.csc1_block.get();
  }
  if (engine.hbc2) hbc2_set_preproc_format(engine.hbc2, 0);
  if (engine.grey) hbc_set_preproc_format(engine.grey, 10);
}

bool start_job_stream(JobStreamFile& stream, JobState& job, const PageFormat& page, const PageGeometry& geometry,
                      const MediaGeometry& media, int model_index) {
  reset_stream_state();
  ZemoWriterState& s = zemo_writer_state;
  if (page.bitonal) {
    s.colour_space = 5, s.encoding = 6, s.plane_bits = 1;
  } else if (page.grey) {
    s.colour_space = 2, s.encoding = 1, s.plane_bits = 8;
  } else {
    s.colour_space = 2, s.encoding = 3, s.plane_bits = 0xFF;
    s.primary_bits[0] = s.primary_bits[1] = s.primary_bits[2] = 8;
  }
  s.compression_mode = 2;
  const int resolution = geometry.resolution;
  s.pjl_resolution_x = s.pjl_resolution_y = resolution;
  // A bitonal page is sent at the dots its rows were widened to, whatever the colour mode.
  const long long scaled_x = (long long)job.scale_h * resolution, scaled_y = (long long)job.scale_v * resolution;
  s.raster_resolution_x = page.bitonal ? int32_t(std::clamp<long long>(scaled_x, INT32_MIN, INT32_MAX)) : resolution;
  s.raster_resolution_y = page.bitonal ? int32_t(std::clamp<long long>(scaled_y, INT32_MIN, INT32_MAX)) : resolution;

  static_assert(sizeof s.paper_name <= sizeof job.paper_name);
  std::memcpy(s.paper_name, job.paper_name, sizeof s.paper_name);
  if (geometry.page_width > geometry.page_height) s.short_edge = 0;
  const HT_Printable_Area& area = media.area;
  const HT_Media_Extent& extent = media.extent;
  s.margin_top = tenths(double(extent.length) - double(area.y_max) + 0.795);
  s.margin_bottom = tenths(double(area.y_min) - 0.795);
  s.margin_left = tenths(double(area.x_min) - 0.795);
  s.margin_right = tenths(double(extent.width) - double(area.x_max) + 0.795);
  int16_t lowest[4];
  if (minimum_margins(model_index, job.media_source_code, lowest)) {
    int16_t* margins[4] = {&s.margin_top, &s.margin_bottom, &s.margin_left, &s.margin_right};
    for (int i = 0; i < 4; ++i) *margins[i] = std::max(*margins[i], lowest[i]);
  }
  if (page.bitonal) clear_table_paths();
  else set_table_paths(job_file(job, ""));
  const size_t width = size_t(std::max(geometry.buffer_width, 0));
  if (!allocate_row_buffer(width * 8)) return false;

  job.paper_width_mm = whole_mm(extent.width);
  job.paper_length_mm = whole_mm(extent.length);
  if (ZEMOG_SendJobStart(stream, page.bitonal ? 1 : 0, job.paper_width_mm, job.paper_length_mm) < 0) return false;
  write_page_start(stream);
  write_position(stream, 0, 0);
  write_raster_start(stream);
  return true;
}

bool write_page(JobStreamFile& stream, Atil::RowProvider& rows, PageEngine& engine, const PageFormat& page,
                const PageGeometry& geometry, JobState& job) {
  const bool bitonal = page.bitonal, grey_page = page.grey;
  const size_t width = size_t(std::max(geometry.buffer_width, 0));
  std::vector<uint8_t> plane0(width * 4 + 4), plane1(width + 1), plane2(width + 1);
  std::vector<uint8_t> line(width * 4 + 4), converted(width * 4 + 4);
  const RowPlanes planes{{plane0.data(), plane1.data(), plane2.data()}, {plane0.size(), plane1.size(), plane2.size()}};
  const uint8_t* const out[3] = {plane0.data(), plane1.data(), plane2.data()};

  open_print_status(geometry.buffer_height);
  ZemoWriterState& s = zemo_writer_state;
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
    if (!hbc2_xform_csc1(engine.csc1, line.data(), nullptr, count, converted.data()))
      engine_failure(L"hbc2_xform_csc1");
    if (grey_page) {
      if (!hbc_xform_preproc(engine.grey, converted.data(), count, line.data())) engine_failure(L"hbc_xform_preproc3");
      for (uint32_t k = 0; k < count; ++k) plane0[at[k]] = line[k];
      return;
    }
    if (!hbc_xform_preproc3(engine.hbc2, converted.data(), nullptr, count, line.data()))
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

  // The colour work in one pass per row, chunk by chunk on planes, when it takes the page's
  // objects; else every row is split into planes first and its inked pixels converted as above.
  RowTransform transform;
  const bool one_pass = !bitonal && transform.set_up(engine.csc1, engine.hbc2, engine.grey);

  // Every row of the raster, from the top; the last one holds the host's row y = 0.
  const uint32_t pixels = uint32_t(std::clamp(geometry.page_width, 0, int(width)));
  const size_t bitonal_bytes = bitonal ? (size_t(pixels) * size_t(std::max(job.scale_h, 0)) + 7) / 8 : 0;
  // Two row buffers: the one-pass path keeps the last printed row in one while it reads into the
  // other. A row the same as the last printed one (the long stretches of a drawing between its
  // horizontal lines) prints the same bytes, so the coded planes kept in the row buffer go out
  // again without colour work or coding.
  Atil::DataBuffer row_buffers[2];
  int printed_buffer = -1;  // the buffer of the last printed row, while its coded planes are kept
  CodedRow coded;
  bool written = true;
  for (int y = geometry.origin_y; y <= geometry.buffer_height - geometry.origin_y && written; ++y) {
    step_status_bar(StatusBar::ImageProcessing);
    if (job.cancelled()) {
      job.copy_count = 0;
      break;
    }
    const int into = printed_buffer == 0 ? 1 : 0;
    Atil::DataBuffer& row = row_buffers[into];
    const uint8_t* data = nullptr;
    size_t data_size = 0;
    if (rows.rowsRemaining() > 0) {
      rows.getNextRow(row);
      data = row.dataPtr();
      data_size = row.size();
    }
    if (one_pass) {
      if (printed_buffer >= 0 && data && coded.kept) {
        const Atil::DataBuffer& printed = row_buffers[printed_buffer];
        if (printed.size() == data_size && std::memcmp(printed.dataPtr(), data, data_size) == 0) {
          written = write_coded_row(stream, coded);
          continue;
        }
      }
      // Blank rows are only counted, so they need no colour work.
      if (colour_row_to_planes(data, data_size, page.pixels, page.rgb_to_grey, geometry.buffer_width, planes,
                               geometry.page_width, page.colours, transform, white) != kRowInked) {
        ++s.blank_rows;
        continue;
      }
      written = write_printed_row(stream, out, grey_page ? 1 : 3, pixels, 1, &coded);
      printed_buffer = into;
      continue;
    }
    InkedPixels inked_pixels{inked.data(), 0};
    const int blank = convert_row_to_planes(data, data_size, page.pixels, page.rgb_to_grey, geometry.buffer_width,
                                            planes, geometry.page_width, job.scale_h, page.colours, &inked_pixels);
    if (bitonal) {
      if (blank != kRowInked || job.scale_v < 1) {
        s.blank_rows += std::max(job.scale_v, 0);
        continue;
      }
      written = write_printed_row(stream, out, 1, bitonal_bytes, job.scale_v);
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
    written = write_printed_row(stream, out, grey_page ? 1 : 3, pixels);
  }
  // Blank rows after the last printed one are not sent: the page ends there.
  engine.release();
  write_raster_end(stream);
  write_page_end(stream);
  write_job_end(stream);
  free_row_buffer();
  return stream.close() && written;
}

void wrap_and_send(const JobState& job, const JobHeaderSettings& settings, bool stream_complete,
                   const OutputWriter& write) {
  if (job.copy_count < 1) return;
  if (!stream_complete) job_file_failure(L"Zemo.dat write", L"Zemo.dat");

  auto* attr = static_cast<MRTALib_Attr*>(HT_Object::operator new(sizeof(MRTALib_Attr)));
  if (!attr) return show_debug_error(L"(AttrP)malloc()");
  struct Record {
    MRTALib_Attr* p;
    ~Record() { HT_Object::operator delete(p); }
  } record{attr};
  if (MRTALib_Open(attr) != MRTALIB_OK) return show_debug_error(L"MRTALib_Open()");
  const std::string stream_path = job_file(job, kStreamFileName), job_path = job_file(job, kJobFileName);
  fill_job_attributes(job, settings, *attr);
  if (wrap_job_with_mrta(attr, stream_path.c_str(), job_path.c_str()) != 0)
    job_file_failure(L"wrap_job_with_mrta()", L"MRTA.dat");
  if (!send_job_file(job, job_path.c_str(), write)) job_file_failure(L"MRTA.dat read", L"MRTA.dat");
}

}  // namespace orlw
