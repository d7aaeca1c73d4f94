// The weapon groups of boss C's two side units: components in a unit's children that only
// the boss finds and calls. Each owns a few of the boss's parts, its particle systems, the
// behaviours that fire and a step script on its own action queue, updated by the boss every
// frame (UpdateActions).
//
// - EnemyGroupC: a hatch with two flaps; the left and right instances run different loops.
// - EnemyGroupA: three hinged arms; the left instance launches four G drones and starts three
//   turrets, the right one loops fan guns, split guns and two drones a round. Drones are kept
//   by pool id and looked up in the enemy pool, so a drone the pool has since handed to
//   another owner is never waited on nor destroyed.
// - EnemyGroupB: a sliding piece with one shooter; collapses when the boss is defeated.
//
// A won stage breaks a C or A group (its parts go dark, a fall step drops it with a train of
// explosions); a B group collapses by turning its piece. Effects come from the hub's effect
// pool; a spawn that gives nothing is skipped. Missing prefab references are the
// null-reference or index error where they are first used. Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/ObjectId.h"
#include "Game/framework/script/ActionQueue.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Behaviour;
class ParticleSystem;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class EnemyBehaviour030;
class EnemyBehaviour031;
class EnemyBehaviour032;
class EnemyBehaviour035;
class EnemyBehaviour038;
class EnemyBehaviour039;
class EnemyBehaviour040;
class EnemyBehaviour041;
class EnemyBehaviour042;
class EnemyBehaviour043;
class EnemyBehaviour044;
class EnemyBehaviour045;
class EnemyPart;
class PartsEnemy;

// The explosions of a falling or collapsing piece (the table of the three groups).
struct FallBlasts
{
    float scrollFactor;
    float offsetX0, offsetX1, offsetZ0, offsetZ1;
    bool smallFieldScale;
    bool spriteWithBig;
    // B adds the new interval to the old timer and fires its big blast at exactly 0 too.
    bool accumulate;
};

class EnemyGroupC final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyGroupC, VorlaEngine::ScriptBehaviour)

public:
    using Vector3 = VorlaEngine::Vector3;

    struct Statics
    {
        Vector3 FlapSlide;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    EnemyGroupC();

    void Setup();
    void Reset();
    void UpdateActions(float dt) { Actions->Update(dt); }
    void BeginLeft() { Begin(1); }
    void BeginRight() { Begin(2); }
    Vector3 Break();
    void Stop();

    bool StepOpen(float dt);
    bool StepLeftLoop(float dt);
    bool StepRightLoop(float dt);
    bool StepFall(float dt);

    // Prefab references.
    Ref<VorlaEngine::Transform> FlapA;
    Ref<VorlaEngine::Transform> FlapB;
    Ref<VorlaEngine::Component> SubRoot;

    Ref<VorlaEngine::Transform> OwnTransform;
    Ref<Array<Ref<EnemyPart>>> Parts;
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> Particles;
    int32_t StepPhase;
    float StepTimer;
    Vector3 FlapARest;
    Vector3 FlapBRest;
    Vector3 Rest;
    Vector3 CurrentPosition;
    Ref<EnemyBehaviour041> Gun041;
    Ref<Array<Ref<EnemyBehaviour039>>> Guns039;
    Ref<EnemyBehaviour045> Gun045;
    Ref<Array<Ref<EnemyBehaviour044>>> Guns044;
    Ref<Array<Ref<EnemyBehaviour042>>> Guns042;
    Ref<Array<Ref<EnemyBehaviour043>>> Guns043;
    Ref<Array<Ref<EnemyBehaviour040>>> Guns040;
    Ref<Array<Ref<EnemyBehaviour038>>> Guns038;
    Ref<Array<Ref<ActionQueue::Step>>> Steps;
    Ref<ActionQueue> Actions;
    float FallSpeed;
    float SmallBlastTimer;
    float BigBlastTimer;
    int32_t BigBlastCount;

private:
    void Begin(int32_t loop);
    void VolleyOne(float rest);
    void VolleyTwo(float rest);
};

class EnemyGroupA final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyGroupA, VorlaEngine::ScriptBehaviour)

public:
    using Vector3 = VorlaEngine::Vector3;

    static constexpr int32_t kDroneRow = 55;
    static constexpr int32_t kDroneSlots = 4;

    EnemyGroupA();

    void Setup();
    void Reset();
    void UpdateActions(float dt) { Actions->Update(dt); }
    void BeginLeft() { Begin(1); }
    void BeginRight() { Begin(2); }
    Vector3 Break(int32_t attacker);
    void Stop();
    bool IsStarted() const { return Started; }
    // True while slot i names a drone the enemy pool still holds for this group.
    bool IsDroneActive(int32_t i);

    bool StepOpen(float dt);
    bool StepDrones(float dt);
    bool StepRightLoop(float dt);
    bool StepFall(float dt);

    // Prefab references.
    Ref<VorlaEngine::Transform> ArmA;
    Ref<VorlaEngine::Transform> ArmB;
    Ref<VorlaEngine::Transform> ArmC;
    Ref<VorlaEngine::Transform> BlastCore;
    Ref<Array<Ref<VorlaEngine::Transform>>> BlastPoints;
    bool Mirrored;

    Ref<VorlaEngine::Transform> OwnTransform;
    Ref<Array<Ref<EnemyPart>>> Parts;
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> Particles;
    int32_t StepPhase;
    float StepTimer;
    Vector3 Rest;
    Vector3 CurrentPosition;
    bool Started;
    Ref<Array<ObjectId>> Drones;
    Ref<Array<Ref<EnemyBehaviour030>>> Turrets030;
    Ref<Array<Ref<EnemyBehaviour032>>> Guns032;
    Ref<Array<Ref<EnemyBehaviour031>>> Guns031;
    Ref<Array<Ref<ActionQueue::Step>>> Steps;
    Ref<ActionQueue> Actions;
    float FallSpeed;
    float SmallBlastTimer;
    float BigBlastTimer;
    int32_t BigBlastCount;

private:
    void Begin(int32_t loop);
    // Launches a drone on `pattern` into slot `slot`; a pool that gives none (or an object
    // that takes no pattern) leaves the slot as it was.
    void LaunchDrone(int32_t pattern, int32_t slot);
};

class EnemyGroupB final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnemyGroupB, VorlaEngine::ScriptBehaviour)

public:
    using Vector3 = VorlaEngine::Vector3;

    struct Statics
    {
        Vector3 SliderOut;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    EnemyGroupB();

    void Setup();
    void Reset();
    void UpdateActions(float dt) { Actions->Update(dt); }
    void Begin();
    void Collapse(float angle, float time);
    void Stop();

    bool StepSlideOut(float dt);
    bool StepFire(float dt);
    bool StepCollapse(float dt);

    // Prefab references.
    Ref<VorlaEngine::Transform> Slider;
    bool Mirrored;
    // The glow switched on while the group fights (any behaviour; only its enabled flag is
    // used; none: nothing is switched).
    Ref<VorlaEngine::Behaviour> Effect;

    Ref<EnemyPart> Part;
    Ref<VorlaEngine::Transform> PartTransform;
    Ref<Array<Ref<VorlaEngine::ParticleSystem>>> Particles;
    int32_t StepPhase;
    float StepTimer;
    Vector3 SliderRest;
    float CollapseAngle;
    float CollapseTime;
    Ref<EnemyBehaviour035> Shooter;
    Ref<Array<Ref<ActionQueue::Step>>> Steps;
    Ref<ActionQueue> Actions;
    float SmallBlastTimer;
    float BigBlastTimer;
    int32_t BigBlastCount;
};

// Shared by the groups: one frame of explosions around viewport point p drifting with the
// scroll; true while the fall goes on (false after the fourth big blast).
bool RunFallBlasts(const FallBlasts& table, PartsEnemy* owner, float dt, VorlaEngine::Vector3 p, float& small,
                   float& big, int32_t& count);

} // namespace Game::InGame
