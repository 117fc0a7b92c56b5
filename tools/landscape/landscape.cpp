// landscape: paints a photograph-like picture of a mountain lake at sunset into a PNG file,
// the same picture on every run. It is the photo of the sample poster in examples/.
//
//   landscape <out.png> [width height]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pngwrite/png_writer.h"

namespace {

struct Colour {
  double r, g, b;
};

// t is clamped to 0..1, so callers may pass values that overshoot; t 0 gives a and t 1 gives b.
Colour mix(const Colour& a, const Colour& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Smooth value noise from a hashed lattice, summed over octaves.
double lattice(int x, int y, int seed) {
  // Hashes the lattice point and seed into 32 bits, then keeps 16 bits scaled to 0..1. The same
  // inputs always give the same value, which keeps the picture identical on every run.
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double noise(double x, double y, int seed) {
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  double fx = x - xi, fy = y - yi;
  // The smoothstep 3f² − 2f³ has zero slope at the cell edges, so neighbouring cells join without
  // creases.
  double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  double a = lattice(xi, yi, seed), b = lattice(xi + 1, yi, seed);
  double c = lattice(xi, yi + 1, seed), d = lattice(xi + 1, yi + 1, seed);
  // Bilinear blend of the four corner values with the smoothed weights; at fx = fy = 0 it returns
  // exactly a.
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

double fractal(double x, double y, int seed, int octaves) {
  // Each octave doubles the frequency, halves the amplitude and uses its own seed. The amplitudes
  // 0.5, 0.25, … sum to below 1, so the result stays within 0..1.
  double sum = 0, amplitude = 0.5, frequency = 1;
  for (int i = 0; i < octaves; ++i, amplitude *= 0.5, frequency *= 2)
    sum += amplitude * noise(x * frequency, y * frequency, seed + i);
  return sum;
}

class Painter {
 public:
  // m_pixels is row-major and w·h long, as at() indexes it.
  Painter(int w, int h) : m_w(w), m_h(h), m_pixels(size_t(w) * size_t(h)) {}

  void paint() {
    // The layers are painted in order: sky, mountains over the lower sky, lake, meadow, then
    // trees. The lake copies pixels already painted above the horizon, so it must follow the sky
    // and the mountains.
    const double horizon = 0.62 * m_h;
    const Colour zenith{0.10, 0.16, 0.42}, glow{0.98, 0.55, 0.25}, haze{1.0, 0.82, 0.55};
    const double sun_x = 0.68 * m_w, sun_y = 0.34 * m_h, sun_r = 0.045 * m_w;
    // Sky with the sun's glow and a few streaks of cloud.
    for (int y = 0; y < horizon; ++y)
      for (int x = 0; x < m_w; ++x) {
        double t = y / horizon;
        Colour c = mix(zenith, glow, std::pow(t, 1.6));
        double d = std::hypot(x - sun_x, y - sun_y) / m_w;
        c = mix(c, haze, std::exp(-d * 9) * 0.8);
        // Clouds show only where the noise exceeds 0.55. Multiplying by t makes them stronger
        // towards the horizon.
        double cloud = fractal(x / 90.0, y / 18.0, 7, 5);
        c = mix(c, Colour{0.95, 0.62, 0.52}, std::max(0.0, cloud - 0.55) * 2.2 * t);
        // Inside the sun's radius, measured in pixels, the disc replaces every earlier blend.
        if (d * m_w < sun_r) c = Colour{1.0, 0.93, 0.75};
        at(x, y) = c;
      }
    // Three ranges of mountains, farther ones paler.
    const struct {
      double base, height, scale;
      Colour colour;
      int seed;
    } ranges[] = {{0.44, 0.50, 150, {0.45, 0.36, 0.50}, 11},
                  {0.52, 0.36, 100, {0.27, 0.22, 0.33}, 23},
                  {0.58, 0.18, 60, {0.14, 0.15, 0.20}, 37}};
    for (const auto& r : ranges)
      for (int x = 0; x < m_w; ++x) {
        // Ridge height comes from one noise row per range. Each range then fills its column from
        // the ridge down to the horizon, covering the sky and any range painted before it.
        double ridge = (r.base + r.height * (0.5 - fractal(x / r.scale, 0.5, r.seed, 6))) * m_h;
        for (int y = std::max(0, int(ridge)); y < horizon; ++y) {
          double shade = fractal(x / 25.0, y / 25.0, r.seed + 3, 4) * 0.25;
          Colour c = mix(r.colour, Colour{0, 0, 0}, shade);
          // The glow tint is 0.12 at the ridge and fades to almost nothing at the horizon.
          c = mix(c, glow, 0.12 * (1 - (y - ridge) / (horizon - ridge + 1)));
          if (r.seed == 11 && ridge < 0.40 * m_h && y < ridge + (0.40 * m_h - ridge) * 0.6)  // snow on the peaks
            c = mix(c, Colour{0.95, 0.85, 0.85}, 0.55 + 0.3 * shade);
          at(x, y) = c;
        }
      }
    // The lake mirrors the sky and the hills, broken by ripples.
    for (int y = int(horizon); y < int(0.82 * m_h); ++y)
      for (int x = 0; x < m_w; ++x) {
        double depth = (y - horizon) / (0.2 * m_h);
        int ripple = int(6 * (noise(x / 40.0, y / 3.0, 51) - 0.5) * (0.3 + depth));
        // Reflects about the horizon: with h 320 the horizon is 198.4, so y 200 maps to row 196
        // plus the ripple, clamped into the sky rows 0..197.
        int mirror = std::clamp(int(2 * horizon - y) + ripple, 0, int(horizon) - 1);
        Colour c = at(std::clamp(x + ripple, 0, m_w - 1), mirror);
        at(x, y) = mix(c, Colour{0.05, 0.10, 0.18}, 0.25 + 0.35 * depth);
      }
    // A meadow in front, with a row of dark fir trees.
    for (int y = int(0.82 * m_h); y < m_h; ++y)
      for (int x = 0; x < m_w; ++x) {
        double grass = fractal(x / 6.0, y / 2.0, 61, 4);
        at(x, y) =
            mix(Colour{0.16, 0.22, 0.08}, Colour{0.45, 0.40, 0.12}, grass * (y - 0.82 * m_h) / (0.18 * m_h) + 0.2);
      }
    for (int i = 0; i < 9; ++i) {
      double cx = (0.05 + 0.11 * i + 0.03 * lattice(i, 1, 71)) * m_w;
      double foot = (0.84 + 0.04 * lattice(i, 2, 71)) * m_h, tall = (0.16 + 0.08 * lattice(i, 3, 71)) * m_h;
      for (int y = int(foot - tall); y < int(foot); ++y) {
        // The half-width grows linearly from 0 at the tree's top to 0.22·tall at its foot, giving
        // a triangle. Trees may reach up over the lake.
        double half = 0.22 * tall * (y - (foot - tall)) / tall;
        for (int x = int(cx - half); x <= int(cx + half); ++x)
          if (x >= 0 && x < m_w && y >= 0)
            at(x, y) = mix(Colour{0.04, 0.09, 0.05}, Colour{0.2, 0.12, 0.1}, 0.2 * lattice(x, y, 5));
      }
    }
  }

  bool save(const std::string& path) const {
    std::vector<uint8_t> rgb(size_t(m_w) * size_t(m_h) * 3);
    for (size_t i = 0; i < m_pixels.size(); ++i) {
      const Colour& c = m_pixels[i];
      // Each channel is clamped to 0..1 and rounded to 0..255, so colours that overshoot cannot
      // wrap.
      rgb[3 * i] = uint8_t(std::lround(std::clamp(c.r, 0.0, 1.0) * 255));
      rgb[3 * i + 1] = uint8_t(std::lround(std::clamp(c.g, 0.0, 1.0) * 255));
      rgb[3 * i + 2] = uint8_t(std::lround(std::clamp(c.b, 0.0, 1.0) * 255));
    }
    std::string error;
    if (!pngwrite::write_file(path, uint32_t(m_w), uint32_t(m_h), pngwrite::Pixels::rgb8, rgb.data(), error)) {
      std::fprintf(stderr, "landscape: %s: %s\n", path.c_str(), error.c_str());
      return false;
    }
    return true;
  }

 private:
  Colour& at(int x, int y) { return m_pixels[size_t(y) * size_t(m_w) + size_t(x)]; }

  int m_w, m_h;
  std::vector<Colour> m_pixels;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: landscape <out.png> [width height]\n");
    return 2;
  }
  // atoi gives 0 for text that is not a number, and the range check below then rejects it.
  int w = argc == 4 ? std::atoi(argv[2]) : 480, h = argc == 4 ? std::atoi(argv[3]) : 320;
  if (w < 16 || h < 16 || w > 8192 || h > 8192) {
    std::fprintf(stderr, "landscape: width and height are 16..8192\n");
    return 2;
  }
  Painter painter(w, h);
  painter.paint();
  // Exit code 2 is for bad arguments, and 1 for a PNG that could not be written.
  return painter.save(argv[1]) ? 0 : 1;
}
