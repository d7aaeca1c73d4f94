// Game.InGame.StageScenery: the scenery root of a stage scene (on the GameObject tagged
// "StageScenery"): the camera path, the placements' movement paths, the skybox and main
// light, the load areas, which the stage environment shows, hides and breaks by index, and
// the stage's numbered events (point records the environment runs by number, off the path).
//
// Rules: an area index outside the areas array raises the index error; a missing main light
// stops Setup with the null-reference error. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Light;
class Material;
} // namespace VorlaEngine

namespace Game::InGame {

class MovePath;
class PathPointEvent;
class StageArea;

class StageScenery final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(StageScenery, VorlaEngine::ScriptBehaviour)

public:
    static constexpr const char* kTag = "StageScenery";
    static constexpr float kShadowStrength = 0.9f;

    StageScenery();

    void Setup();
    void Release();
    // Every area hidden and back to its intact meshes (the stage's restart).
    void HideAll();
    void ShowAll();
    void UpdateAreas(float dt);
    void ShowArea(int32_t i);
    void HideArea(int32_t i);
    void BreakArea(int32_t i);
    void SetAreaEffects(int32_t i, bool play);

    // Fields in declaration order.
    VorlaEngine::Vector3 startPosition;
    VorlaEngine::Vector3 startAngles;
    float viewDistance;
    float speed;
    Ref<MovePath> cameraPath;
    Ref<VorlaEngine::Material> skybox;
    Ref<VorlaEngine::Light> mainLight;
    Ref<Array<Ref<MovePath>>> airPaths;
    Ref<Array<Ref<MovePath>>> groundPaths;
    int32_t airPathCount;
    int32_t groundPathCount;
    Ref<Array<Ref<StageArea>>> areas;
    int32_t areaCount;
    float nearClip;
    // The background camera's clear colour while the stage has no skybox.
    VorlaEngine::Color backgroundColor;
    // The numbered events (StageEnvironment::RunEvent): entry i is event i; null or shorter
    // lists leave the later numbers without one.
    Ref<Array<Ref<PathPointEvent>>> events;
};

} // namespace Game::InGame
