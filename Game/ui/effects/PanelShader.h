// Game.UI.PanelShader: the animated background of a panel or button: the renderer on its
// object draws with a property block that carries a colour (its alpha faded by the owner)
// and a vector of two ever-running phases plus two fixed offsets (multiples of a quarter
// turn, so that neighbouring panels run out of step). The owner calls Scroll every frame.
// `vectorPropertyId` is a stored setting; -1 (what the content writes) sets no property.
#pragma once

#include <cstdint>

#include "Game/ui/common/IPanelDecoration.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class MaterialPropertyBlock;
class Renderer;
} // namespace VorlaEngine

namespace Game::UI {

class PanelShader : public VorlaEngine::ScriptBehaviour, public virtual IPanelDecoration
{
    TARNIC_CLASS_WITH_CTORS(PanelShader, VorlaEngine::ScriptBehaviour)

    static constexpr const char* kColorProperty = "_VorlaPanelColor";
    static constexpr const char* kScrollProperty = "_VorlaPanelScroll";
    static constexpr float kTwoPi = 6.2831855f;
    static constexpr float kSpeedX = 0.5f;
    static constexpr float kSpeedY = 0.2f;
    // The play scene, where the effects-off flag hides the panels.
    static constexpr int32_t kPlayScene = 4;

    PanelShader();

    void Init(float a, float b, float alpha) override;
    void SetAlpha(float alpha) override;
    void SetColor(float r, float g, float b, float a);
    VorlaEngine::Color GetColor() const { return m_Color; }
    float GetAlpha() override { return m_Color.a; }
    // Shown everywhere but on the play scene with the effects-off flag set.
    void SetAlphaInGame(float alpha) override;
    void Scroll(float dt) override;
    void SetFloat(float v);
    float GetFloat() const { return m_OffsetA; }
    bool IsVisible();
    void SetVisible(bool visible) override;

    int32_t m_VectorPropertyId;
    int32_t m_ColorPropertyId;
    int32_t m_ScrollPropertyId;
    Ref<VorlaEngine::MaterialPropertyBlock> m_Block;
    Ref<VorlaEngine::Renderer> m_Renderer;
    VorlaEngine::Color m_Color;
    float m_PhaseX;
    float m_PhaseY;
    float m_OffsetA;
    float m_OffsetB;

private:
    void ApplyColor();
};

} // namespace Game::UI
