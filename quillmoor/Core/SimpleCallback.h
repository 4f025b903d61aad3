// The module's callback without arguments or result: queued main-thread work, plain events
// and retry actions.
#pragma once

#include "quillmoor/Core/Multicast.h"

namespace Quillmoor {

using SimpleCallback = Multicast<void()>;

}  // namespace Quillmoor
