// PNG previews of the printed page: the composite and one image per plane, written row by row,
// each under a temporary name beside its own, and given their names together.
#pragma once

#include "tools/jobcheck/job_check.h"
#include "tools/jobcheck/job_input.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orlw {
class ReplacingFile;
}

namespace jobinspect {

// The most a preview decodes, counted in bytes of the page's planes (bytes a row x rows x
// planes): the largest page the driver prints, 2^30 pixels (its page raster takes at most 4 GiB
// at 4 bytes a pixel) in three planes. The preview's time follows this, not the job file's size:
// a skip of millions of white rows takes a few bytes.
inline constexpr uint64_t kMaxPreviewBytes = uint64_t(3) << 30;

// The bytes of the page's planes that a preview decodes.
uint64_t preview_bytes(const ZemoStream& stream);

// The pictures of one run: <prefix>.png (colour: RGB of the three planes; grey: the grey plane;
// bitonal: black ink on white) and <prefix>-plane<N>.png for each plane. A name that is a link
// gets the file it names written. The temporary files are removed when the object goes, unless
// they were committed, and by the ending signals (orlw::clean_up_on_ending_signals).
class Previews {
 public:
  Previews();
  ~Previews();
  Previews(const Previews&) = delete;
  Previews& operator=(const Previews&) = delete;

  // Writes every picture whole under its temporary name. Refused before any file is made when
  // the page has no rows or decodes to more than kMaxPreviewBytes, and a picture whose name is
  // the job file `input` read. False with a message naming the bound or the file and the
  // system's error, nothing left.
  bool write(const Inspection& inspection, const JobInput& input, const std::string& prefix, std::string& error);
  // The pictures' names once written; none before, or after write failed.
  const std::vector<std::string>& paths() const { return paths_; }
  // Gives every picture its name. False with a message naming the file and the system's error
  // when one cannot be given: the pictures already renamed are removed then, so that a run
  // leaves all its pictures or none (the files they replaced are gone).
  bool commit(std::string& error);

 private:
  void discard();

  std::vector<std::string> paths_;
  std::vector<std::string> targets_;  // the names once links are followed
  std::vector<std::unique_ptr<orlw::ReplacingFile>> files_;
};

}  // namespace jobinspect
