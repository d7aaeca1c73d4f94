// Game.InGame.StageArea: a load area of stage scenery, switched on and off as the camera
// travels. It can swap its meshes for broken ones (index for index) and drives the area
// objects and particle systems below it; particles start and stop only through the
// particle hooks of HxLib.HxUtility (a hook left unbound does nothing).
//
// Rules: Setup runs once at the stage's set-up and leaves the area hidden; nothing
// allocates after it. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/stage/IAreaObject.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class GameObject;
class ParticleSystem;
class Renderer;
} // namespace VorlaEngine

namespace Game::InGame {

class StageArea final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(StageArea, VorlaEngine::ScriptBehaviour)

public:
    StageArea();

    // Caches, collects particles and area objects (inactive ones too), initialises the
    // objects, then hides the area.
    void Setup();
    void SetVisible(bool v);
    // Stops the effects and tells the objects to hide, leaving the GameObject as it is.
    void Release();
    void UpdateArea(float dt);
    void ShowNormal();
    void ShowBroken();
    void SetEffects(bool play);
    bool get_Visible() const { return visible; }

    // Fields in declaration order.
    bool autoParticles;
    Ref<Array<Ref<VorlaEngine::Renderer>>> normalMeshes;
    Ref<Array<Ref<VorlaEngine::Renderer>>> brokenMeshes;
    Ref<VorlaEngine::GameObject> ownObject;
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> particles;
    int32_t particleCount;
    Ref<Array<Ref<IAreaObject>>> objects;
    int32_t objectCount;
    bool visible;
    int32_t meshCount;

private:
    void PlayAll();
    void StopAll();
};

} // namespace Game::InGame
