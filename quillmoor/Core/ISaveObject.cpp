#include "quillmoor/Core/ISaveObject.h"

namespace Quillmoor {

// Out of line, so the interface's type information lives in this library only.
ISaveObject::~ISaveObject() = default;

}  // namespace Quillmoor
