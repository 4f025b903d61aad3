// Test support for the monetization module. The module's state is process-wide and static;
// tests use these to start every case from a process that never started the module. No
// production code calls them.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "quillmoor/Monetization/Advertisement/AdProviderHandler.h"

namespace Quillmoor::Testing {

// Front, ads manager (state, queue, events, conditions, providers, tasks) and provider factory
// back to their initial values. Destroy the World first: the executor and routines live there.
void ResetModule();
// Only the front's switches and settings.
void ResetFront();

// The providers the manager creates at start instead of the two real ones (until ResetModule).
using ProviderFactory = std::function<std::vector<std::unique_ptr<AdProviderHandler>>()>;
void SetProviderFactory(ProviderFactory factory);

}  // namespace Quillmoor::Testing
