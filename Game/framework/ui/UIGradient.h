// Game.UIGradient: a mesh effect recolouring every vertex of its graphic with a vertical
// gradient (bottom to top colour) times a horizontal one (left to right colour), measured
// over the whole mesh or over each character quad of six vertices.
#pragma once

#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/UI/graphics/BaseMeshEffect.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/text/UIVertex.h"

namespace Game {

class UIGradient : public VorlaEngine::UI::BaseMeshEffect
{
    TARNIC_CLASS_WITH_CTORS(UIGradient, VorlaEngine::UI::BaseMeshEffect)
    UIGradient();

    VorlaEngine::Color get_topColor() { return m_TopColor; }
    void set_topColor(VorlaEngine::Color value);
    VorlaEngine::Color get_bottomColor() { return m_BottomColor; }
    void set_bottomColor(VorlaEngine::Color value);
    VorlaEngine::Color get_leftColor() { return m_LeftColor; }
    void set_leftColor(VorlaEngine::Color value);
    VorlaEngine::Color get_rightColor() { return m_RightColor; }
    void set_rightColor(VorlaEngine::Color value);
    // Offsets are added to the position fractions; stored within -1..1.
    float get_verticalOffset() { return m_VerticalOffset; }
    void set_verticalOffset(float value);
    float get_horizontalOffset() { return m_HorizontalOffset; }
    void set_horizontalOffset(float value);
    bool get_perCharacter() { return m_PerCharacter; }
    void set_perCharacter(bool value);

    void ModifyMesh(Ref<VorlaEngine::UI::VertexHelper> helper) override;
    void ApplyColors(Ref<System::Collections::Generic::List<VorlaEngine::UIVertex>> vertices);

    VorlaEngine::Color m_TopColor;
    VorlaEngine::Color m_BottomColor;
    VorlaEngine::Color m_LeftColor;
    VorlaEngine::Color m_RightColor;
    float m_VerticalOffset;
    float m_HorizontalOffset;
    bool m_PerCharacter;
    Ref<System::Collections::Generic::List<VorlaEngine::UIVertex>> m_Vertices;

private:
    void MarkDirty();
};

} // namespace Game
