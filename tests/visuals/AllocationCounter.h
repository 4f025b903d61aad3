// Counts C++ heap allocations (operator new) made on the calling thread between Start and Stop.
// Linking AllocationCounter.cpp replaces the global operator new of the whole test binary.
#pragma once

namespace VisualsTest {

void StartCountingAllocations();
// The allocations made on this thread since StartCountingAllocations.
long StopCountingAllocations();

}  // namespace VisualsTest
