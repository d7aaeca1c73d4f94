// Game.InGame.PlayerDimSequence (effect-pool row 33): a hand-keyed flash animation. A rig of
// six sprite transforms (pairs A, B, C) under a turning root and three large flash quads
// snaps through eleven fixed poses, at most one a frame, each after 0.05 s or 0.083 s of its
// own clock (a longer frame carries its remainder), while the craft of slot 0 darkens from
// grey towards dark grey over 0.8 s of age. The last pose asks the in-game controller for its
// kept effect 0 and ends the sequence. The craft's tint is left as last written; restoring it
// is the spawner's business. No arguments from the spawner. Main thread only.
//
// The flash quads carry the panels' sprite tint; the sequence switches and sorts them through
// the renderer that tint drives (the panels rank above the effects).
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Renderer;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class Player;

class PlayerDimSequence final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(PlayerDimSequence, Actor)

public:
    static constexpr int32_t kFlashes = 3;
    static constexpr int32_t kLastPose = 10;
    static constexpr int32_t kEnded = 11;
    static constexpr float kShortStep = 0.050000995f;
    static constexpr float kLongStep = 0.083335f;
    static constexpr float kDimTime = 0.8f;
    static constexpr float kHidden = 1e-5f;
    static constexpr int32_t kFlashSortingOrder = 2;
    static VorlaEngine::Color DimColor() { return VorlaEngine::Color(0.15f, 0.15f, 0.15f, 1); }

    PlayerDimSequence();
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t listIndex, float dt) override;

    // The wait before the given pose is applied.
    float StepOf(int32_t index) const { return index >= 5 && index <= 7 ? longStep : shortStep; }

    // Fields in declaration order.
    Ref<VorlaEngine::Transform> root; // prefab fields
    Ref<VorlaEngine::Transform> a1;
    Ref<VorlaEngine::Transform> a2;
    Ref<VorlaEngine::Transform> b1;
    Ref<VorlaEngine::Transform> b2;
    Ref<VorlaEngine::Transform> c1;
    Ref<VorlaEngine::Transform> c2;
    Ref<Array<Ref<VorlaEngine::Transform>>> flashes; // three, f0 f1 f2
    int32_t flashCount;
    Ref<Array<Ref<VorlaEngine::Renderer>>> flashRenderers;
    Ref<Array<Ref<Player>>> player;
    int32_t pose;
    float poseTimer;
    float shortStep;
    float longStep;
    bool ready; // the prefab gave the root, the six transforms and three flashes with renderers

private:
    void ApplyPose(int32_t index);
    void SetFlashOn(int32_t index, bool on);
    // A flash lies flat (90 degrees about x) turned by yaw, scaled uniformly in its plane.
    void PlaceFlash(int32_t index, VorlaEngine::Vector3 position, float yaw, float scale);
    void ScaleFlash(int32_t index, float scale);
};

} // namespace Game::InGame
