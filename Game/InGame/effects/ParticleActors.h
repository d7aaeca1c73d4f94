// Game.InGame.ParticleEffect and Game.InGame.ParticleBurst: the pooled effect actors that
// wrap the particle systems of their prefab. An effect plays all its systems once when it
// is spawned (smoke, sparks, debris) and lives while its first system is alive and seen; it
// can drift and move between the field layer (3D playfield, field units) and the screen
// layer (2D overlay, virtual-screen pixels). A burst keeps its systems ready and emits on
// demand with a radius and a speed scale per call, so that one instance serves a run of
// explosions; it lives while any system is alive and seen. Systems start and stop through
// HxUtility's single-system particle hooks. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/effects/EffectLayers.h"
#include "Game/framework/actors/Actor.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"

namespace VorlaEngine {
class Renderer;
} // namespace VorlaEngine

namespace Game::InGame {

class ParticleEffect final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(ParticleEffect, Actor)

    // layerMode values.
    static constexpr int32_t kAsAuthored = 0;
    static constexpr int32_t kMovedToScreen = 1;
    static constexpr int32_t kMovedToField = 2;
    // At low quality only this many systems are played.
    static constexpr int32_t kLowQualitySystems = 3;

    ParticleEffect() = default;
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override;
    bool OnUpdate(int32_t listIndex, float dt) override;

    // Drifts by velocity (units a second); a field-layer effect keeps its place while the
    // stage offset changes.
    void SetVelocity(VorlaEngine::Vector3 value);
    // Moves an effect authored on the field layer to the screen layer at scale x 10;
    // nothing for one authored on the screen layer.
    void SetLayer(float scale);
    // Moves an effect authored on the screen layer to the field layer at scale x 0.1;
    // nothing for one authored on the field layer.
    void SetFieldLayer(float scale);

    // Fields in declaration order.
    int32_t count;
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> systems;
    Ref<Array<Ref<VorlaEngine::Transform>>> transforms;
    Ref<Array<Ref<VorlaEngine::Renderer>>> renderers;
    Ref<Array<Ref<VorlaEngine::GameObject>>> gameObjects;
    bool moving;
    VorlaEngine::Vector3 velocity;
    bool justActivated;
    bool onFieldLayer;
    int32_t layerMode;
    VorlaEngine::Vector3 basePosition;
    VorlaEngine::ParticleSystem::TextureSheetAnimationModule sheet;
    bool randomRow;

private:
    // The actor's and every system's GameObject to layer, every renderer to sortingLayer.
    void ApplyLayer(int32_t layer, int32_t sortingLayer, bool withActor);
    int32_t PlayedCount();
};

class ParticleBurst final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(ParticleBurst, Actor)

    // The first system's emission type that emits by distance.
    static constexpr int32_t kDistanceEmission = 1;

    ParticleBurst() = default;
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t listIndex, float dt) override;

    // count particles from system index with its shape radius and start speed set first;
    // nothing at all when count <= 0.
    void Emit(int32_t index, int32_t count, float radius, float speedScale);
    // count particles from every system at its authored radius and start speed x speedScale.
    void EmitAll(int32_t count, float speedScale);
    void SetVelocity(VorlaEngine::Vector3 value);
    void SetStartColor(VorlaEngine::Color color);
    // Stops every system; a distance-emitting burst then lives only while seen particles do.
    void Stop();

    // Fields in declaration order.
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> systems;
    Ref<Array<VorlaEngine::ParticleSystem::ShapeModule>> shapes;
    Ref<Array<float>> radii;
    Ref<Array<Ref<VorlaEngine::Renderer>>> renderers;
    int32_t count;
    Ref<Array<float>> startSpeeds;
    bool moving;
    VorlaEngine::Vector3 velocity;
    bool justActivated;
    bool distanceEmission;
    bool stopped;
    bool emissionEnabled;
};

} // namespace Game::InGame
