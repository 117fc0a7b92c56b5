// The SIMD targets of the kernels Highway dispatches: every one this processor runs, and a guard
// that holds the dispatch to one of them while in scope.
#pragma once

#include <hwy/targets.h>

#include <cstdint>
#include <string>
#include <vector>

namespace simdtest {

struct Target {
  std::string name;
  int64_t bits;
};

inline std::vector<Target> targets() {
  std::vector<Target> list;
  for (int64_t t : hwy::SupportedAndGeneratedTargets()) list.push_back({hwy::TargetName(t), t});
  return list;
}

class OnTarget {
 public:
  explicit OnTarget(int64_t target) { select(target); }
  ~OnTarget() { select(0); }
  OnTarget(const OnTarget&) = delete;
  OnTarget& operator=(const OnTarget&) = delete;

 private:
  static void select(int64_t target) {
    hwy::SetSupportedTargetsForTest(target);
    hwy::GetChosenTarget().Update(hwy::SupportedTargets());
  }
};

}  // namespace simdtest
