// The jobinspect command: exit status, JSON summary and the PNG previews it writes.
#include "job_fixtures.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace orlw::test;

namespace {

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    tool_ = std::string(ORLW_BUILD_DIR) + "/tools/jobcheck/jobinspect";
    // mkdtemp fills in the XXXXXX of tmpl in place, so tmpl holds the made folder's name once the
    // call succeeds.
    std::string tmpl = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/jobinspect-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  // dir_ sits in single quotes so the shell takes it as one word.
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }

  // Runs the tool; answers its exit status and fills its standard output.
  int run(const std::string& args, std::string& out) {
    // args goes to the shell as written, so each test quotes its own paths. Standard error is
    // dropped, so out holds only standard output.
    const std::string cmd = "'" + tool_ + "' " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    out.clear();
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    // -1 when popen fails or the tool ends without exiting normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
  };
  // format picks the layout libpng converts to, e.g. PNG_FORMAT_RGB gives 3 bytes per pixel. A
  // file that cannot be opened or decoded gives an Image of size 0 x 0 with no pixels.
  static Image read_png(const std::string& path, uint32_t format) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    Image out;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return out;
    img.format = format;
    out.pixels.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) return Image{};
    out.width = img.width;
    out.height = img.height;
    return out;
  }

  std::string tool_, dir_;
};

TEST_F(Cli, GoodColourJobPrintsJsonAndWritesPreviews) {
  const std::string job = write("colour.prn", wrap_job(colour_stream()));
  std::string out;
  EXPECT_EQ(run("--json --png '" + dir_ + "/page' '" + job + "'", out), 0) << out;
  EXPECT_NE(out.find("\"ok\": true"), std::string::npos) << out;
  EXPECT_NE(out.find("\"findings\": []"), std::string::npos) << out;
  EXPECT_NE(out.find("\"previews\": [\"" + dir_ + "/page.png\""), std::string::npos) << out;

  const Image composite = read_png(dir_ + "/page.png", PNG_FORMAT_RGB);
  EXPECT_EQ(composite.width, 4u);
  EXPECT_EQ(composite.height, 4u);
  // Rows 0 and 1 are white: 2 rows x 4 pixels x 3 bytes = 24 bytes of FF. Each printed pixel takes
  // one byte from each plane, e.g. row 2 pixel 0 is 0A, 80, FF.
  std::vector<uint8_t> expected(24, 0xFF);
  const auto printed = hex("0A80FF 1480FF 1E80FF 288000  00017F 00027F 00037F 00037F");
  expected.insert(expected.end(), printed.begin(), printed.end());
  EXPECT_EQ(composite.pixels, expected);
  const Image plane1 = read_png(dir_ + "/page-plane1.png", PNG_FORMAT_GRAY);
  // Plane 1 alone as grey, 4 rows of 4 bytes: two white rows, then that plane's bytes of rows 2
  // and 3.
  EXPECT_EQ(plane1.pixels, hex("FFFFFFFF FFFFFFFF 80808080 01020303"));
  EXPECT_EQ(read_png(dir_ + "/page-plane2.png", PNG_FORMAT_GRAY).pixels, hex("FFFFFFFF FFFFFFFF FFFFFF00 7F7F7F7F"));
}

TEST_F(Cli, BitonalPreviewShowsInkAsBlack) {
  const std::string job = write("mono.prn", wrap_job(bitonal_stream()));
  std::string out;
  EXPECT_EQ(run("--scale 2x2 --png '" + dir_ + "/mono' '" + job + "'", out), 0) << out;
  EXPECT_NE(out.find("job OK"), std::string::npos) << out;
  const Image img = read_png(dir_ + "/mono.png", PNG_FORMAT_GRAY);
  // At scale 2 x 2 the 8 source pixels become 16 columns. The rows are 2 device rows from the
  // first source row, 2 white rows and 2 from the last source row, 6 in all.
  ASSERT_EQ(img.width, 16u);
  ASSERT_EQ(img.height, 6u);
  // Row 0: bits 0-1 and 14-15 inked.
  for (uint32_t x = 0; x < 16; ++x) EXPECT_EQ(img.pixels[x], (x < 2 || x >= 14) ? 0x00 : 0xFF) << x;
  // Row 3 is the second of the two white rows that *b2Y skips, so every pixel stays white.
  for (uint32_t x = 0; x < 16; ++x) EXPECT_EQ(img.pixels[3 * 16 + x], 0xFF);
}

TEST_F(Cli, DeviationsAndErrorsGiveNonZeroStatus) {
  auto broken = wrap_job(grey_stream());
  broken[broken.size() - 2] = 0x01;  // reserved byte of the last packet head
  const std::string job = write("broken.prn", broken);
  std::string out;
  EXPECT_EQ(run("--json '" + job + "'", out), 1);
  EXPECT_NE(out.find("\"ok\": false"), std::string::npos) << out;
  // The test expects the offset of the changed byte in both the JSON findings and the plain text
  // report.
  EXPECT_NE(out.find("{\"offset\": " + std::to_string(broken.size() - 2)), std::string::npos) << out;
  EXPECT_EQ(run("'" + job + "'", out), 1);
  EXPECT_NE(out.find("offset " + std::to_string(broken.size() - 2) + ":"), std::string::npos) << out;

  // The test expects status 2 for a missing job file, a --scale value without its x part and an
  // empty command line, and 1 for a job with findings.
  EXPECT_EQ(run("'" + dir_ + "/missing.prn'", out), 2);
  EXPECT_EQ(run("--scale 2 '" + job + "'", out), 2);
  EXPECT_EQ(run("", out), 2);
}

}  // namespace
