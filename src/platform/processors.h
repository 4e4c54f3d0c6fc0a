// How many files the check mode grades at once by default.
#pragma once

namespace pm {

// The processors this process may run on (its affinity mask, as taskset or a container's
// cpuset leaves it), at least 1.
int UsableProcessors();

}  // namespace pm
