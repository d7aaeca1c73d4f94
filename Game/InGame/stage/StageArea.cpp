#include "Game/InGame/stage/StageArea.h"

#include "Game/framework/core/HxUtility.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace Game::InGame {

StageArea::StageArea()
{
    autoParticles = true;
    visible = true;
}

void StageArea::Setup()
{
    ownObject = get_gameObject();
    particles = GetComponentsInChildren<VorlaEngine::ParticleSystem>(true);
    particleCount = particles->GetLength();
    objects = GetComponentsInChildren<IAreaObject>(true);
    objectCount = objects->GetLength();
    for (int32_t i = 0; i < objectCount; ++i)
        objects[i]->Init();
    meshCount = normalMeshes ? normalMeshes->GetLength() : 0;
    SetVisible(false);
}

void StageArea::PlayAll()
{
    Ref<GameCallback> play = HxLib::HxUtility::GetStatics().PlayParticle;
    if (!play)
        return;
    for (int32_t i = 0; i < particleCount; ++i)
        play->Invoke(particles[i]);
}

void StageArea::StopAll()
{
    Ref<GameCallback> stop = HxLib::HxUtility::GetStatics().StopParticle;
    if (!stop)
        return;
    for (int32_t i = 0; i < particleCount; ++i)
        stop->Invoke(particles[i]);
}

void StageArea::SetVisible(bool v)
{
    if (v == visible)
        return;
    visible = v;
    ownObject->SetActive(v);
    if (v) {
        if (autoParticles)
            PlayAll();
        for (int32_t i = 0; i < objectCount; ++i)
            objects[i]->OnShow();
    } else {
        StopAll();
        for (int32_t i = 0; i < objectCount; ++i)
            objects[i]->OnHide();
    }
}

void StageArea::Release()
{
    StopAll();
    for (int32_t i = 0; i < objectCount; ++i)
        objects[i]->OnHide();
}

void StageArea::UpdateArea(float dt)
{
    for (int32_t i = 0; i < objectCount; ++i)
        objects[i]->UpdateObject(dt);
}

void StageArea::ShowNormal()
{
    for (int32_t i = 0; i < meshCount; ++i) {
        normalMeshes[i]->set_enabled(true);
        brokenMeshes[i]->set_enabled(false);
    }
}

void StageArea::ShowBroken()
{
    for (int32_t i = 0; i < meshCount; ++i) {
        normalMeshes[i]->set_enabled(false);
        brokenMeshes[i]->set_enabled(true);
    }
}

void StageArea::SetEffects(bool play)
{
    if (play)
        PlayAll();
    else
        StopAll();
}

} // namespace Game::InGame

using Game::InGame::IAreaObject;
using Game::InGame::StageArea;

TARNIC_DEFINE_INTERFACE(Game::InGame::IAreaObject, "Game.InGame", "IAreaObject", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, IAreaObject, Init);
    TARNIC_VIRTUAL_METHOD(b, IAreaObject, OnShow);
    TARNIC_VIRTUAL_METHOD(b, IAreaObject, OnHide);
    TARNIC_VIRTUAL_METHOD(b, IAreaObject, UpdateObject);
})
TARNIC_DEFINE_CLASS(Game::InGame::StageArea, "Game.InGame", "StageArea", [](TarnicClassBuilder& b) {
    constexpr uint16_t kRunTime = kTarnicFieldPrivate | kTarnicFieldNotSerialized;
    b.Field("autoParticles", &StageArea::autoParticles);
    b.Field("normalMeshes", &StageArea::normalMeshes);
    b.Field("brokenMeshes", &StageArea::brokenMeshes);
    b.Field("cachedObject", &StageArea::ownObject, kRunTime);
    b.Field("particles", &StageArea::particles, kRunTime);
    b.Field("particleCount", &StageArea::particleCount, kRunTime);
    b.Field("objects", &StageArea::objects, kRunTime);
    b.Field("objectCount", &StageArea::objectCount, kRunTime);
    b.Field("visible", &StageArea::visible, kRunTime);
    b.Field("meshCount", &StageArea::meshCount, kRunTime);
    TarnicAddConstructor<StageArea>(b);
    TARNIC_METHOD(b, StageArea, Setup);
    TARNIC_METHOD(b, StageArea, SetVisible);
    TARNIC_METHOD(b, StageArea, Release);
    TARNIC_METHOD(b, StageArea, UpdateArea);
    TARNIC_METHOD(b, StageArea, ShowNormal);
    TARNIC_METHOD(b, StageArea, ShowBroken);
    TARNIC_METHOD(b, StageArea, SetEffects);
    TARNIC_METHOD(b, StageArea, get_Visible);
})
