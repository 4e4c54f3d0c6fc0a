#include "platform/processors.h"

#include <sched.h>

#include <cerrno>
#include <thread>

namespace pm {

int UsableProcessors() {
  // A mask for many processors, since a fixed cpu_set_t holds 1024 only.
  for (int size = 1024; size <= 1 << 20; size *= 2) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (set == nullptr) break;
    const std::size_t bytes = CPU_ALLOC_SIZE(size);
    const int got = sched_getaffinity(0, bytes, set);
    const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (got == 0) return count > 0 ? count : 1;
    if (errno != EINVAL) break;  // EINVAL: the mask is too small for this kernel
  }
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? static_cast<int>(all) : 1;
}

}  // namespace pm
