// Game.BlitEffect: the camera's image drawn through one material. Game.ScreenBlitter: the
// in-game control's render texture drawn to the screen through one material.
#pragma once

#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace Game {

class BlitEffect : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(BlitEffect, VorlaEngine::ScriptBehaviour)

    void OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination);

    Ref<VorlaEngine::Material> m_Material;
};

class ScreenBlitter : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(ScreenBlitter, VorlaEngine::ScriptBehaviour)

    void Render();
    void Disable();
    // The composite camera's pre-render message: the render texture goes to the screen
    // first, and the camera's own layer (the HUD) is drawn over it.
    void OnPreRender() { Render(); }

    Ref<VorlaEngine::Material> m_Material;
};

} // namespace Game
