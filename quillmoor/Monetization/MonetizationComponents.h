// Registers the module's component types for scene files: "MonetizationInitModule",
// "AdEventExecutor" and "CoroutineRunner".
#pragma once

namespace Quillmoor {
void RegisterMonetizationComponents();
}
