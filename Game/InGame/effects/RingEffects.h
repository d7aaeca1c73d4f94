// The ring family drawn through the ring shader's property block (vector x: the band's inner
// fraction, y: the radius; tint colour), all pooled effect actors:
// - PropertyBlockEffect (effect-pool row 23): a spinning ring that either bursts shut and
//   shakes the screen, or opens; its colour comes from a two-entry palette.
// - TiltedRingEffect (rows 22 and 25): a ring tilted 60 degrees with a caller-given yaw that
//   spins and opens within a third of a second.
// - RingPulseEffect (row 26): grows over a caller-given time, holds until told to collapse,
//   then collapses within four frames and is returned a frame later.
// Spawners call the setup method right after the spawn. Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector4.h"

namespace VorlaEngine {
class MaterialPropertyBlock;
class Renderer;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class PropertyBlockEffect final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(PropertyBlockEffect, Actor)

public:
    // Takes the frame time; false once the effect has ended.
    class PhaseFunc : public System::DelegateOf<bool(float)>
    {
        TARNIC_DELEGATE(PhaseFunc, bool(float))
    };

    static constexpr float kBurstDuration = 0.23333798f;
    static constexpr float kOpenDuration = 0.33334f;
    static constexpr int32_t kPaletteSize = 2;
    // Palette entry 0 is deep blue, entry 1 red.
    static VorlaEngine::Color Palette(int32_t index);

    PropertyBlockEffect();
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t listIndex, float dt) override;

    // burst: spins at -900 deg/s and closes, shaking the screen at its end; otherwise spins at
    // +900 deg/s and opens. paletteIndex must be 0 or 1: another is logged and the ring keeps
    // the colour it had.
    void SetColorVector(bool burst, int32_t paletteIndex, float size);
    bool BurstPhase(float dt);
    bool OpenPhase(float dt);

    // Fields in declaration order.
    int32_t vectorProperty;
    int32_t colorProperty;
    Ref<VorlaEngine::MaterialPropertyBlock> block;
    float angle;
    VorlaEngine::Vector4 ringVector;
    Ref<VorlaEngine::Renderer> ringRenderer;
    float spinSpeed;
    float targetY;
    Ref<PhaseFunc> currentPhase;
    Ref<PhaseFunc> burstPhase;
    Ref<PhaseFunc> openPhase;
    // The last colour sent (the block cannot be read back).
    VorlaEngine::Color ringColor;

private:
    void Send();
};

class TiltedRingEffect final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(TiltedRingEffect, Actor)

public:
    static constexpr float kTilt = 60.0f;
    static constexpr float kSpinSpeed = 300.0f;
    static constexpr float kOpenDuration = 0.33334f;
    static constexpr float kEndY = 240.0f;

    TiltedRingEffect();
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override;
    bool OnUpdate(int32_t listIndex, float dt) override;

    // The actor's local rotation, the ring's yaw and spin (degrees) and a size scale (times a
    // random 1 to 1.1).
    void Setup(VorlaEngine::Quaternion rotation, float yawAngle, float spinAngle, float scale);
    Ref<VorlaEngine::Transform> get_RingTransform() { return ringTransform; }

    // Fields in declaration order.
    bool easeInOut; // prefab field
    int32_t vectorProperty;
    Ref<VorlaEngine::MaterialPropertyBlock> block;
    float spin;
    float sizeFactor;
    float yaw;
    Ref<VorlaEngine::Transform> ringTransform;
    Ref<VorlaEngine::Renderer> ringRenderer;
    VorlaEngine::Vector4 ringVector;
    float startY;
};

class RingPulseEffect final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(RingPulseEffect, Actor)

public:
    static constexpr int32_t kGrowing = 0;
    static constexpr int32_t kHolding = 1;
    static constexpr int32_t kCollapsing = 2;
    static constexpr int32_t kFinished = 3;
    static constexpr float kCollapseDuration = 0.066668f;
    static constexpr float kStartY = 40.0f;
    static VorlaEngine::Color BaseColor() { return PropertyBlockEffect::Palette(0); }

    RingPulseEffect();
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t listIndex, float dt) override;

    void Setup(float growTime, float fullY, float firstX, VorlaEngine::Color tint);
    // Starts the collapse at once, also while growing (from the full radius).
    void Collapse();
    bool IsGrowing() { return state == kGrowing; }

    // Fields in declaration order.
    int32_t vectorProperty;
    int32_t colorProperty;
    Ref<VorlaEngine::MaterialPropertyBlock> block;
    float angle;
    VorlaEngine::Vector4 ringVector;
    Ref<VorlaEngine::Renderer> ringRenderer;
    float spinSpeed;
    int32_t state;
    float timer;
    float growDuration;
    float targetY;
    float startX;
    VorlaEngine::Color color;
    // The last colour sent (the block cannot be read back).
    VorlaEngine::Color sentColor;

private:
    void Send();
};

} // namespace Game::InGame
