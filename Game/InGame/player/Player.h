// Game.InGame.Player: the player's craft. The player manager hands it its finger's touches
// and calls the current movement state's handler each frame; the craft keeps its position in
// the game camera's viewport space (x and y 0 to 1 across the virtual screen, z the play
// plane's depth) and places itself at the matching world point once per frame.
//
// Touch control is relative: the craft moves by the finger's viewport movement since the
// touch began, times the sensitivity option, and is held inside the field; with the touch
// offset option a touch near the craft glides the craft to that distance above the finger.
// Movement states: 0 idle, 1 return home, 2 play (drag and glide), 3 scripted move,
// 4 bomb recoil, 5 boost dash. Energy, firing, bombs, hits and the barrier live in
// PlayerCombat.cpp of the same class. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/collision/Collider.h"
#include "Game/InGame/collision/ICollisionOwner.h"
#include "Game/InGame/player/IPlayerPart.h"
#include "Game/framework/actors/Actor.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {
class Camera;
class Component;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game {
class HitBoxSet;
class SaveData;
class SpriteAnimator;
class SpriteFader;
class SpriteShadow;
} // namespace Game

namespace Game::InGame {

class EffectActor;
class EnergyRing;
class PlayerBarrier;
class ShotEmitter;

class Player : public Actor, public virtual ICollisionOwner
{
    TARNIC_CLASS_WITH_CTORS(Player, Actor)

public:
    class StateHandler : public System::DelegateOf<void(float)>
    {
        TARNIC_DELEGATE(StateHandler, void(float))
    };
    class FireHandler : public System::DelegateOf<void(float)>
    {
        TARNIC_DELEGATE(FireHandler, void(float))
    };

    static constexpr int32_t kInvincible = 2;
    static constexpr int32_t kUntargetable = 16;
    static constexpr int32_t kOutOfPlay = 32;
    static constexpr int32_t kHidden = 64;
    static constexpr int32_t kBoost = 0x10000000;
    // The HUD's display bit of the bomb-running look.
    static constexpr int32_t kBombLook = 2;
    // Viewport height of one unit of the touch offset option (84 virtual pixels).
    static constexpr float kTouchOffsetUnit = 0.07394366f;
    static constexpr float kAnchorSmoothTime = 0.2f;

    // Per ship type: x distance of the side burners from the centre, and their x shift per
    // unit of bank.
    static constexpr float kBurnerSpread[2] = {16, 13};
    static constexpr float kBurnerShift[2] = {10, 10};
    // Local moves: backward after a bomb of level 2 or more, forward at the start of boost.
    static constexpr float kBombRecoilZ = -4;
    static constexpr float kBoostDashZ = 25;

    // Combat constants (PlayerCombat.cpp).
    static constexpr int32_t kDestroyed = 32;
    static constexpr int32_t kFirePaused = 64;
    static constexpr float kAuraPulsePeriod = 0.033334f;
    static constexpr float kBombInvincibleTime = 0.050001f;
    static constexpr float kPopupCooldown = 0.033334f;
    static constexpr int32_t kShotKindLimit = 24; // player shots in play below which kind 1 fires
    // Cues of sheet 0.
    static constexpr int32_t kMaxLevelCue = 99;
    static constexpr int32_t kLevelUpCue = 98;
    static constexpr int32_t kReadyCue = 267;
    static constexpr int32_t kBossLevelVoice = 134;
    static constexpr int32_t kBossBombVoice = 145;
    static constexpr int32_t kMissCue = 251;
    static constexpr int32_t kDestroyedCue = 265;
    // Pool rows used by the craft.
    static constexpr int32_t kLevelLabelEffect = 20;
    static constexpr int32_t kExplosionEffect = 6;
    static constexpr int32_t kBombEndEffect = 27;
    static constexpr int32_t kPlayerBombRow = 3;
    static constexpr int32_t kEnergyItemRow = 2;
    static constexpr int32_t kScorePopupRow = 0;
    // A hit by an enemy part carrying this flag may be absorbed by the guard bomb; an owner
    // with the other one never hurts the craft.
    static constexpr int32_t kGuardableHit = 0x1000000;
    static constexpr int32_t kHarmless = 0x400000;

    // Voice and sound cue tables by ship type (cue ids of the game's cue catalogue).
    static constexpr int32_t kHitVoices[2][2][2] = {{{121, 122}, {119, 120}}, {{159, 160}, {157, 158}}};
    static constexpr int32_t kReadyVoices[2][2] = {{124, 125}, {161, 162}};
    static constexpr int32_t kDeathVoices[2] = {123, 163};
    static constexpr int32_t kBombVoices[2] = {126, 164};
    static constexpr int32_t kBombVoiceRandom[2][7] = {{127, 128, 129, 130, 131, 132, 133},
                                                       {165, 166, 167, 168, 169, 170, 171}};
    static constexpr int32_t kLevelUpVoices[2][5] = {{135, 136, 137, 138, 139}, {172, 173, 174, 175, 176}};
    static constexpr int32_t kLevelUpSe[5] = {268, 269, 270, 271, 272};
    // The item value table's stand-in: energy or points by item kind (row) and index
    // (column). The items' own table replaces it when the item classes come.
    static constexpr int32_t kItemValueRows = 3;
    static constexpr int32_t kItemValueColumns = 2;
    static constexpr int32_t kItemValues[3][2] = {{10, 100}, {1000, 5000}, {10, 10}};
    static int32_t ItemValue(int32_t kind, int32_t index);

    // The sound path of the combat code: effects on a numbered channel of sheet 0, voices
    // through the hub's in-play gate, and the busy queries of both. Tests replace them.
    struct SoundPort
    {
        bool (*playOnChannel)(int32_t cue, int32_t channel);
        bool (*isSePlaying)(int32_t channel);
        bool (*playVoice)(int32_t cue, int32_t channel);
        bool (*isVoicePlaying)(int32_t channel);
    };
    static SoundPort& Sounds();
    static void ResetSounds();

    Player();

    // The actor hooks: creation, activation, deactivation and the frame's placement.
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t order) override;
    void OnDeactivate() override;
    bool OnUpdate(int32_t index, float dt) override;

    // The collision-owner operations over the state flags.
    ObjectId get_OwnerId() override { return ObjectId(); }
    int32_t get_HitPoints() override { return hitPoints; }
    int32_t get_ContactDamage() override { return contactDamage; }
    // The craft's place on the virtual screen (640 x 1136 around the view's centre, y up): its
    // field point seen through its camera (the field camera while it has none), as its hit
    // boxes get it each frame. The screen's centre without any camera.
    VorlaEngine::Vector3 GetPosition() override;
    // The craft's point of the field plane (x, 0, z), where the actor stands.
    VorlaEngine::Vector3 GetFieldPosition() const { return m_Position; }
    bool HasFlag(int32_t mask) override { return (flags & mask) > 0; }
    void SetFlag(int32_t mask) override { flags |= mask; }
    void ClearFlag(int32_t mask) override { flags &= ~mask; }
    void SetFlagTo(int32_t mask, bool on) override { on ? SetFlag(mask) : ClearFlag(mask); }
    void ClearFlags() override { flags = 0; }

    int32_t get_FingerId() const { return fingerId; }
    int32_t get_PlayerIndex() const { return playerIndex; }
    int32_t get_ShipType() const { return shipType; }
    int32_t get_State() const { return state; }
    bool get_IsTouching() const { return fingerId >= 0; }
    Ref<VorlaEngine::Transform> get_HitNode();
    VorlaEngine::Color GetColor();
    void SetColor(float r, float g, float b, float a);
    void SetEmittersParent();

    // Each answers false and does nothing unless the finger is the craft's; OnTouchBegan
    // always takes the finger.
    bool OnTouchBegan(int32_t id, VorlaEngine::Vector2 position);
    bool OnTouchMoved(int32_t id, VorlaEngine::Vector2 position);
    bool OnTouchHeld(int32_t id, VorlaEngine::Vector2 position);
    bool OnTouchEnded(int32_t id);

    // State 2 with a one-second glide to the local point (none when already there).
    void MoveTo(float x, float y, float z);
    // State 3: a timed move to the local point without control, then state 0.
    void MoveScripted(float x, float y, float z, float duration);
    void SetBank(int32_t index);
    void SetRoll(float angle);
    void CallStateHandler(float dt) { stateHandler->Invoke(dt); }

    // The movement states' handlers.
    void UpdateIdle(float) {}
    void ReturnHome(float dt);
    void UpdatePlay(float dt);
    void UpdateScriptedMove(float dt);
    void UpdateBomb(float dt);
    void UpdateBoostDash(float dt);
    void EnterState(int32_t value);

    // Combat (PlayerCombat.cpp).
    void StartFiring();
    void StopFiring();
    void PauseFiring();
    void SetFiring(bool on);
    void ResetEnergy();
    void SetEnergy(int32_t value);
    // Kinds 0 and 1 add score, kind 2 energy; others are ignored.
    void AddItem(int32_t kind, int32_t index, int32_t value);
    // AddItem with the item value table's value (nothing outside the table). Virtual, as
    // GetEnergyRoom: the enemies' tests stand a craft of their own in.
    virtual void AddItemFromTable(int32_t kind, int32_t index);
    // Energy still missing to the maximum less the energy items in play, never below 0.
    virtual int32_t GetEnergyRoom();
    int32_t get_Level() const { return level; }
    int32_t get_Energy() const { return energy; }
    bool TryBomb(bool guard);
    void UpdateBombLaunch();
    void UpdateCombatTimers(float dt);
    void UpdateBombFollowUp(float dt);
    // The HUD's energy gauge and the ring back on the level's look, without the bomb look.
    void ShowLevelLook();
    bool IsBombLaunching();
    void StartInvincible(bool afterMiss);
    void OnHit(bool guardAllowed);
    // The craft's hit boxes' callback: mine is the craft's collider.
    void OnCollision(Ref<Collider> mine, Ref<Collider> other);
    bool SetBoost(bool on);
    void UpdateLevelVoice();
    void UpdateAura(float dt);
    void FireGuns(float dt);
    void NotifyListeners();
    void NotifyListenersDetach();

    // The drag continues from the craft's present position.
    void RebaseDrag();
    void ResetDragAnchor(bool resetVelocity);
    void ClampToField();
    // Moves viewportPos to the world point of a local point.
    void PlaceAtLocal(VorlaEngine::Vector3 local);
    VorlaEngine::Vector3 ViewportOfWorld(VorlaEngine::Vector3 world);
    VorlaEngine::Vector3 TouchViewport(VorlaEngine::Vector2 position);
    void TurnBombArrow(float dt);
    bool AutoFireOn();

    VorlaEngine::Vector3 arrowUp;
    int32_t shipType;
    Ref<VorlaEngine::Transform> bodyNode;
    Ref<VorlaEngine::SpriteRenderer> mainSprite;
    Ref<HitBoxSet> hitBoxes;
    Ref<HitBoxSet> auraBoxes;
    Ref<VorlaEngine::Transform> bombArrow;
    Ref<VorlaEngine::Transform> burnerRoot;
    Ref<VorlaEngine::Transform> burnerLeft;
    Ref<VorlaEngine::Transform> burnerRight;
    Ref<Array<Ref<VorlaEngine::Component>>> bombBurners;
    Ref<Array<Ref<VorlaEngine::Component>>> boostBurners;
    Ref<VorlaEngine::Component> boostSparkle;
    VorlaEngine::Vector3 viewportPos;
    Ref<VorlaEngine::Camera> gameCamera;
    int32_t playerIndex;
    int32_t state;
    int32_t phase;
    int32_t fireMode;
    Ref<SaveData> saveData;
    Ref<SpriteAnimator> animator;
    Ref<Array<Ref<IPlayerPart>>> parts;
    int32_t partCount;
    Ref<VorlaEngine::SpriteRenderer> spriteRenderer;
    int32_t energy;
    Ref<SpriteFader> fader;
    int32_t fingerId;
    VorlaEngine::Vector2 lastTouch;
    VorlaEngine::Vector3 touchDelta;
    VorlaEngine::Vector3 dragOrigin;
    VorlaEngine::Vector3 touchStart;
    VorlaEngine::Vector3 touchNow;
    VorlaEngine::Vector3 dragTarget;
    float moveTimer;
    float rollAngle;
    float bankOffset;
    Ref<SpriteShadow> shadow;
    bool autoMove;
    VorlaEngine::Vector3 moveFrom;
    VorlaEngine::Vector3 moveTo;
    float moveDuration;
    VorlaEngine::Vector3 dragAnchor;
    VorlaEngine::Vector3 anchorVelocity;
    bool moved;
    bool firingEnabled;
    bool firing;
    Ref<Array<Ref<ShotEmitter>>> shotEmitters;
    int32_t emitterCount;
    Ref<Array<Ref<IPlayerGun>>> guns;
    int32_t gunCount;
    int32_t level;
    int32_t bombState;
    VorlaEngine::Vector3 bombDirection;
    float arrowAngle;
    float arrowTurnSpeed; // degrees per second
    float arrowLimit;     // degrees either side
    Ref<StateHandler> stateHandler;
    Ref<Array<Ref<StateHandler>>> stateHandlers;
    Ref<Array<Ref<FireHandler>>> fireHandlers;
    int32_t flags;
    int32_t hitPoints;
    int32_t contactDamage;
    int32_t bombRequests; // bomb requests received, answered or not
    int32_t notifications;
    // Combat state (PlayerCombat.cpp).
    Ref<EnergyRing> energyRing;
    Ref<VorlaEngine::Transform> ringTransform; // parent of the level labels and bomb-end effect
    Ref<VorlaEngine::Component> burnerLeftItem;
    Ref<VorlaEngine::Component> burnerRightItem;
    int32_t auraDamage;
    Ref<PlayerBarrier> barrier;
    float popupCooldown;
    float firePauseTimer;
    float invincibleTimer;
    bool pickupSoundReady;
    int32_t auraPulse;
    float auraPulseTimer;
    float auraPulsePeriod;
    int32_t announcedLevel;
    bool guardBomb;
    Ref<EffectActor> bombActor;
    bool readyPending;
    bool bossVoice;
    Ref<Collider::HitHandler> hitHandler;
};

} // namespace Game::InGame
