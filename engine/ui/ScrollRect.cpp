/*
 * Loads a scroll view's content link and its position, which layout clamps to 0..1.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/SceneLoader.h"

namespace Engine {

void ScrollRect::Deserialize(FieldReader& reader) {
    reader.ReadComponent("content", content);
    reader.Read("verticalNormalizedPosition", verticalNormalizedPosition);
}

}  // namespace Engine
