// What the rest of the engine (the immediate-mode GUI, engine clean-up) reaches of text
// layout, through the text slot of the module interfaces; null while the module is not
// started. Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector2.h"

struct TextMeshRequest;
class TextMeshGenerator;
namespace TextRenderingPrivate {
class Font;
}

namespace TextRendering {

class ITextRendering
{
public:
    virtual TextMeshGenerator* GetTextMeshGenerator(const TextMeshRequest& request) = 0;
    virtual Vector2f GetCursorPosition(const TextMeshGenerator& generator, const Rectf& rect, int32_t index) = 0;
    virtual int32_t GetCursorIndex(const TextMeshGenerator& generator, const Rectf& rect, const Vector2f& position) = 0;
    virtual void FlushTextMeshGenerators() = 0;
    virtual int32_t GetNumCharactersThatFitWithinWidth(TextRenderingPrivate::Font& font, const uint16_t* text,
                                                       int32_t length, int32_t size, int32_t style, float width) = 0;

protected:
    ~ITextRendering() = default;
};

} // namespace TextRendering
