#include "Game/InGame/stage/StageScenery.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/stage/MovePath.h"
#include "Game/InGame/stage/PathPointEvent.h"
#include "Game/InGame/stage/StageArea.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Light.h"
#include "Scripting/VorlaEngine/rendering/Material.h"

namespace Game::InGame {

StageScenery::StageScenery()
{
    startPosition = VorlaEngine::Vector3(0, 0, 0);
    startAngles = VorlaEngine::Vector3(0, 0, 0);
    viewDistance = 1000.0f;
    speed = 350.0f;
    nearClip = 80.0f;
    backgroundColor = VorlaEngine::Color(0, 0, 0, 1);
}

void StageScenery::Setup()
{
    for (int32_t i = 0; i < areaCount; ++i)
        areas[i]->Setup();
    mainLight->set_shadowStrength(kShadowStrength);
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    control->backgroundCamera->set_nearClipPlane(nearClip);
    if (control->lowQuality)
        mainLight->set_shadows(0);
}

void StageScenery::Release()
{
    for (int32_t i = 0; i < areaCount; ++i)
        areas[i]->Release();
}

void StageScenery::HideAll()
{
    for (int32_t i = 0; i < areaCount; ++i) {
        areas[i]->SetVisible(false);
        areas[i]->ShowNormal();
    }
}

void StageScenery::ShowAll()
{
    for (int32_t i = 0; i < areaCount; ++i)
        areas[i]->SetVisible(true);
}

void StageScenery::UpdateAreas(float dt)
{
    for (int32_t i = 0; i < areaCount; ++i)
        areas[i]->UpdateArea(dt);
}

void StageScenery::ShowArea(int32_t i)
{
    areas[i]->SetVisible(true);
}

void StageScenery::HideArea(int32_t i)
{
    areas[i]->SetVisible(false);
}

void StageScenery::BreakArea(int32_t i)
{
    areas[i]->ShowBroken();
}

void StageScenery::SetAreaEffects(int32_t i, bool play)
{
    areas[i]->SetEffects(play);
}

} // namespace Game::InGame

using Game::InGame::StageScenery;

TARNIC_DEFINE_CLASS(Game::InGame::StageScenery, "Game.InGame", "StageScenery", [](TarnicClassBuilder& b) {
    b.Field("startPosition", &StageScenery::startPosition);
    b.Field("startAngles", &StageScenery::startAngles);
    b.Field("viewDistance", &StageScenery::viewDistance);
    b.Field("speed", &StageScenery::speed);
    b.Field("cameraPath", &StageScenery::cameraPath);
    b.Field("skybox", &StageScenery::skybox);
    b.Field("mainLight", &StageScenery::mainLight);
    b.Field("airPaths", &StageScenery::airPaths);
    b.Field("groundPaths", &StageScenery::groundPaths);
    b.Field("airPathCount", &StageScenery::airPathCount);
    b.Field("groundPathCount", &StageScenery::groundPathCount);
    b.Field("areas", &StageScenery::areas);
    b.Field("areaCount", &StageScenery::areaCount);
    b.Field("nearClip", &StageScenery::nearClip);
    b.Field("backgroundColor", &StageScenery::backgroundColor);
    b.Field("events", &StageScenery::events);
    TarnicAddConstructor<StageScenery>(b);
    TARNIC_METHOD(b, StageScenery, Setup);
    TARNIC_METHOD(b, StageScenery, Release);
    TARNIC_METHOD(b, StageScenery, HideAll);
    TARNIC_METHOD(b, StageScenery, ShowAll);
    TARNIC_METHOD(b, StageScenery, UpdateAreas);
    TARNIC_METHOD(b, StageScenery, ShowArea);
    TARNIC_METHOD(b, StageScenery, HideArea);
    TARNIC_METHOD(b, StageScenery, BreakArea);
    TARNIC_METHOD(b, StageScenery, SetAreaEffects);
})
