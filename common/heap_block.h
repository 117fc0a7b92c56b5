// A block of bytes from malloc or calloc with one owner, freed with free when the owner lets
// it go: database images, colour-engine blocks and the buffers of job wrapping.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace orlw {

struct FreeBlock {
  void operator()(void* p) const { std::free(p); }
};
using HeapBlock = std::unique_ptr<uint8_t, FreeBlock>;

}  // namespace orlw
