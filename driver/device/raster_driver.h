// The device object the host renders every plot into.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "driver/device/dot_run.h"
#include "driver/device/raster_buffer.h"
#include "driver/export.h"
#include "heidi/ht_palette.h"
#include "heidi/ht_renderer.h"
#include "heidi/ht_string.h"
#include "plotcfg/ht_plotter_io.h"

namespace orlw {
// The print job's state belongs to driver/job/, which depends on the device and not the
// reverse: the device only holds it.
struct JobState;
// Deletes a job state; defined beside the type, in driver/job/.
struct JobStateDelete {
  void operator()(JobState* job) const noexcept;
};
}  // namespace orlw

class RASTER_Driver final : public HT_Plotter_Device_Data {
 public:
  RASTER_Driver();
  ~RASTER_Driver() override;  // 0
  RASTER_Driver(const RASTER_Driver&) = delete;
  RASTER_Driver& operator=(const RASTER_Driver&) = delete;

  int null_query() override;                                           // 1
  const HT_Renderer_Options& renderer_options_const() const override;  // 2
  HT_Renderer_Options& renderer_options() override;                    // 3
  HT_Option_Table& option_table() override;                            // 6
  int establish_configuration() override;                              // 7
  // Prepares the print job: the page raster, the checks of the job against the model's
  // parameter database and the job's table files, with what it worked out in job(). A job
  // that cannot print is told to the user and left invalid (job().valid 0); failures of the
  // page raster are thrown.
  void begin_picture(HT_Document_Info* info) override;  // 9
  // Converts the finished page row by row into the job stream file, wraps it into the job
  // file and sends that once per copy, with the Print Status window open meanwhile.
  void end_picture() override;  // 11
  // Brings the page raster up to date: the fill dots the device gathered are written.
  void update(const HT_Int_Rectangle& area) override;  // 13
  void empty_hook() override;                          // 15
  // Builds the device's own definition from copies of the host's parts, reads the custom
  // settings and sets up the palette.
  void set_plotter_definition(const HT_Plotter_Definition* host) override;      // 16
  void set_error_handler(HT_Smart_Pointer<HT_Error_Handler> handler) override;  // 17
  // A fresh definition of the driver, which the caller owns.
  HT_Plotter_Definition* get_plotter_definition() override;  // 18

  // The device's own operations.
  // Colour system, palette and image action of the configuration taken over last.
  virtual void spd_initialize_palette();                                                // 29
  virtual int is_cancelled();                                                           // 30
  virtual void set_current_renderer(void* renderer) { s_current_renderer = renderer; }  // 31
  // Writes through the plotter output; answers 1 when this call failed, else 0. After one
  // short write the rest of the picture's bytes are dropped.
  virtual int write_output(const void* bytes, int count);  // 32
  // Values of the plot configuration the print job needs (begin_picture calls them): the
  // colour flag and depth into the device, the others into job() (defined in driver/job/).
  virtual void read_color_depth();        // 33
  virtual void read_media_source_code();  // 34
  virtual void read_paper_name();         // 35
  virtual void read_copy_count();         // 36
  virtual void read_printable_area();     // 37
  virtual void read_media_flag();         // 38

  // Renderer set-up once the colour system is known: palette, renderer options, image action.
  void set_up_colour_system(int color_system);
  // Resolution, page and buffer size, dot action and renderer options from the printable
  // area (x min, x max, y min, y max): millimetres scaled by the resolution when `scaled`,
  // else taken as they are.
  void set_up_page(bool scaled, const float area[4], float dpi_x, float dpi_y);
  // The custom settings of the configuration taken over last, into the device's fields.
  void read_custom_settings();
  // The key of the first custom setting this job reads whose value is no row of the table it
  // selects from, or null when all are rows: the model and the job header's drying times,
  // margin, cut speed and head edge always; the matching when a colour page takes its colour
  // table by it; the brightness of the job's colour mode. Reads the colour depth and flag.
  const wchar_t* setting_out_of_range() const;
  // The brightness row of the job: the brightness setting of its colour mode (the colour
  // depth decides the mode), or the middle row 2 when the mode has none; `key` takes the
  // setting's key, or -1 for none.
  int job_brightness(int* key = nullptr) const;
  // The field a custom setting is kept in, by key (null store and load: the device never reads
  // it); made from common/custom_settings.def.
  struct SettingField;
  static const SettingField& setting_field(int key);

  // Removes the job's own temporary folder, when the device holds one, and forgets its path.
  void release_job_folder();

  // Keeps a copy of the host's document info.
  void copy_document_info(const HT_Document_Info& info);

  // The renderer the last drawing action worked for (module state that nothing reads).
  static void* current_renderer() { return s_current_renderer; }

  // Fills the device's quality tables with the print methods and qualities of m_media_id that
  // print at m_resolution; 0 when a quality query of the database image failed.
  int match_resolution(const void* image);
  // 1 when the path names a file or folder, else 0.
  static int file_exists(const wchar_t* path);

  // The plotter output the host's job goes to, and the page raster the drawing actions draw
  // into (made by begin_picture, released when page output ends).
  HT_Smart_Pointer<HT_Plotter_IO> m_plotter_io;
  Raster_Buffer m_raster_buffer;
  // Written by the drawing actions: the dots of the fill under way not yet written (dot_run.h).
  orlw::draw::Dot_Run m_dot_run;

  // Written by configuration intake: the custom settings the device keeps (read_custom_settings,
  // custom_settings.def's field column) and the colour flag and depth (read_color_depth).
  struct ConfigurationValues {
    uint32_t m_back_color = 0;
    int m_color_flag = 0, m_color_depth = 0;
    int m_model_index = 0;
    int m_media_id = 0;
    int m_opt_mode = 0, m_print_method = 0, m_res_flag = 0, m_selected_color = 0, m_selected_mono = 0;
    int m_paper_head_edge = 0, m_dry_scan = 0, m_dry_page = 0, m_safty_lead = 0, m_cut_speed = 0;
    int m_color_match = 0, m_bright_color = 0, m_bright_cad = 0, m_bright_mono = 0, m_bright_bkink = 0;
    int m_strong_color = 0, m_strong_cad = 0;
  };
  // Written by renderer set-up: the colour system and palette (set_up_colour_system), the
  // resolution and the page and drawing-buffer geometry (set_up_page).
  struct PageSetup {
    int m_resolution = 0;
    int m_color_system = 0;
    HT_Palette m_palette;
    int m_buffer_width = 0, m_buffer_height = 0;
    int m_origin_x = 0, m_origin_y = 0;
    int m_page_width = 0, m_page_height = 0;
  };
  // Written for each picture: by job preparation (begin_picture) the document info and the
  // page raster's format; the image serial by begin_picture and each image drawn; whether a
  // write to the plotter output failed by write_output.
  struct PictureValues {
    HT_Document_Info m_document_info;
    int m_image_serial = 1;
    int m_raster_bits_code = 3;
    int m_raster_data_type = 3;
    bool m_write_failed = false;
  };
  ConfigurationValues m_config;
  PageSetup m_page;
  PictureValues m_picture;

  // The print job that begin_picture prepares and end_picture prints, made on first use
  // (driver/job/job_state.cpp). The device's own code never reads it: what the drawing needs
  // of the job it asks through job_cancelled.
  orlw::JobState& job();
  const orlw::JobState& job() const;
  // Whether the job's monitor says the user cancelled the job, as is_cancelled answers: asked
  // by the drawing actions for every dot, so inline, through the monitor's place in the job
  // (noted when job() makes the job; no job, no monitor).
  bool job_cancelled() const {
    HT_Job_Monitor* monitor = m_job_monitor ? *m_job_monitor : nullptr;
    return monitor && monitor->job_status(HT_Job_Monitor::kCancelled);
  }

 private:
  static inline void* s_current_renderer = nullptr;
  mutable std::unique_ptr<orlw::JobState, orlw::JobStateDelete> m_job;
  mutable HT_Job_Monitor* const* m_job_monitor = nullptr;  // the job's monitor field, once made
};

extern "C" ORLW_EXPORT HT_Plotter_Device_Data* HD_Create_Plotter_Device();
