#pragma once
// A line or block of text on a rectangle.
#include <string>

#include "engine/widgets/Graphic.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };

class Text : public ComponentOf<Text, Graphic> {
public:
    Text() { raycastTarget = false; }
    std::string text;
    int fontSize = 40;
    bool bold = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    // A rim of this colour round every letter, `outlineWidth` canvas units wide, keeps the text
    // readable over any picture behind it; it fades with the text's own alpha.
    Color outline = Color::Clear();
    float outlineWidth = 0;
};

}  // namespace engine
