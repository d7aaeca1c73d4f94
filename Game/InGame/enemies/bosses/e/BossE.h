// Game.InGame.BossE: stage 5's end boss, the last fight. Three forms, each with its own parts,
// rotor and attacks: form 0 (core and two arms, rotor A), form 1 (core, lower arms and claws,
// rotor B, flapping fins with four lamps each) and form 2 (the opened heart, rotor C). Every
// action of the fight is one step method on a last-in-first-out step stack; the cycle step
// stays under the attacks it pushes and leaves one more copy of itself each cycle (the stack
// grows). The boss tints the skybox (a colour and a float property), the screen, its parts
// and lamps, moves the stage's camera and ends the stage when form 2 falls.
//
// Steps (index = number): 0 cycle, 1 entrance, 2 claw sweep, 3 spin volley, 4 cross fire,
// 5 rotor burst, 6 rise into form 1, 7 charge, 8 twin lance, 9 arm spread, 10 arm pull,
// 11 dive, 12 core exposed (form 2 opens), 13 last stand, 14 destruction and ending. The
// steps live in BossESteps.cpp (0-5, 7-11, 13) and BossEForms.cpp (6, 12, 14 and the form
// handler). The prefab gives all nine parts, the behaviours (two of each pair) and the scene
// references; a missing one is a broken prefab, logged once at Setup. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/enemies/bosses/BossBase.h"
#include "Game/framework/script/ActionQueue.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Component;
class Renderer;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game {
class NoiseWobble;
class SoundService;
class TimeController;
} // namespace Game

namespace Game::InGame {

class BossESprites;
class EnemyBehaviour070;
class EnemyBehaviour071;
class EnemyBehaviour072;
class EnemyBehaviour073;
class EnemyBehaviour074;
class EnemyBehaviour075;
class EnemyBehaviour076;
class EnemyBehaviour077;
class EnemyBehaviour078;
class EnemyBehaviour079;
class EnemyBehaviour080;
class EnemyBehaviour081;
class EnemyBehaviour083;
class EnemyBehaviour084;
class EnemyBehaviour087;
class EnemyBehaviour088;
class EnemyBehaviour089;
class EnemyBehaviour090;
class EnemyBehaviour091;
class EnemyBehaviour092;
class EnemyBehaviour093;
class MovePath;

class BossE final : public BossBase
{
    TARNIC_CLASS_WITH_CTORS(BossE, BossBase)

public:
    using Vector3 = VorlaEngine::Vector3;
    using Color = VorlaEngine::Color;
    using SpriteArray = Ref<Array<Ref<VorlaEngine::SpriteRenderer>>>;
    using TransformArray = Ref<Array<Ref<VorlaEngine::Transform>>>;
    using EffectArray = Ref<Array<Ref<VorlaEngine::Component>>>;
    using ColorArray = Ref<Array<Color>>;

    enum Step : int32_t
    {
        kCycle = 0,
        kEntrance = 1,
        kClawSweep = 2,
        kSpinVolley = 3,
        kCrossFire = 4,
        kRotorBurst = 5,
        kRise = 6,
        kCharge = 7,
        kTwinLance = 8,
        kArmSpread = 9,
        kArmPull = 10,
        kDive = 11,
        kCoreExposed = 12,
        kLastStand = 13,
        kDestruction = 14,
        kStepCount = 15,
    };
    static constexpr int32_t kFormCount = 3;
    static constexpr int32_t kPartCount = 9;
    // Base flags: a form change or the destruction runs (the form motion pauses), the
    // destroyed bit of the parts enemy, the opened heart.
    static constexpr int32_t kChanging = 0x10;
    static constexpr int32_t kOpened = 0x800;
    static constexpr int32_t kChargeState = 0x10000002;
    static constexpr int32_t kUiLayer = 1792061193;
    static constexpr float kFrameLimit = 0.033334f;
    static constexpr float kTick = 0.016667f;
    static constexpr float kDebrisInterval = 0.133336f;
    static constexpr float kRest = 0.00001f;
    // The scenery area the rise into form 1 shows.
    static constexpr int32_t kRiseArea = 4;
    static constexpr const char* kSkyTint = "_VorlaSkyTint";
    static constexpr const char* kSkyValue = "_VorlaSkyValue";

    struct Statics
    {
        Ref<Array<Vector3>> lampScaleIdle;
        Ref<Array<Vector3>> lampScaleRed;
        Color lampColour;
        ColorArray lampColours;
        Color redTint;
        Color violetTint;
        Ref<Array<int32_t>> lampCues;
        Ref<Array<int32_t>> lampGroups;
        Ref<Array<Vector3>> starPoints;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    BossE();

    void OnInit() override { Setup(); }
    void OnActivate(int32_t) override { Reset(); }
    void OnDeactivate() override { Stop(); }
    bool OnUpdate(int32_t index, float dt) override { return UpdateBoss(index, dt); }
    void OnDamaged(int32_t attacker, int32_t damage) override;
    void OnDestroyed(int32_t) override { OnFormDestroyed(); }
    int32_t GetStageTotal() override { return kFormCount; }

    void Setup();
    void Reset();
    void Stop();
    bool UpdateBoss(int32_t index, float dt);
    void OnFormDestroyed();
    int32_t get_FormCount() const { return kFormCount; }
    int32_t get_Form() const { return StageIndex; }

    void UpdateTints(float dt);
    void LightNextLamp();
    void BeginRedShift();
    void UpdateEyeFlash(float dt);
    void EmitDebris(float dt);

    bool StepCycle(float dt);
    bool StepEntrance(float dt);
    bool StepClawSweep(float dt);
    bool StepSpinVolley(float dt);
    bool StepCrossFire(float dt);
    bool StepRotorBurst(float dt);
    bool StepRise(float dt);
    bool StepCharge(float dt);
    bool StepTwinLance(float dt);
    bool StepArmSpread(float dt);
    bool StepArmPull(float dt);
    bool StepDive(float dt);
    bool StepCoreExposed(float dt);
    bool StepLastStand(float dt);
    bool StepDestruction(float dt);
    // The ending's frame time: real time cut to kFrameLimit, or the frame's while paused.
    static float RealFrameTime(float frameDt);
    bool RunDestruction(float dt);

    // Scene references (the prefab's).
    Ref<VorlaEngine::Transform> bodyOffset;
    Ref<VorlaEngine::Component> introEffect;
    Ref<VorlaEngine::Transform> rotorA;
    EffectArray formChangeEffects;
    SpriteArray coreSprites;
    TransformArray spinners;
    Ref<VorlaEngine::Transform> rotorB;
    TransformArray fins;
    Ref<MovePath> exitPath;
    EffectArray formOneEffects;
    SpriteArray shellSprites;
    SpriteArray glowSpritesA;
    Ref<VorlaEngine::SpriteRenderer> eyeSprite;
    EffectArray chargeEffects;
    SpriteArray glowSpritesB;
    Ref<VorlaEngine::Transform> rotorC;
    Ref<VorlaEngine::Renderer> mainRenderer;
    TransformArray tiltTransforms;
    EffectArray formTwoEffects;
    SpriteArray markerSprites;
    Ref<VorlaEngine::Transform> markerParent;

    // The stage camera's point past which the entrance starts the fight (the stage's data:
    // 76 on the full stage-5 path).
    int32_t fightPoint;

    // Fields in declaration order.
    int32_t skyColourPropertyId;
    int32_t skyValuePropertyId;
    Ref<Array<Ref<EnemyBehaviour089>>> enemyBehaviour089;
    Ref<Array<Ref<EnemyBehaviour088>>> enemyBehaviour088;
    Ref<EnemyBehaviour087> enemyBehaviour087;
    Ref<Array<Ref<EnemyBehaviour078>>> enemyBehaviour078;
    Ref<EnemyBehaviour077> enemyBehaviour077;
    Ref<EnemyBehaviour079> enemyBehaviour079;
    Ref<EnemyBehaviour090> enemyBehaviour090;
    Ref<Array<Ref<EnemyBehaviour091>>> enemyBehaviour091;
    Ref<EnemyBehaviour081> enemyBehaviour081;
    Ref<Array<Ref<EnemyBehaviour084>>> enemyBehaviour084;
    Ref<EnemyBehaviour083> enemyBehaviour083;
    Ref<Array<Ref<EnemyBehaviour092>>> enemyBehaviour092;
    Ref<Array<Ref<EnemyBehaviour093>>> enemyBehaviour093;
    Ref<Array<Ref<EnemyBehaviour080>>> enemyBehaviour080;
    Ref<Array<Ref<EnemyBehaviour070>>> enemyBehaviour070;
    Ref<Array<Ref<EnemyBehaviour071>>> enemyBehaviour071;
    Ref<Array<Ref<EnemyBehaviour072>>> enemyBehaviour072;
    Ref<Array<Ref<EnemyBehaviour074>>> enemyBehaviour074;
    Ref<Array<Ref<EnemyBehaviour073>>> enemyBehaviour073;
    Ref<EnemyBehaviour075> enemyBehaviour075;
    Ref<EnemyBehaviour076> enemyBehaviour076;
    float skyValue;
    int32_t cycleCount;
    Ref<ActionQueue> stepStack;
    Ref<NoiseWobble> bodyWobble;
    float turnSmoothTime;
    float turnSpeed;
    float targetTurnSpeed;
    float turnVelocity;
    Vector3 homePosition;
    Color bodyColour;
    Ref<Array<Ref<NoiseWobble>>> armWobbles;
    Ref<Array<Vector3>> armBasePositions;
    SpriteArray armSprites;
    int32_t finCount;
    float finAngle;
    Ref<NoiseWobble> finWobble;
    Ref<Array<Ref<NoiseWobble>>> finWobbles;
    Ref<Array<SpriteArray>> finLamps;
    Ref<Array<TransformArray>> finLampTransforms;
    float tintTimer;
    int32_t lampIndex;
    bool lampFading;
    bool redShifting;
    TransformArray markerTransforms;
    SpriteArray coreBodySprites;
    TransformArray armTransforms;
    ColorArray coreSpriteColours;
    Color armSpriteColour;
    TransformArray lowerArmTransforms;
    TransformArray clawTransforms;
    Ref<Array<EffectArray>> clawEffects;
    ColorArray shellColours;
    Color eyeColour;
    Ref<VorlaEngine::Transform> eyeTransform;
    ColorArray glowColoursA;
    ColorArray glowColoursB;
    ColorArray markerColours;
    bool linePending0;
    bool linePending1;
    bool linePending2;
    Ref<BossESprites> sprites;
    Ref<Array<Ref<ActionQueue::Step>>> steps;
    Vector3 armStartLeft, armStartRight;
    Vector3 armEntryLeft, armEntryRight;
    Vector3 armRestLeft, armRestRight;
    Vector3 armSpreadLeft, armSpreadRight;
    Vector3 armPullLeft, armPullRight;
    Vector3 armChargeLeft, armChargeRight;
    Vector3 bodyWobbleScale;
    Vector3 formOneHome;
    Vector3 chargePosition;
    Vector3 divePosition;
    Color skyColourDark;
    Color skyColourGreen;
    Color skyColourRed;
    Vector3 formTwoWobbleScale;
    int32_t phase;
    float timer;
    float subTimer;
    int32_t lampCursor, lampGroup, prevLampCursor, prevLampGroup;
    float musicDelay;
    int32_t powerUpCount;
    int32_t lastVolleyCount;
    int32_t lampCount;
    float riseLength;
    bool voicePending;
    float eyeTimer;
    Vector3 formTwoStart;
    Vector3 formTwoHome;
    float savedAmplitude, savedFinAngle;
    float sinkTimer;
    Vector3 moveFrom, moveTo;
    Vector3 sinkOffset;
    Vector3 sinkFrom;
    int32_t debrisCount;
    Ref<Actor> flashObject;
    float endTimeScale;
    Vector3 endTarget;
    float tiltAngle, tiltVelocity, pitchAngle, pitchVelocity;
    float phaseLength;
    Vector3 endVelocity;
    Vector3 endOffsetStart;
    bool riseLinePending;

    // ---- shared by the step files ----
    static bool DialogueOn();
    // The root manager's sound service and time controller, or the framework's slots without one.
    static Ref<SoundService> Music();
    static Ref<TimeController> Clock();
    static void Attach(const Ref<VorlaEngine::Component>& effect);
    static void Detach(const Ref<VorlaEngine::Component>& effect);
    static void AttachAll(const EffectArray& effects);
    static void DetachAll(const EffectArray& effects);
    static void SetSprites(const SpriteArray& sprites, bool enabled, Color colour);
    // Each sprite gets its saved colour's rgb with alpha = saved alpha * factor (or alpha when
    // `absolute`).
    static void FadeSprites(const SpriteArray& sprites, const ColorArray& saved, float alpha, bool absolute);
    static void EnableSprites(const SpriteArray& sprites, bool enabled);
    void Push(int32_t step);
    void SetSkyColour(Color c);
    void WriteSkyValue();
    void SetFins(float angle);
    void SetArms(Vector3 left, Vector3 right);
    void LerpArms(Vector3 fromL, Vector3 fromR, Vector3 toL, Vector3 toR, float t);
    void SmoothTurn(float smoothTime, float dt);
    void FlapFins(float dt);
    void SetClaws(float angle);
    void SetRotorBZ(float z);
    void SetLamps(int32_t lamp, Color c);
    void DisableAllLamps();
    EnemyPart* PartAt(int32_t i);
    // Starts part i without beginning its attacks: a part's start would begin every behaviour
    // below it at once (the bomb guns and the beam fired in the rise, far above the view); the
    // boss's steps begin each attack, so here the behaviours are only given their default aim.
    void StartPart(int32_t i);
    Vector3 PartWorld(int32_t i);
    Color BaseScreenColour();
    void SetScreenColour(Color c);
    // Whether a step's phase of duration d has run out; `timer` advanced by dt first (the
    // overshoot is left in `timer` - d for the carried runs).
    bool Advance(float dt, float d);
    float Leftover(float d) const { return timer - d; }
    // The next phase with `rest` seconds already run in it.
    void NextPhase(int32_t next);

private:
    void Lookups();
};

} // namespace Game::InGame
