// Counts every heap allocation of the program it is linked into, for benchmarks that report
// allocations per frame.
#pragma once

namespace tovi::bench {

// Allocations made so far by any thread.
long AllocationCount();

} // namespace tovi::bench
