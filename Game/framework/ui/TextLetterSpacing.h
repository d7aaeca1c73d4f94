// Game.TextLetterSpacing: a mesh effect for UI text that spreads the letters of each line
// apart (or together) by a spacing in hundredths of the font size, keeping the line's
// alignment: left lines grow to the right, centred ones both ways, right ones to the left.
// Each character of the string, spaces included, is taken to own six vertices, and the line
// feed between lines one glyph slot.
#pragma once

#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/UI/graphics/BaseMeshEffect.h"
#include "Scripting/VorlaEngine/text/UIVertex.h"

namespace Game {

class TextLetterSpacing : public VorlaEngine::UI::BaseMeshEffect
{
    TARNIC_CLASS_WITH_CTORS(TextLetterSpacing, VorlaEngine::UI::BaseMeshEffect)
    TextLetterSpacing();

    float GetSpacing() { return m_Spacing; }
    // An equal value rebuilds nothing.
    void SetSpacing(float value);

    void ModifyMesh(Ref<VorlaEngine::UI::VertexHelper> helper) override;
    void ModifyVertices(Ref<System::Collections::Generic::List<VorlaEngine::UIVertex>> vertices);

    float m_Spacing;
    Ref<Array<char16_t>> m_Separators;
    Ref<System::Collections::Generic::List<VorlaEngine::UIVertex>> m_Vertices;
};

} // namespace Game
