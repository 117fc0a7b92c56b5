// The filters: each hides media entries through a bit of its own in the visibility byte, so
// they combine. The flag and priority filters first undo their own earlier hiding.
#include "paramdb/quix_internal.h"

#include <vector>

using namespace quix;

namespace {

// The heads of all entries of an image, for reading and writing fields in place.
class Heads {
 public:
  bool load(void* image) {
    if (!view_image(image, img_)) return false;
    at_.reserve(img_.entries);
    walk_entries(img_, [&](orlw::ByteReader, uint64_t head) {
      at_.push_back(head);
      return false;
    });
    return at_.size() == img_.entries;
  }
  size_t size() const { return at_.size(); }

  uint8_t vis(size_t i) const { return *img_.at(at_[i] + kHeadVisibility); }
  void set_vis(size_t i, uint8_t v) { *img_.at(at_[i] + kHeadVisibility) = v; }
  uint16_t id(size_t i) const { return orlw::load_u16le(img_.at(at_[i] + kHeadId)); }
  uint32_t u32(size_t i, uint16_t field) const { return orlw::load_u32le(img_.at(at_[i] + field)); }
  void set_u32(size_t i, uint16_t field, uint32_t v) { orlw::store_u32le(img_.at(at_[i] + field), v); }

 private:
  Image img_;
  std::vector<uint64_t> at_;  // each head lies wholly inside the image (walk_entries checks)
};

}  // namespace

uint16_t quix3FilterMediaByMask(void* image, uint32_t mask, uint16_t mode) {
  Heads h;
  if (!h.load(image)) return 0;
  unsigned count = 0;
  for (size_t i = 0; i < h.size(); ++i) {
    h.set_u32(i, kHeadFilterMask, 0);
    const uint8_t vis = uint8_t(h.vis(i) & ~kHiddenByFlag);
    h.set_vis(i, vis);
    if (vis != 0) continue;
    const bool match = (h.u32(i, kHeadFlags) & mask) != 0;
    if (mode != 1 && mode != 2) continue;
    if (match == (mode == 2)) {
      ++count;
    } else {
      h.set_u32(i, kHeadFilterMask, mask);
      h.set_vis(i, vis | kHiddenByFlag);
    }
  }
  return uint16_t(count);
}

uint16_t quix3FilterMediaByKey(void* image, uint32_t key, uint16_t mode) {
  Heads h;
  if (!h.load(image)) return 0;
  if (mode != 1 && mode != 2) return 0;
  unsigned count = 0;
  auto hide = [&](size_t i) { h.set_vis(i, uint8_t(h.vis(i) | kHiddenByKey)); };
  for (size_t i = 0; i < h.size(); ++i) {
    if (h.vis(i) != 0) continue;
    const bool match = h.u32(i, kHeadKey) == key;
    if (mode == 1) {
      if (match) ++count;
      else hide(i);
      continue;
    }
    // Each media id keeps its first entry with the key, or its first entry when none has it.
    for (size_t j = i + 1; j < h.size(); ++j) {
      if (h.vis(j) != 0 || h.id(j) != h.id(i)) continue;
      if (match) {
        hide(j);
      } else if (h.u32(j, kHeadKey) != key) {
        hide(j);
      } else {
        hide(i);
        break;
      }
    }
    if (h.vis(i) == 0) ++count;
  }
  return uint16_t(count);
}

uint16_t quix3FilterMediaByPriority(void* image, uint32_t bits) {
  Heads h;
  if (!h.load(image)) return 0;
  unsigned count = 0;
  for (size_t i = 0; i < h.size(); ++i) {
    const uint8_t vis = uint8_t(h.vis(i) & ~kHiddenByPriority);
    h.set_vis(i, vis);
    if (vis != 0) continue;
    if (h.u32(i, kHeadPriorityMask) & bits) {
      h.set_u32(i, kHeadSelectedMode, bits);
      ++count;
    } else {
      h.set_vis(i, vis | kHiddenByPriority);
    }
  }
  return uint16_t(count);
}
