// Game.RendererColor: tints one renderer through a material property block, so that the
// shared material stays untouched.
#pragma once

#include <cstdint>

#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace Game {

class RendererColor : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(RendererColor, VorlaEngine::ScriptBehaviour)

    RendererColor();

    void Init();
    void SetColor(VorlaEngine::Color color);
    // The leading value is not used.
    void SetColor(float unused, VorlaEngine::Color color);
    VorlaEngine::Color GetColor() const { return m_Color; }
    bool IsVisible();
    void SetVisible(bool visible);

    int32_t m_PropertyId;
    Ref<VorlaEngine::Renderer> m_Renderer;
    VorlaEngine::Color m_Color;
    Ref<VorlaEngine::MaterialPropertyBlock> m_Block;
};

} // namespace Game
