// Block contents: colour-table containers written through the shared table writer. Each
// holds every table name a print job asks for in its kind; the numbers are plausible printer
// data (smooth colour grids, ink separations, tone curves, dither thresholds), not measured.
#include "tools/qxfgen/payloads.h"

#include "common/byte_writer.h"
#include "tools/tablegen/table_writer.h"

#include <algorithm>
#include <cmath>

namespace qxfgen {
namespace {

using tablegen::Rgb;

constexpr unsigned kCsc1Grid = 17;
constexpr uint8_t kCsc1Coding = 3;  // one byte per value

double clamp01(double x) { return std::min(1.0, std::max(0.0, x)); }
double luma(const Rgb& c) { return 0.30 * c[0] + 0.59 * c[1] + 0.11 * c[2]; }

// Saturation and gamma around the grey axis; the media families differ a little.
Rgb adjust(const Rgb& in, double saturation, double gamma) {
  const double y = luma(in);
  Rgb out;
  for (int c = 0; c < 3; ++c) out[c] = std::pow(clamp01(y + saturation * (in[c] - y)), gamma);
  return out;
}

double tuning_gamma(Tuning t) { return t == Tuning::Photo ? 0.92 : t == Tuning::Coated ? 0.96 : 1.0; }

Bytes csc1(const std::function<Rgb(const Rgb&)>& fn) {
  return tablegen::write_csc1(tablegen::csc1_grid(kCsc1Grid, kCsc1Coding, fn));
}

// Big-endian u16 curve of n points.
Bytes curve(unsigned n, const std::function<double(double)>& fn) {
  orlw::ByteWriter w;
  for (unsigned i = 0; i < n; ++i) w.u16be(uint16_t(std::lround(65535.0 * clamp01(fn(i / double(n - 1))))));
  return w.bytes();
}

// Ink separation of an RGB grid point for plane p of a model's ink set: C, M, Y, K, then
// light and extra inks that take part of the dark inks' load.
double separate(unsigned p, const Rgb& in, unsigned planes, bool mono, bool black) {
  const double y = luma(in);
  const double k = mono || black ? 1.0 - y : std::max(0.0, 1.0 - std::max({in[0], in[1], in[2]}) - 0.2);
  if (p == 3) return black ? (y < 0.5 ? 1.0 : 0.0) : k;
  if (mono || black) return 0.0;
  const double cmy[3] = {1.0 - in[0] - k, 1.0 - in[1] - k, 1.0 - in[2] - k};
  if (p < 3) return clamp01(cmy[p] * (planes > 4 ? 0.8 : 1.0));
  return clamp01(0.5 * cmy[(p - 4) % 3] * (1.0 - 0.1 * double(p / 3)));
}

struct Csc2Ink {
  const char* version;
  unsigned planes;
  uint8_t key;
};
constexpr Csc2Ink kInk[kModels] = {{"0011", 4, 0x25}, {"0012", 6, 0x30}, {"0012", 12, 0x50}};

Bytes csc2(int model, bool mono, bool black, double gamma, unsigned planes, uint8_t flag) {
  const Csc2Ink ink = kInk[model];
  auto t = tablegen::csc2_grid(ink.version, planes, ink.key, [&](unsigned p, const Rgb& in) {
    return std::pow(separate(p, in, planes, mono, black), gamma);
  });
  t.trailer_word = 0x00010000u | uint32_t(model);
  t.flag_byte = flag;
  return tablegen::write_csc2(t);
}

// Deterministic pseudo-random bytes (a fixed linear congruential sequence).
Bytes noise(size_t n, uint32_t seed, uint8_t lo, uint8_t hi) {
  Bytes b(n);
  uint32_t x = seed * 2654435761u + 12345u;
  for (auto& v : b) {
    x = x * 1103515245u + 12345u;
    v = uint8_t(lo + (x >> 16) % (unsigned(hi - lo) + 1));
  }
  return b;
}

}  // namespace

Bytes csc1_container(int, Tuning t) {
  const double g = tuning_gamma(t);
  return tablegen::write_container({
      {"h_through", tablegen::write_csc1(tablegen::csc1_identity(kCsc1Grid, kCsc1Coding))},
      {"h_srgb_per", csc1([&](const Rgb& c) { return adjust(c, 1.05, g); })},
      {"h_srgb_sat", csc1([&](const Rgb& c) { return adjust(c, 1.25, g); })},
      {"h_srgb_col", csc1([&](const Rgb& c) { return adjust(c, 0.95, g * 0.97); })},
      {"h_cad", csc1([&](const Rgb& c) { return adjust(c, 1.4, 1.0); })},
      {"h_mono", csc1([&](const Rgb& c) { return adjust(c, 0.0, g); })},
      {"h_black", csc1([](const Rgb& c) { return adjust(c, 0.0, 1.1); })},
  });
}

Bytes csc2_container(int model, Tuning t) {
  const double g = tuning_gamma(t);
  const unsigned planes = kInk[model].planes;
  const bool cad_wide = model == kLPR400;
  return tablegen::write_container({
      {"x_std", csc2(model, false, false, g, planes, 0)},
      {"x_cad", cad_wide ? csc2(model, false, false, 1.0, 8, 1) : csc2(model, false, false, 1.0, planes, 0)},
      {"x_mono", csc2(model, true, false, g, planes, 0)},
      {"x_black", csc2(model, false, true, 1.0, planes, 0)},
  });
}

Bytes ingamma_container(int) {
  return tablegen::write_container({{"x_08", curve(256, [](double x) { return std::pow(x, 1.0 / 1.8); })}});
}

Bytes outgamma_container(int model, Tuning t) {
  const unsigned planes = kInk[model].planes;
  const double g = tuning_gamma(t);
  auto table = [&](double gamma, double limit) {
    Bytes all;
    for (unsigned p = 0; p < planes; ++p) {
      const double cap = limit * (p < 4 ? 1.0 : 0.85);
      const Bytes c = curve(256, [&](double x) { return cap * std::pow(x, gamma); });
      all.insert(all.end(), c.begin(), c.end());
    }
    return all;
  };
  return tablegen::write_container({
      {"x_std", table(1.1 * g, 0.95)},
      {"x_cad", table(1.0, 1.0)},
      {"x_black", table(1.2, 0.9)},
  });
}

Bytes index_container(int model, Tuning t) {
  // Dot-size index: per plane and level, the drop size to fire (0 none, 1 small .. 3 large).
  orlw::ByteWriter w;
  const unsigned planes = kInk[model].planes;
  const unsigned shift = t == Tuning::Photo ? 16 : 0;
  for (unsigned p = 0; p < planes; ++p)
    for (unsigned level = 0; level < 256; ++level)
      w.u8(uint8_t(level < 8 + shift ? 0 : level < 96 + shift ? 1 : level < 192 ? 2 : 3));
  return tablegen::write_container({{"x_std", w.bytes()}});
}

Bytes resoparam_container(int model, int dpi, Tuning t) {
  orlw::ByteWriter w;
  w.text("RPRM");
  w.u16be(uint16_t(dpi));
  w.u16be(uint16_t(dpi));
  w.u16be(uint16_t(kInk[model].planes));
  w.u16be(uint16_t(dpi == 300 ? 2 : 4));  // passes
  w.u16be(uint16_t(t == Tuning::Photo ? 1 : 0));
  w.u16be(uint16_t(dpi == 300 ? 1200 : 2400));  // head firing frequency, Hz / 10
  for (unsigned i = 0; i < 48; ++i) w.u16be(uint16_t((i * 37 + unsigned(dpi)) % 1024));
  return tablegen::write_container({{"x_std", w.bytes()}});
}

Bytes ed_container(int model, uint16_t method, Tuning t) {
  // Error-diffusion weights (4 x u16) and a 32 x 32 threshold matrix per drop size.
  orlw::ByteWriter w;
  for (uint16_t k : {7, 3, 5, 1}) w.u16be(uint16_t(k * 4096 / 16));
  const Bytes thresholds = noise(3 * 1024, uint32_t(model * 131 + method * 17 + int(t)), 16, 239);
  w.put(thresholds);
  return tablegen::write_container({{"x_std", w.bytes()}});
}

Bytes test_block(int section) { return tablegen::write_container({{"x_std", noise(64, uint32_t(section), 0, 255)}}); }

Bytes small_container(int section) {
  Bytes t(96);
  for (size_t i = 0; i < t.size(); ++i) t[i] = uint8_t((i % 12) * section);
  return tablegen::write_container({{"x_std", t}});
}

}  // namespace qxfgen
