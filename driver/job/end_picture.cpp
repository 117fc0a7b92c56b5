// Page output: the finished page raster, row by row through the colour engine, into the job
// stream file, which is then wrapped and sent once per copy while the Print Status window
// shows progress. The stages are in page_output.h; this is the order they run in and what
// the device gives them.
#include <memory>
#include <string>

#include "app/application.h"
#include "app/messages.h"
#include "common/driver_tables.h"
#include "driver/device/output_colours.h"
#include "driver/device/raster_driver.h"
#include "driver/error_texts.h"
#include "driver/job/job_state.h"
#include "driver/job/page_output.h"
#include "driver/job/print_status.h"
#include "driver/job/zemo_writer.h"
#include "heidi/ht_exception.h"
#include "plotcfg/ht_plotter_definition.h"
#include "plotcfg/ht_shoebox.h"

namespace {

// The file-name part of a plot file name (after the drive and the folders).
std::wstring file_name_part(const std::wstring& path) {
  size_t start = path.find_last_of(L"\\/");
  start = start == std::wstring::npos ? (path.size() >= 2 && path[1] == L':' ? 2 : 0) : start + 1;
  return path.substr(start);
}

// Everything one page output holds once the plotter output is open. Whatever way end_picture
// leaves, the engine blocks and buffers are freed, the stream file closed, the Print Status
// window and the plotter output closed, and the page raster released.
struct PageOutput {
  explicit PageOutput(RASTER_Driver& device) : d(device) {}
  ~PageOutput() {
    engine.release();
    rows.reset();
    free_row_buffer();
    orlw::close_print_status();
    if (d.m_plotter_io) d.m_plotter_io->close_output();
    d.job().monitor = nullptr;
    d.m_raster_buffer.release_image();
  }
  PageOutput(const PageOutput&) = delete;
  PageOutput& operator=(const PageOutput&) = delete;

  RASTER_Driver& d;
  std::unique_ptr<Atil::RowProvider> rows;
  JobStreamFile stream;
  orlw::PageEngine engine;
};

}  // namespace

void RASTER_Driver::end_picture() {
  // The job's folder goes with the job, whatever way page output ends.
  struct ReleaseJobFolder {
    RASTER_Driver& d;
    ~ReleaseJobFolder() { d.release_job_folder(); }
  } release_job_folder_at_end{*this};
  auto abandon = [this] {
    job().monitor = nullptr;
    m_raster_buffer.release_image();
  };
  if (!job().valid) return abandon();
  if (m_page.m_color_system < 0 || m_page.m_color_system > 2) {
    abandon();
    throw HT_Severe_Error(get_resource_instance(), orlw::kErrDeviceInit, orlw::kEndPicture,
                          orlw::load_error_text(orlw::kErrColorSystem).c_str(), orlw::kWorkfileRaster);
  }
  if (job().cancelled()) return abandon();
  // Settings that pick table rows are outside input; a job whose rows do not exist stops here.
  const orlw::NamedValueEntry* brightness = orlw::BrightnessTable.row(job().brightness_index);
  if (!brightness || setting_out_of_range()) {
    orlw::show_driver_error(m_config.m_model_index);
    return abandon();
  }

  std::wstring plot_file;
  HT_Shoebox* shoebox = m_definition ? m_definition->get_shoebox() : nullptr;
  HT_Host_Shoebox* host = shoebox ? shoebox->get_application_shoebox() : nullptr;
  if (host && host->get_plot_file_name()) plot_file = host->get_plot_file_name();

  if (!m_plotter_io || !m_plotter_io->open_output()) {
    abandon();
    throw HT_Error(get_resource_instance(), orlw::kErrWriterLoad, orlw::kEndPicture, L"m_plotter_io",
                   orlw::kWorkfileRaster);
  }
  PageOutput out(*this);
  out.rows.reset(m_raster_buffer.make_row_provider(0, m_page.m_origin_y));
  if (!out.rows) return;

  if (job().copy_count >= 2 && !file_name_part(plot_file).empty()) job().copy_count = 1;

  auto job_start_failed = [] { orlw::show_debug_error(L"ZEMOG_SendJobStart()"); };
  if (!out.stream.create(orlw::job_file(job(), orlw::kStreamFileName).c_str())) return job_start_failed();

  const orlw::PageFormat page =
      orlw::page_format(m_page.m_color_system, palette_is_grey, rgb_to_grey, output_colour_table);
  const orlw::PageGeometry geometry{m_page.m_resolution, m_page.m_buffer_width, m_page.m_buffer_height,
                                    m_page.m_origin_y,   m_page.m_page_width,   m_page.m_page_height};
  orlw::set_up_engine(out.engine, job(), page, int8_t(brightness->value), m_config.m_model_index);
  read_media_source_code();
  if (!orlw::start_job_stream(out.stream, job(), page, geometry, orlw::media_geometry(m_definition),
                              m_config.m_model_index))
    return job_start_failed();
  const bool stream_complete = orlw::write_page(out.stream, *out.rows, out.engine, page, geometry, job());
  const orlw::JobHeaderSettings settings{m_config.m_model_index, m_config.m_dry_page,  m_config.m_dry_scan,
                                         m_config.m_safty_lead,  m_config.m_cut_speed, m_config.m_paper_head_edge};
  orlw::wrap_and_send(job(), settings, stream_complete,
                      [this](const void* bytes, int count) { return write_output(bytes, count); });
}
