/*
 * Writes a checked page's PNG previews under temporary names, then gives them all their names at
 * once. write turns down pages with no rows or over kMaxPreviewBytes, and opens one ReplacingFile
 * and one PNG writer per picture, composite first. It then feeds every decoded row to every
 * writer, and any failure discards every temporary file. commit syncs the files, records each
 * one's identity, and renames them while ending signals are held. files_, paths_ and targets_ stay
 * index-aligned, one entry per picture.
 */
#include "tools/jobcheck/preview_png.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/ending_signals.h"
#include "common/replacing_file.h"
#include "common/utf8.h"
#include "pngwrite/png_writer.h"
#include "tools/jobcheck/job_input.h"

namespace jobinspect {
namespace {

std::string cannot_write(const std::string& path, const std::string& why) {
  return "cannot write " + orlw::utf8::printable(path) + ": " + why;
}

std::string system_error(int error) {
  // A replacing file refuses what stands at the name as EINVAL when it is no regular file.
  return error == EINVAL ? "not a regular file" : std::strerror(error);
}

}  // namespace

// The first operand is widened before multiplying, so the product is computed in 64 bits. For
// example, 4096 bytes a row x 262144 rows x 3 planes is exactly 3 GiB, which the > test below
// still accepts.
uint64_t preview_bytes(const ZemoStream& z) { return uint64_t(z.row_bytes) * z.height * z.planes; }

Previews::Previews() = default;
Previews::~Previews() { discard(); }

void Previews::discard() {
  files_.clear();  // each removes its temporary file
  paths_.clear();
  targets_.clear();
}

bool Previews::write(const Inspection& in, const JobInput& input, const std::string& prefix, std::string& error) {
  // A repeated write starts from nothing, so no file from an earlier call lingers.
  discard();
  if (!in.stream || !in.stream->complete) {
    error = "the job stream did not pass its check; no preview";
    return false;
  }
  const ZemoStream& z = *in.stream;
  if (z.row_bytes == 0 || z.height == 0) {
    error = "the job has no rows to picture; no PNG written";
    return false;
  }
  if (preview_bytes(z) > kMaxPreviewBytes) {
    error = "the page decodes to " + std::to_string(preview_bytes(z)) + " bytes (" + std::to_string(z.row_bytes) +
            " a row x " + std::to_string(z.height) + " rows x " + std::to_string(z.planes) + " planes), over the " +
            size_text(kMaxPreviewBytes) + " a preview decodes at most; no PNG written";
    return false;
  }

  const bool bitonal = z.kind == PageKind::bitonal;
  // A bitonal byte holds 8 pixels, so 300 row bytes give a 2400-pixel-wide picture.
  const uint32_t width = bitonal ? z.row_bytes * 8 : z.row_bytes;
  std::vector<std::string> paths = {prefix + ".png"};
  for (unsigned p = 0; p < z.planes; ++p) paths.push_back(prefix + "-plane" + std::to_string(p) + ".png");

  const pngwrite::Pixels plane_pixels = bitonal ? pngwrite::Pixels::grey1 : pngwrite::Pixels::grey8;
  std::vector<std::unique_ptr<pngwrite::Writer>> writers;
  for (size_t i = 0; i < paths.size(); ++i) {
    orlw::OutputTarget target;
    int e = orlw::find_output_target(paths[i], orlw::Links::kFollow, target);
    // Device and inode are compared on the followed target, so the job file is caught under any
    // name or link.
    if (e == 0 && target.exists && target.status.st_dev == input.device && target.status.st_ino == input.inode) {
      error = cannot_write(paths[i], "it is the job file being checked; give --png another prefix");
      discard();
      return false;
    }
    if (e == 0) {
      // The file and its target are pushed before create, which keeps them aligned with paths; a
      // failed create is discarded with the rest.
      files_.push_back(std::make_unique<orlw::ReplacingFile>("jobinspect"));
      targets_.push_back(target.path);
      e = files_.back()->create(target, 0666);
    }
    if (e != 0) {
      error = cannot_write(paths[i], system_error(e));
      discard();
      return false;
    }
    // Only a colour page's composite is RGB; every plane picture is grey.
    const pngwrite::Pixels pixels = (i == 0 && z.kind == PageKind::colour) ? pngwrite::Pixels::rgb8 : plane_pixels;
    writers.push_back(std::make_unique<pngwrite::Writer>());
    if (!writers.back()->open(files_.back()->fd(), width, z.height, pixels)) {
      error = cannot_write(paths[i], writers.back()->error());
      discard();
      return false;
    }
  }

  std::vector<uint8_t> line(size_t(z.row_bytes) * (z.kind == PageKind::colour ? 3 : 1));
  // The value writers.size() means no writer has failed; once one fails, the callback skips all
  // later rows.
  size_t failed = writers.size();  // the picture whose writer failed first
  const bool decoded = decode_rows(in.job.stream.data(), z, [&](uint32_t, const std::vector<uint8_t>* planes) {
    if (failed < writers.size()) return;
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
    if (!writers[0]->row(line.data())) failed = 0;
    // A bitonal page's plane pictures take the same inverted line as the composite.
    for (unsigned p = 0; failed == writers.size() && p < z.planes; ++p)
      if (!writers[1 + p]->row(bitonal ? line.data() : planes[p].data())) failed = 1 + p;
  });
  // finish runs only when every row decoded and no writer failed; the first failing finish is the
  // one reported.
  for (size_t i = 0; decoded && failed == writers.size() && i < writers.size(); ++i)
    if (!writers[i]->finish()) failed = i;
  if (!decoded) {
    error = "cannot write the preview " + orlw::utf8::printable(prefix) + ".png: a row of the page does not decode";
    discard();
    return false;
  }
  if (failed < writers.size()) {
    error = cannot_write(paths[failed], writers[failed]->error());
    discard();
    return false;
  }
  paths_ = std::move(paths);
  return true;
}

bool Previews::commit(std::string& error) {
  // On the disk first, so that the renames below follow one another at once.
  for (size_t i = 0; i < files_.size(); ++i) {
    // An EINVAL from fsync means the file cannot be synced, and it is passed over.
    if (::fsync(files_[i]->fd()) != 0 && errno != EINVAL) {
      error = cannot_write(paths_[i], std::strerror(errno));
      discard();
      return false;
    }
  }
  // No ending signal comes between two renames: it would leave some pictures of the run.
  orlw::EndingSignalsHeld held;
  // Each file's device and inode are taken before any rename, so a rollback removes only what this
  // run put at a name.
  std::vector<struct stat> made(files_.size());
  for (size_t i = 0; i < files_.size(); ++i) {
    if (::fstat(files_[i]->fd(), &made[i]) != 0) {
      error = cannot_write(paths_[i], std::strerror(errno));
      discard();
      return false;
    }
  }
  for (size_t i = 0; i < files_.size(); ++i) {
    if (const int e = files_[i]->commit()) {
      error = cannot_write(paths_[i], std::strerror(e));
      for (size_t k = 0; k < i; ++k) {
        struct stat st;
        // lstat on the followed name leaves alone whatever has since replaced the picture there.
        if (::lstat(targets_[k].c_str(), &st) == 0 && st.st_dev == made[k].st_dev && st.st_ino == made[k].st_ino)
          ::unlink(targets_[k].c_str());
      }
      discard();
      return false;
    }
  }
  // The committed files are dropped so the destructor's discard has nothing left to remove.
  files_.clear();
  return true;
}

}  // namespace jobinspect
