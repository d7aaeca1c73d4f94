#include "Scripting/VorlaEngine/text/TextGenerationSettings.h"

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

bool TextGenerationSettings::CompareColors(Color left, Color right)
{
    return Mathf::Approximately(left.r, right.r) && Mathf::Approximately(left.g, right.g) &&
           Mathf::Approximately(left.b, right.b) && Mathf::Approximately(left.a, right.a);
}

bool TextGenerationSettings::CompareVector2(Vector2 left, Vector2 right)
{
    return Mathf::Approximately(left.x, right.x) && Mathf::Approximately(left.y, right.y);
}

// generateOutOfBounds is compared too: a change of it alone changes which lines are laid
// out, so the cached result would be stale.
bool TextGenerationSettings::Equals(const TextGenerationSettings& other) const
{
    return CompareColors(color, other.color) && fontSize == other.fontSize &&
           Mathf::Approximately(scaleFactor, other.scaleFactor) && bestFitMinSize == other.bestFitMinSize &&
           bestFitMaxSize == other.bestFitMaxSize && Mathf::Approximately(lineSpacing, other.lineSpacing) &&
           fontStyle == other.fontStyle && richText == other.richText && anchor == other.anchor &&
           alignByGeometry == other.alignByGeometry && bestFit == other.bestFit && updateBounds == other.updateBounds &&
           horizontalOverflow == other.horizontalOverflow && verticalOverflow == other.verticalOverflow &&
           CompareVector2(extents, other.extents) && CompareVector2(pivot, other.pivot) &&
           generateOutOfBounds == other.generateOutOfBounds && Object::op_Equality(font, other.font);
}

bool TextGenerationSettings::Equals(Ref<TarnicObject> other) const
{
    const TextGenerationSettings* settings = MathSupport::UnboxSame<TextGenerationSettings>(other);
    return settings != nullptr && Equals(*settings);
}

} // namespace VorlaEngine

using VorlaEngine::TextGenerationSettings;

TARNIC_DEFINE_ENUM(VorlaEngine::FontStyle, "VorlaEngine", "FontStyle",
                   TARNIC_ENUM_VALUE(VorlaEngine::FontStyle, Normal), TARNIC_ENUM_VALUE(VorlaEngine::FontStyle, Bold),
                   TARNIC_ENUM_VALUE(VorlaEngine::FontStyle, Italic),
                   TARNIC_ENUM_VALUE(VorlaEngine::FontStyle, BoldAndItalic))
TARNIC_DEFINE_ENUM(
    VorlaEngine::TextAnchor, "VorlaEngine", "TextAnchor", TARNIC_ENUM_VALUE(VorlaEngine::TextAnchor, UpperLeft),
    TARNIC_ENUM_VALUE(VorlaEngine::TextAnchor, UpperCenter), TARNIC_ENUM_VALUE(VorlaEngine::TextAnchor, UpperRight),
    TARNIC_ENUM_VALUE(VorlaEngine::TextAnchor, MiddleLeft), TARNIC_ENUM_VALUE(VorlaEngine::TextAnchor, MiddleCenter),
    TARNIC_ENUM_VALUE(VorlaEngine::TextAnchor, MiddleRight), TARNIC_ENUM_VALUE(VorlaEngine::TextAnchor, LowerLeft),
    TARNIC_ENUM_VALUE(VorlaEngine::TextAnchor, LowerCenter), TARNIC_ENUM_VALUE(VorlaEngine::TextAnchor, LowerRight))
TARNIC_DEFINE_STRUCT(VorlaEngine::TextGenerationSettings, "VorlaEngine", "TextGenerationSettings",
                     [](TarnicClassBuilder& b) {
                         TARNIC_STRUCT_FIELD(b, TextGenerationSettings, font);
                         TARNIC_STRUCT_FIELD(b, TextGenerationSettings, color);
                         TARNIC_STRUCT_FIELD(b, TextGenerationSettings, fontSize);
                         TARNIC_STRUCT_FIELD(b, TextGenerationSettings, lineSpacing);
                         TARNIC_STRUCT_FIELD(b, TextGenerationSettings, richText);
                         TARNIC_STRUCT_FIELD(b, TextGenerationSettings, scaleFactor);
                         TARNIC_STRUCT_FIELD(b, TextGenerationSettings, fontStyle);
                         TARNIC_STRUCT_FIELD(b, TextGenerationSettings, anchor);
                         TARNIC_STRUCT_FIELD(b, TextGenerationSettings, alignByGeometry);
                         TARNIC_STRUCT_FIELD(b, TextGenerationSettings, bestFit);
                         TARNIC_STRUCT_FIELD(b, TextGenerationSettings, bestFitMinSize);
                         TARNIC_STRUCT_FIELD(b, TextGenerationSettings, bestFitMaxSize);
                         TARNIC_STRUCT_FIELD(b, TextGenerationSettings, updateBounds);
                         TARNIC_STRUCT_FIELD(b, TextGenerationSettings, verticalOverflow);
                         TARNIC_STRUCT_FIELD(b, TextGenerationSettings, horizontalOverflow);
                         TARNIC_STRUCT_FIELD(b, TextGenerationSettings, extents);
                         TARNIC_STRUCT_FIELD(b, TextGenerationSettings, pivot);
                         TARNIC_STRUCT_FIELD(b, TextGenerationSettings, generateOutOfBounds);
                     })
