/*
 * Provides the drawing actions the host calls, each of which records the device as the current
 * renderer. The dot and polytriangle actions also ask the job monitor whether the job was
 * cancelled. When it was, they empty the page raster. The image and clear actions only record the
 * renderer.
 */
#include "driver/rasterdraw.h"

#include "driver/raster.h"

namespace {

// Entry of every drawing action: note the renderer, then give up when the job was cancelled.
bool begin_action(RASTER_Driver* device) {
  device->set_current_renderer(device);
  // Without a monitor the job is never treated as cancelled. Releasing the image leaves a raster
  // of width and height 0.
  if (device->m_job_monitor && device->m_job_monitor->job_status(HT_Job_Monitor::kCancelled)) {
    device->m_raster_buffer.release_image();
    return false;
  }
  return true;
}

}  // namespace

void raster_plotter_draw_dci_dot(HT_Renderer_Data* renderer, const HT_Rendition&, const HT_DCI_Point*,
                                 const uint32_t*) {
  begin_action(static_cast<RASTER_Driver*>(renderer));
}

void raster_plotter_draw_dci_polytriangle(HT_Renderer_Data* renderer, const HT_Rendition&, int,
                                          const HT_DCI_Point*) {
  begin_action(static_cast<RASTER_Driver*>(renderer));
}

void raster_plotter_draw_dci_image_float(HT_Renderer_Data* renderer, const HT_Rendition&, const HT_Point*,
                                         const HT_Shared_Image*) {
  static_cast<RASTER_Driver*>(renderer)->set_current_renderer(renderer);
}

void raster_plotter_draw_dci_image(HT_Renderer_Data* renderer, const HT_Rendition&, const HT_DCI_Point*,
                                   const HT_Shared_Image*) {
  static_cast<RASTER_Driver*>(renderer)->set_current_renderer(renderer);
}

void raster_plotter_clear_drawing_buffer(HT_Renderer_Data* renderer) {
  static_cast<RASTER_Driver*>(renderer)->set_current_renderer(renderer);
}
