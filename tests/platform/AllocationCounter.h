// Counts C++ heap allocations (operator new) made on the calling thread between Start and Stop.
// Linking AllocationCounter.cpp replaces the global operator new of the whole binary.
#pragma once

namespace PlatformTest {

void StartCountingAllocations();
// The allocations since StartCountingAllocations on this thread.
long StopCountingAllocations();

}  // namespace PlatformTest
