// Seed corpora for the colour-table fuzz targets, written with the table writer:
//   colour_fuzz_seeds <ctab_extract|csc2_unpack|csc1_create> <directory>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/tablegen/table_writer.h"

using namespace tablegen;

namespace {

// A file that cannot be opened is skipped without a message.
void save(const std::string& dir, const std::string& name, const Bytes& bytes) {
  const std::string path = dir + "/" + name;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

double ink(unsigned plane, const Rgb& in) {
  // k, the black part, is 1 minus the largest channel. Planes with plane % 4 == 3 get k. Any other
  // plane takes channel plane % 3 less k, scaled by 0.5 + 0.1 × (plane / 4). For plane 5 and the
  // input (1, 0.5, 0.2): k = 0 and the ink is (1 - 0.2) × 0.6 = 0.48.
  const double k = 1.0 - std::max({in[0], in[1], in[2]});
  return plane % 4 == 3 ? k : (1.0 - in[plane % 3] - k) * (0.5 + 0.1 * (plane / 4));
}

std::vector<std::pair<std::string, Bytes>> csc2_records() {
  struct Spec {
    const char* version;
    unsigned planes;
    uint8_t key, flag;
  };
  // Each spec gives one record, named version_planes_key with the key in decimal: 0x25 gives
  // "0011_4_37".
  const Spec specs[] = {
      {"0011", 4, 0x25, 0}, {"0011", 7, 0x49, 0}, {"0012", 6, 0x30, 0}, {"0012", 8, 0x51, 1}, {"0012", 5, 0x48, 0}};
  std::vector<std::pair<std::string, Bytes>> out;
  for (const Spec& s : specs) {
    Csc2Table t = csc2_grid(s.version, s.planes, s.key, ink);
    t.flag_byte = s.flag;
    t.trailer_word = 0x12345678;
    out.emplace_back(std::string(s.version) + "_" + std::to_string(s.planes) + "_" + std::to_string(s.key),
                     write_csc2(t));
  }
  return out;
}

std::vector<std::pair<std::string, Bytes>> csc1_records() {
  std::vector<std::pair<std::string, Bytes>> out;
  // Five codings times three sizes give 15 linear records. The three named kinds follow, for 18
  // records in all.
  for (uint8_t coding : {0, 1, 2, 3, 7})
    for (unsigned n : {2u, 3u, 5u}) {
      Csc1Table t = csc1_linear(n, coding, {Rgb{0.9, 0.1, 0}, Rgb{0, 0.8, 0.2}, Rgb{0.1, 0, 0.9}}, Rgb{0, 0, 0});
      out.emplace_back("c" + std::to_string(coding) + "_n" + std::to_string(n), write_csc1(t));
    }
  for (const char* kind : {"gray", "thrh", "blck"}) out.emplace_back(kind, write_csc1_kind(kind));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: colour_fuzz_seeds <target> <directory>\n");
    return 2;
  }
  const std::string target = argv[1], dir = argv[2];
  if (target == "csc2_unpack") {
    for (const auto& [name, rec] : csc2_records()) save(dir, name, rec);
  } else if (target == "csc1_create") {
    // The csc1 target reads a flags byte and a layout byte before the record, so each seed gets
    // them in front. Flags cycle through the seven values, and the layout byte through 0 to 4.
    const uint8_t flags[] = {0, 4, 2, 3, 1, 16, 20};
    int i = 0;
    for (const auto& [name, rec] : csc1_records()) {
      Bytes seed = {flags[i % 7], uint8_t(i % 5)};
      seed.insert(seed.end(), rec.begin(), rec.end());
      save(dir, name, seed);
      ++i;
    }
  } else if (target == "ctab_extract") {
    const auto c1 = csc1_records();
    const auto c2 = csc2_records();
    // One container is built per csc2 record. t0 takes csc1 record i × 3 mod 18 (0, 3, 6, 9, 12),
    // and t3 is empty. The version tag alternates between "0030" and "003z".
    for (size_t i = 0; i < c2.size(); ++i)
      save(dir, "container" + std::to_string(i),
           write_container(
               {{"t0", c1[i * 3 % c1.size()].second}, {"t1", c2[i].second}, {"t2", Bytes{1, 2, 3, 4, 5}}, {"t3", {}}},
               i % 2 ? "003z" : "0030"));
  } else {
    std::fprintf(stderr, "unknown target %s\n", target.c_str());
    return 2;
  }
  return 0;
}
