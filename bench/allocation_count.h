// The allocations a benchmark program makes: the program's operator new is replaced (in
// allocation_count.cc, linked into the benchmarks that count) by one that counts each call.
// Allocations through malloc (Eigen's, SUNDIALS') are not counted.
#pragma once

namespace vortanx::bench {

// Calls of operator new so far, on every thread.
long AllocationCount();

}  // namespace vortanx::bench
