// A floor plan's hatch for the drawing tests: a floor with 32 column islands (8 across, 4 up)
// hatched at 45 degrees, as one even-odd boundary: the outer wall, and for each row of columns a
// bridge from the left wall through the columns and back.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>

namespace testenv {

// The statements (a weight and a hatch) of a floor on a sheet of width x height mm, hatched
// `spacing` mm apart with a pen of `pen` mm.
inline std::string floor_plan(double width, double height, double spacing, double pen) {
  const double m = 10, x0 = m, y0 = m, x1 = width - m, y1 = height - m, side = std::min(width, height) / 40;
  std::ostringstream s;
  s << "weight " << pen << "\nhatch " << spacing << " 45 " << x0 << ' ' << y0 << ' ' << x1 << ' ' << y0 << ' ' << x1
    << ' ' << y1 << ' ' << x0 << ' ' << y1;
  for (int j = 3; j >= 0; --j) {
    const double cy = y0 + (j + 0.5) * (y1 - y0) / 4;
    s << ' ' << x0 << ' ' << cy;
    for (int i = 0; i < 8; ++i) {
      const double cx = x0 + (i + 0.5) * (x1 - x0) / 8 - side / 2;
      s << ' ' << cx << ' ' << cy << ' ' << cx << ' ' << cy - side / 2 << ' ' << cx + side << ' ' << cy - side / 2
        << ' ' << cx + side << ' ' << cy + side / 2 << ' ' << cx << ' ' << cy + side / 2 << ' ' << cx << ' ' << cy;
    }
    s << ' ' << x0 << ' ' << cy;
  }
  return s.str() + "\n";
}

}  // namespace testenv
