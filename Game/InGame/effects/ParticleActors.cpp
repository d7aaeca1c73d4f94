#include "Game/InGame/effects/ParticleActors.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectActorHooks.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/HxUtility.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace Game::InGame {

using VorlaEngine::ParticleSystem;
using VorlaEngine::Renderer;
using VorlaEngine::Vector3;

namespace {

InGameControl& EffectControl()
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    if (!control)
        tarnic_codegen_raise_null_reference_exception();
    return *control.Get();
}

// Every particle system below the actor, inactive ones included, in hierarchy order.
Ref<Array<Ref<ParticleSystem>>> CollectEffectSystems(Actor& actor)
{
    return actor.GetComponentsInChildren<ParticleSystem>(true);
}

} // namespace

// ---------------------------------------------------------------------------------------

void ParticleEffect::OnInit()
{
    systems = CollectEffectSystems(*this);
    count = systems->GetLength();
    transforms = Array<Ref<VorlaEngine::Transform>>::New(count);
    renderers = Array<Ref<Renderer>>::New(count);
    gameObjects = Array<Ref<VorlaEngine::GameObject>>::New(count);
    for (int32_t i = 0; i < count; ++i) {
        transforms[i] = systems[i]->get_transform();
        renderers[i] = systems[i]->GetComponent<Renderer>();
        gameObjects[i] = systems[i]->get_gameObject();
    }
    sheet = systems[0]->get_textureSheetAnimation();
    randomRow = sheet.get_rowIndex() == 0;
    onFieldLayer = gameObjects[0]->get_layer() == EffectLayers::kFieldLayer;
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

int32_t ParticleEffect::PlayedCount()
{
    return EffectControl().lowQuality && count > kLowQualitySystems ? kLowQualitySystems : count;
}

void ParticleEffect::OnActivate(int32_t listIndex)
{
    moving = false;
    if (randomRow)
        sheet.set_rowIndex(VorlaEngine::Random::Range(0, 3));
    HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
    const int32_t played = PlayedCount();
    for (int32_t i = 0; i < played; ++i) {
        renderers[i]->set_sortingOrder(listIndex + i);
        hooks.PlayParticle->Invoke(systems[i]);
    }
    justActivated = true;
}

bool ParticleEffect::OnUpdate(int32_t, float dt)
{
    if (moving) {
        if (onFieldLayer) {
            basePosition = basePosition + velocity * dt;
            const Vector3 p = basePosition - EffectControl().stagePositionOffset * 0.1f;
            SetPosition(p.x, p.y, p.z);
        } else {
            const Vector3 p = m_LocalPosition + velocity * dt;
            SetPosition(p.x, p.y, p.z);
        }
    }
    // One frame of grace: the systems have not simulated yet.
    if (justActivated) {
        justActivated = false;
        return true;
    }
    if (!HxLib::HxUtility::GetStatics().IsParticleAlive->Invoke(systems[0]))
        return false;
    return renderers[0]->get_isVisible();
}

void ParticleEffect::OnDeactivate()
{
    const int32_t authoredSorting = onFieldLayer ? EffectLayers::kFieldSortingLayer : EffectLayers::kScreenSortingLayer;
    if (layerMode == kMovedToScreen)
        ApplyLayer(EffectLayers::kFieldLayer, authoredSorting, true);
    else if (layerMode == kMovedToField)
        ApplyLayer(EffectLayers::kScreenLayer, authoredSorting, true);
    layerMode = kAsAuthored;
}

void ParticleEffect::SetVelocity(Vector3 value)
{
    velocity = value;
    moving = true;
    if (onFieldLayer)
        basePosition = m_LocalPosition + EffectControl().stagePositionOffset * 0.1f;
}

void ParticleEffect::SetLayer(float scale)
{
    if (!onFieldLayer)
        return;
    layerMode = kMovedToScreen;
    const float s = scale * 10;
    SetLocalScale(s, s, s);
    ApplyLayer(EffectLayers::kScreenLayer, EffectLayers::kScreenSortingLayer, false);
}

void ParticleEffect::SetFieldLayer(float scale)
{
    if (onFieldLayer)
        return;
    layerMode = kMovedToField;
    const float s = scale * 0.1f;
    SetLocalScale(s, s, s);
    ApplyLayer(EffectLayers::kFieldLayer, EffectLayers::kFieldSortingLayer, true);
}

void ParticleEffect::ApplyLayer(int32_t layer, int32_t sortingLayer, bool withActor)
{
    if (withActor)
        m_CachedGameObject->set_layer(layer);
    for (int32_t i = 0; i < count; ++i) {
        gameObjects[i]->set_layer(layer);
        renderers[i]->set_sortingLayerID(sortingLayer);
    }
}

// ---------------------------------------------------------------------------------------

void ParticleBurst::OnInit()
{
    systems = CollectEffectSystems(*this);
    count = systems->GetLength();
    shapes = Array<ParticleSystem::ShapeModule>::New(count);
    radii = Array<float>::New(count);
    renderers = Array<Ref<Renderer>>::New(count);
    startSpeeds = Array<float>::New(count);
    for (int32_t i = 0; i < count; ++i) {
        shapes[i] = systems[i]->get_shape();
        radii[i] = shapes[i].get_radius();
        startSpeeds[i] = systems[i]->get_startSpeed();
        renderers[i] = systems[i]->GetComponent<Renderer>();
        // Seeded from the game's random state, so a fixed-seed run repeats its particles.
        systems[i]->set_randomSeed(static_cast<uint32_t>(VorlaEngine::Random::Range(INT32_MIN, INT32_MAX)));
    }
    const ParticleSystem::EmissionModule emission = systems[0]->get_emission();
    emissionEnabled = emission.get_enabled();
    distanceEmission = emission.get_type() == kDistanceEmission;
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void ParticleBurst::OnActivate(int32_t)
{
    if (emissionEnabled) {
        HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
        for (int32_t i = 0; i < count; ++i)
            hooks.PlayParticle->Invoke(systems[i]);
    }
    moving = false;
    justActivated = true;
    stopped = false;
}

bool ParticleBurst::OnUpdate(int32_t, float dt)
{
    if (moving) {
        const Vector3 p = m_LocalPosition + velocity * dt;
        SetPosition(p.x, p.y, p.z);
    }
    bool alive = justActivated;
    // A distance-emitting burst counts as alive until it is stopped.
    justActivated = distanceEmission && !stopped;
    HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
    for (int32_t i = 0; i < count; ++i)
        alive = alive || (hooks.IsParticleAlive->Invoke(systems[i]) && renderers[i]->get_isVisible());
    return alive;
}

void ParticleBurst::Emit(int32_t index, int32_t n, float radius, float speedScale)
{
    if (n <= 0)
        return;
    shapes[index].set_radius(radius);
    systems[index]->set_startSpeed(startSpeeds[index] * speedScale);
    systems[index]->Emit(n);
}

void ParticleBurst::EmitAll(int32_t n, float speedScale)
{
    for (int32_t i = 0; i < count; ++i) {
        shapes[i].set_radius(radii[i]);
        systems[i]->set_startSpeed(startSpeeds[i] * speedScale);
        systems[i]->Emit(n);
    }
}

void ParticleBurst::SetVelocity(Vector3 value)
{
    velocity = value;
    moving = true;
}

void ParticleBurst::SetStartColor(VorlaEngine::Color color)
{
    for (int32_t i = 0; i < count; ++i)
        systems[i]->set_startColor(color);
}

void ParticleBurst::Stop()
{
    HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
    for (int32_t i = 0; i < count; ++i)
        hooks.StopParticle->Invoke(systems[i]);
    stopped = true;
}

} // namespace Game::InGame

using Game::InGame::ParticleBurst;
using Game::InGame::ParticleEffect;

TARNIC_DEFINE_CLASS(Game::InGame::ParticleEffect, "Game.InGame", "ParticleEffect", [](TarnicClassBuilder& b) {
    b.Field("count", &ParticleEffect::count);
    b.Field("systems", &ParticleEffect::systems);
    b.Field("transforms", &ParticleEffect::transforms);
    b.Field("renderers", &ParticleEffect::renderers);
    b.Field("gameObjects", &ParticleEffect::gameObjects);
    b.Field("moving", &ParticleEffect::moving);
    b.Field("velocity", &ParticleEffect::velocity);
    b.Field("justActivated", &ParticleEffect::justActivated);
    b.Field("onFieldLayer", &ParticleEffect::onFieldLayer);
    b.Field("layerMode", &ParticleEffect::layerMode);
    b.Field("basePosition", &ParticleEffect::basePosition);
    b.Field("sheet", &ParticleEffect::sheet);
    b.Field("randomRow", &ParticleEffect::randomRow);
    VORLA_EFFECT_ACTOR_HOOKS(ParticleEffect);
    TARNIC_METHOD(b, ParticleEffect, SetVelocity);
    TARNIC_METHOD(b, ParticleEffect, SetLayer);
    TARNIC_METHOD(b, ParticleEffect, SetFieldLayer);
})

TARNIC_DEFINE_CLASS(Game::InGame::ParticleBurst, "Game.InGame", "ParticleBurst", [](TarnicClassBuilder& b) {
    b.Field("systems", &ParticleBurst::systems);
    b.Field("shapes", &ParticleBurst::shapes);
    b.Field("radii", &ParticleBurst::radii);
    b.Field("renderers", &ParticleBurst::renderers);
    b.Field("count", &ParticleBurst::count);
    b.Field("startSpeeds", &ParticleBurst::startSpeeds);
    b.Field("moving", &ParticleBurst::moving);
    b.Field("velocity", &ParticleBurst::velocity);
    b.Field("justActivated", &ParticleBurst::justActivated);
    b.Field("distanceEmission", &ParticleBurst::distanceEmission);
    b.Field("stopped", &ParticleBurst::stopped);
    b.Field("emissionEnabled", &ParticleBurst::emissionEnabled);
    VORLA_EFFECT_ACTOR_HOOKS(ParticleBurst);
    TARNIC_METHOD(b, ParticleBurst, Emit);
    TARNIC_METHOD(b, ParticleBurst, EmitAll);
    TARNIC_METHOD(b, ParticleBurst, SetVelocity);
    TARNIC_METHOD(b, ParticleBurst, SetStartColor);
    TARNIC_METHOD(b, ParticleBurst, Stop);
})
