// Game.InGame.GunMount: a ring of guns on the player's craft. Its direct children are spread
// evenly on a circle in the mount's x-y plane that spins about z, wobbles in radius and is
// tilted toward +z where cos(angle) is 1; the ShotEmitters under it fire with the craft.
// Modes: 0 spinning, 1 spinning while firing, 2 frozen, 3 about to freeze, 4 about to start
// or stop firing (triggers every emitter when firing). A mount without an active emitter is
// logged at Setup and does nothing after. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/player/IPlayerPart.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Transform;
}

namespace Game::InGame {

class ShotEmitter;

class GunMount final : public VorlaEngine::ScriptBehaviour, public virtual IPlayerGun
{
    TARNIC_CLASS_WITH_CTORS(GunMount, VorlaEngine::ScriptBehaviour)

    GunMount();

    void Setup(Ref<System::Object> owner) override;
    void Show() override;
    void Hide() override;
    void Update(float dt) override;
    void SetFiring(int32_t firingMode) override;
    int32_t get_FiringMode() { return firingMode; }
    void AimAlong(float x, float y, float z);
    void SetTarget(Ref<VorlaEngine::Transform> transform);
    // Places the children on the ring for the current angle and wobble phase.
    void Rotate(float dt);

    float spinSpeed;
    float radius;
    float tilt;
    float wobble;
    float wobbleSpeed;
    bool aiming;
    Ref<VorlaEngine::Transform> target;
    Ref<Array<Ref<ShotEmitter>>> emitters;
    int32_t emitterCount;
    Ref<VorlaEngine::Transform> mountTransform;
    float ringAngle;
    int32_t mode;
    int32_t firingMode;
    int32_t childCount;
    Ref<Array<Ref<VorlaEngine::Transform>>> children;
    float wobblePhase;
    int32_t baseSortingOrder;
};

} // namespace Game::InGame
