#include "tools/jobcheck/preview_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace jobinspect {
namespace {

// One PNG file written a row at a time; libpng's errors come back as false.
class PngFile {
 public:
  ~PngFile() { abandon(); }

  bool open(const std::string& path, uint32_t width, uint32_t height, int colour_type, int depth) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png_) return false;
    info_ = png_create_info_struct(png_);
    if (!info_) return false;
    if (setjmp(png_jmpbuf(png_))) return false;
    png_init_io(png_, file_);
    png_set_user_limits(png_, 0x7FFFFFFF, 0x7FFFFFFF);  // long roll pages exceed the default
    png_set_IHDR(png_, info_, width, height, depth, colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png_, 3);
    png_write_info(png_, info_);
    return true;
  }

  bool row(const uint8_t* bytes) {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_write_row(png_, const_cast<png_bytep>(bytes));
    return true;
  }

  bool finish() {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_write_end(png_, info_);
    png_destroy_write_struct(&png_, &info_);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed;
  }

 private:
  void abandon() {
    if (png_) png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
    if (file_) std::fclose(file_);
    png_ = nullptr;
    info_ = nullptr;
    file_ = nullptr;
  }

  std::FILE* file_ = nullptr;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

}  // namespace

bool write_previews(const Inspection& in, const std::string& prefix,
                    std::vector<std::string>& written, std::string& error) {
  if (!in.stream || !in.stream->complete) {
    error = "the job stream did not pass its check; no preview";
    return false;
  }
  const ZemoStream& z = *in.stream;
  if (z.row_bytes == 0 || z.height == 0) return true;  // nothing printed

  const bool bitonal = z.kind == PageKind::bitonal;
  const uint32_t width = bitonal ? z.row_bytes * 8 : z.row_bytes;
  const int depth = bitonal ? 1 : 8;
  std::vector<std::string> paths = {prefix + ".png"};
  for (unsigned p = 0; p < z.planes; ++p) paths.push_back(prefix + "-plane" + std::to_string(p) + ".png");

  std::vector<std::unique_ptr<PngFile>> files;
  for (size_t i = 0; i < paths.size(); ++i) {
    const int type = (i == 0 && z.kind == PageKind::colour) ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
    files.push_back(std::make_unique<PngFile>());
    if (!files.back()->open(paths[i], width, z.height, type, depth)) {
      error = "cannot write " + paths[i];
      return false;
    }
  }

  std::vector<uint8_t> line(size_t(z.row_bytes) * (z.kind == PageKind::colour ? 3 : 1));
  bool ok = true;
  const bool decoded = decode_rows(in.job.stream.data(), z, [&](uint32_t, const std::vector<uint8_t>* planes) {
    if (!ok) return;
    if (z.kind == PageKind::colour) {
      for (uint32_t x = 0; x < z.row_bytes; ++x) {
        line[3 * x] = planes[0][x];
        line[3 * x + 1] = planes[1][x];
        line[3 * x + 2] = planes[2][x];
      }
    } else if (bitonal) {
      for (uint32_t x = 0; x < z.row_bytes; ++x) line[x] = uint8_t(~planes[0][x]);  // ink is black
    } else {
      std::copy(planes[0].begin(), planes[0].end(), line.begin());
    }
    ok = files[0]->row(line.data());
    for (unsigned p = 0; ok && p < z.planes; ++p) {
      if (bitonal) ok = files[1 + p]->row(line.data());
      else ok = files[1 + p]->row(planes[p].data());
    }
  });
  for (size_t i = 0; ok && decoded && i < files.size(); ++i) ok = files[i]->finish();
  if (!decoded || !ok) {
    error = "cannot write the preview " + prefix + ".png";
    return false;
  }
  written.insert(written.end(), paths.begin(), paths.end());
  return true;
}

}  // namespace jobinspect
