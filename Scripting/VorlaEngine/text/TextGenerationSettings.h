// VorlaEngine.TextGenerationSettings with FontStyle and TextAnchor: what a UI text is laid
// out with. Equality is what the text generator's one-entry cache compares: floats and
// colours approximately, the font by engine-object equality, everything else exactly.
#pragma once

#include "Platform/tarnic/TarnicEnum.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/text/Font.h"

namespace VorlaEngine {

enum class FontStyle : int32_t
{
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldAndItalic = 3,
};

enum class TextAnchor : int32_t
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

struct TextGenerationSettings
{
    TARNIC_STRUCT(TextGenerationSettings)

    Ref<Font> font;
    Color color;
    int32_t fontSize;
    float lineSpacing;
    bool richText;
    float scaleFactor;
    FontStyle fontStyle;
    TextAnchor anchor;
    bool alignByGeometry;
    bool bestFit;
    int32_t bestFitMinSize;
    int32_t bestFitMaxSize;
    bool updateBounds;
    int32_t verticalOverflow;   // 0 truncate, 1 overflow
    int32_t horizontalOverflow; // 0 wrap, 1 overflow
    Vector2 extents;
    Vector2 pivot;
    bool generateOutOfBounds;

    bool Equals(const TextGenerationSettings& other) const;
    // The boxed form: false for anything but settings.
    bool Equals(Ref<TarnicObject> other) const;

private:
    static bool CompareColors(Color left, Color right);
    static bool CompareVector2(Vector2 left, Vector2 right);
};

} // namespace VorlaEngine

TARNIC_ENUM(VorlaEngine::FontStyle)
TARNIC_ENUM(VorlaEngine::TextAnchor)
