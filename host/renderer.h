// The host's renderer: turns a drawing into the device's drawing actions, as the CAD host's
// renderer would. Lines become strips of two triangles, polygons triangle strips (convex) or
// single triangles, texts stroked lines, hatches lines clipped to their boundary through the
// visible region, pictures images cut to the device's page and handed to the image actions, or
// streamed in bands.
#pragma once

#include <sys/types.h>

#include <array>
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

// What a drawing may cost at the job's resolution (host/DRAWING.md, "How much a drawing may
// hold"). Its statements' work is counted in units of about one device pixel of a plain fill
// (some 8 ns on the development machine), so that a drawing's work tracks its time; prepare
// refuses the statement that takes the drawing past kBudget. The weights were measured together
// (A0 at 600 dpi, A3 and A4 at 300): change them together when the drawing actions' speed
// changes.
namespace work {
inline constexpr double kBudget = 5.6e9;  // the most work a drawing may have
// Every statement: reading it and handing it on.
inline constexpr double kStatement = 100;
// Every shape the host fills for the device (a rect, a convex polygon, each triangle of a concave
// one, each segment of a line or of a text's stroke, each hatch line) and every dot.
inline constexpr double kShape = 250;
// Each device row that each triangle of a shape dots within the printable area: a row is a run
// of its own in the raster, so a thin line costs mostly its rows.
inline constexpr double kRow = 30;
// A device pixel a shape dots within the printable area; drawn through a visible region (under a
// clip, a hatch's lines, a concave polygon of more than 256 corners) each pixel asks the region,
// and only the pixels within the region's extent are dotted.
inline constexpr double kPixel = 1;
inline constexpr double kRegionPixel = 2;
// A visible region's edge crossing a device row (a clip, a hatch's boundary, a concave polygon of
// more than 256 corners): the region files its rows' crossings and answers through them.
inline constexpr double kCrossing = 100;
// A corner tested while a concave polygon of up to 256 corners is cut into triangles.
inline constexpr double kEarTest = 2;
// A picture's device pixel: of an rgb, indexed or bitonal picture those on the page, which the
// host converts and hands on; of a streamed one all, as the device asks for it whole.
inline constexpr double kPicturePixel = 1.5;
inline constexpr double kStreamedPixel = 1;
// A pixel of a picture file, read once per drawing.
inline constexpr double kReadPixel = 3;
}  // namespace work

// A visible region (a clip, a hatch's boundary, a polygon filled through one): its edges, each
// counted once for every device row it spans. The region's table of rows must fit in memory.
inline constexpr double kMaxRegionCrossings = 4 << 20;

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
  // its name), sizes every picture and adds up the drawing's work at the job's resolution (a
  // hatch's lines at least a pixel apart, a region's crossings within their bound, the whole
  // within work::kBudget); false with the statement's line and the reason when one cannot be
  // drawn. Nothing is drawn then.
  bool prepare(const Drawing& drawing, std::string& error);
  // After prepare: a drawing whose size passes the printable area, said in one line; else empty.
  const std::string& warning() const { return m_warning; }
  // Told after each statement drawn: the work done so far and the whole drawing's, in the units
  // of the work budget, so a big picture counts for more than a line.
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

  // Lattice points, both ends included: the printable area, or the part of it a visible region
  // lets a fill dot.
  struct Box {
    double x0, y0, x1, y1;
  };
  // What the statements before one leave for its work: the line weight and the clip.
  struct WorkState {
    double weight_mm = 0;
    bool clipped = false;
    Box clip{};  // the lattice points the clip lets a fill dot
  };

  HT_DCI_Point pixel(const Point& p) const;
  std::array<HT_DCI_Point, 4> line_strip(const Point& a, const Point& b, double weight_mm) const;
  Hatch hatch_lines(const std::vector<Point>& boundary, const Statement& s, int window_width, int window_height) const;
  void window(int& width, int& height) const;
  Box page() const;
  Box region_box(const std::vector<Point>& region) const;
  double strip_work(const HT_DCI_Point* strip, size_t count, const Box& box, bool region) const;
  double polyline_work(const std::vector<Point>& points, double weight_mm, const Box& box, bool region) const;
  double statement_work(const Statement& s, WorkState& state, const ScaledPicture* picture, double enough) const;
  std::string check_region(const Statement& s) const;
  bool prepare_picture(const Drawing& drawing, const Statement& s, long long& picture_pixels, double& read,
                       std::string& error);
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
  std::vector<double> m_work;           // the drawing's work after each statement, as prepare counted it
  std::vector<uint8_t> m_image_pixels;  // the pixels handed to the device, kept for the next
};

}  // namespace plothost
