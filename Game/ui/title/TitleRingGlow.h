// Game.UI.TitleRingGlow: one entry ring of the title: a renderer whose shader reads the
// ring's swell from "_VorlaGlow" through a property block.
#pragma once

#include <cstdint>

#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class MaterialPropertyBlock;
class Renderer;
} // namespace VorlaEngine

namespace Game::UI {

class TitleRingGlow : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(TitleRingGlow, VorlaEngine::ScriptBehaviour)

    static constexpr const char* kGlowProperty = "_VorlaGlow";

    TitleRingGlow();

    void Init();
    void SetValue(float value);
    void SetVisible(bool visible);
    float GetValue() const { return m_Value; }

    int32_t m_PropertyId;
    Ref<VorlaEngine::Renderer> m_Renderer;
    float m_Value;
    Ref<VorlaEngine::MaterialPropertyBlock> m_Block;
};

} // namespace Game::UI
