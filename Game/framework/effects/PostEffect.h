// Game.PostEffect: what the timed screen effects of the in-game control share: the shader
// of the prefab, the material made from it, and the enabled flag as the running state.
// Each effect starts disabled; the in-game control runs its Init, its triggers, its
// Update with the frame time, Stop at stage start and Release when image effects go off.
#pragma once

#include <cstdint>

#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace Game {

class PostEffect : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(PostEffect, VorlaEngine::ScriptBehaviour)

    // The engine's first start of the component turns it off until a trigger.
    void Start();
    // Destroys the material and turns the component off.
    void Release();

    Ref<VorlaEngine::Shader> m_Shader;
    Ref<VorlaEngine::Material> m_Material;

protected:
    // The material of the shader, hidden from the scene and not saved.
    void CreateMaterial();
    void DestroyMaterial();
};

} // namespace Game
