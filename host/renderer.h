// The host's renderer: turns a drawing into the device's drawing actions, as the CAD host's
// renderer would. Lines become strips of two triangles, polygons triangle strips (convex) or
// single triangles, texts stroked lines, hatches lines clipped to their boundary through the
// visible region, pictures images cut to the device's page and handed to the image actions, or
// streamed in bands.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "heidi/ht_draw_routines.h"
#include "host/drawing.h"
#include "host/png_image.h"

class HT_Plotter_Definition;

namespace plothost {

// Device pixels per inch of a configured plot: the selected resolution across the medium, or
// 100 for a medium whose areas the device takes in pixels (and when the plot has none).
double plot_resolution(const HT_Plotter_Definition& definition);

// The printable area of a configured plot in millimetres; 0 x 0 when the plot has no medium.
struct PlotArea {
  double width_mm = 0, height_mm = 0;
};
PlotArea plot_area(const HT_Plotter_Definition& definition);

// What one statement may cost at the job's resolution; prepare refuses a statement beyond it.
// A hatch: its lines (those that cross the window) x their width in pixels x (1 + the most
// boundary edges one device row crosses), the last factor being what the visible region's
// answer for each pixel costs.
inline constexpr double kMaxHatchWork = 30000;
// A visible region (a clip, a hatch's boundary, a polygon filled through one): its edges, each
// counted once for every device row it spans.
inline constexpr double kMaxRegionCrossings = 4 << 20;
// A line or a text: the pixels its segments cover, (length + width) x width each, counted
// within the window.
inline constexpr double kMaxStrokePixels = double(1 << 30);

class Renderer {
 public:
  // Coordinates in millimetres become device pixels at `dots_per_inch`. The device's
  // renderer options (colour system, palette) are read when a drawing is rendered.
  // `sheet` is the plot's printable area: it stands for the device's window until the device
  // has one, for prepare's checks.
  Renderer(HT_Renderer_Data* device, double dots_per_inch, PlotArea sheet = {});
  Renderer(const Renderer&) = delete;  // the sized pictures point into its own files
  Renderer& operator=(const Renderer&) = delete;

  // Reads each picture file of the drawing once (a file is known by its device and inode, not
  // its name), sizes every picture and checks the statements whose work depends on the device's
  // pixel against their bounds (a hatch's lines at least a pixel apart, the bounds above);
  // false with the statement's line and the reason when one cannot be drawn. Nothing is drawn
  // then.
  bool prepare(const Drawing& drawing, std::string& error);
  // After prepare: a drawing whose size passes the printable area, said in one line; else empty.
  const std::string& warning() const { return m_warning; }
  // Told after each statement drawn: the work done so far and the whole drawing's, in device
  // pixels roughly (the pixels a statement covers), so a big picture counts for more than a line.
  using Progress = std::function<void(double done, double total)>;
  // Draws every statement through the device's action table, telling `progress` (when given)
  // after each. A visible region the host allocator refuses throws the host's HT_Error, so the
  // plot fails rather than drawing unclipped.
  void render(const Drawing& drawing, const Progress& progress = nullptr);

 private:
  struct Point {
    double x, y;  // device pixels
  };

  struct Hatch {
    double spacing, ux, uy, nx, ny, t0, t1, u0, u1;
    bool empty;
  };

  HT_DCI_Point pixel(const Point& p) const;
  Hatch hatch_lines(const std::vector<Point>& boundary, const Statement& s, int window_width, int window_height) const;
  void window(int& width, int& height) const;
  double stroke_pixels(const std::vector<Point>& points, double window_pixels) const;
  std::string check_work(const Statement& s) const;
  Point to_device(double x_mm, double y_mm) const;
  std::vector<Point> points_of(const Statement& s, size_t first) const;
  void set_colour(int red, int green, int blue);
  uint32_t colour_argument() const;

  void line(const Point& a, const Point& b);
  void polyline(const std::vector<Point>& points);
  void polygon(const std::vector<Point>& points);
  void filled_through_region(const std::vector<Point>& points);
  void hatch(const Statement& s);
  void text(const Statement& s);
  void picture(const Statement& s, const ScaledPicture& image);
  HT_Contour_Set_Data* region_of(const std::vector<Point>& points) const;
  std::vector<double> work_of(const Drawing& drawing) const;

  HT_Renderer_Data* m_device;
  double m_scale;  // pixels per millimetre
  HT_Rendition m_rendition;
  uint32_t m_rgb = 0;  // current colour: red in bits 16-23
  double m_weight_mm = 0;
  HT_Smart_Pointer<HT_Contour_Set_Data> m_clip;
  PlotArea m_sheet;
  std::string m_warning;
  std::map<std::pair<dev_t, ino_t>, RgbaImage> m_files;  // each picture file of the drawing, read once
  std::vector<ScaledPicture> m_pictures;                 // one per image statement, at device size
  std::vector<uint8_t> m_image_pixels;                   // the pixels handed to the device, kept for the next
};

}  // namespace plothost
