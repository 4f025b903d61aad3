// A scroll view: a content rectangle moved inside a clipping viewport.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

// The content is laid out with its top edge at the viewport's top when scrolled to the top
// (verticalNormalizedPosition 1) and its bottom edge at the viewport's bottom at 0. A content
// object with a Text grows to the text's height. Children of the scroll view are clipped to it.
class ScrollRect : public Component {
public:
    Handle<RectTransform> content;
    float verticalNormalizedPosition = 1.0f;

    void ScrollToBottom() { verticalNormalizedPosition = 0.0f; }
    void ScrollToTop() { verticalNormalizedPosition = 1.0f; }

    // Scene fields: "content" (object path of a RectTransform), "verticalNormalizedPosition".
    void Deserialize(FieldReader& reader) override;
};

}  // namespace Engine
