// Game.InGame.DirectionalSprite: picks one frame of a sprite animation by the angle of a
// heading against a reference direction, with the angle offset as hysteresis so that a
// heading wobbling around a frame boundary does not flicker. EulerSpinner beside it turns a
// transform at a constant Euler-angle speed. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Sprite;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class DirectionalSprite final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(DirectionalSprite, VorlaEngine::ScriptBehaviour)

public:
    struct ANIMPARAM
    {
        TARNIC_STRUCT(ANIMPARAM)
        Ref<Array<float>> frameAngles; // the snapped angle of each frame
        Ref<Array<Ref<VorlaEngine::Sprite>>> animation;
        float framesPerDegree;
        float angleOffset; // also the hysteresis width
    };

    DirectionalSprite();

    void Awake();
    void SetAnimation(int32_t index);
    // False when disabled; true otherwise (the frame changes only past the hysteresis).
    bool UpdateDirection(VorlaEngine::Vector3& heading);
    void SetFrame(int32_t index);
    void Enable();
    void Disable() { isEnabled = false; }
    Ref<VorlaEngine::SpriteRenderer> GetRenderer() const { return renderer; }
    int32_t GetAnimationCount() const;
    int32_t GetFrame() const { return frame; }
    int32_t GetFrameCount() const { return frameCount; }
    bool IsEnabled() const { return isEnabled; }
    Ref<VorlaEngine::Sprite> GetSprite();

    VorlaEngine::Vector3 referenceDirection;
    Ref<VorlaEngine::SpriteRenderer> renderer;
    bool isEnabled;
    int32_t frame;
    int32_t frameCount;
    Ref<Array<Ref<VorlaEngine::Sprite>>> frames;
    Ref<Array<float>> frameAngles;
    float lastAngle;
    float framesPerDegree;
    float angleOffset;
    Ref<Array<ANIMPARAM>> params;
};

class EulerSpinner final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EulerSpinner, VorlaEngine::ScriptBehaviour)

public:
    EulerSpinner();

    void Awake();
    void Reset();
    // Called by the owner each frame.
    void Tick(float dt);

    VorlaEngine::Vector3 angularVelocity; // degrees per second
    Ref<VorlaEngine::Transform> ownTransform;
    VorlaEngine::Vector3 angles;
};

} // namespace Game::InGame
