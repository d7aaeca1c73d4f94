// Game.InGame.Item: the base of the three pickups (0 FieldItem, 1 GroundItem, 2 TrailItem),
// pooled actors of the item pool (hub slot 9). It supplies the homing motion: a turn of at
// most turnRate degrees a second towards the target, slowing to turningSpeed while turning
// and speeding to alignedSpeed once aligned, all in the play field's XZ plane.
//
// A pick-up goes to the player through the collector the player's side installs
// (SetCollector); without one a pick-up changes nothing but the item. Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"
#include "Platform/tarnic/TarnicArray.h"

namespace VorlaEngine {
class Sprite;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game::InGame {

class InGameSettings;
class Player;

class Item : public Actor
{
    TARNIC_CLASS_WITH_CTORS(Item, Actor)

    static constexpr int32_t kFieldKind = 0;
    static constexpr int32_t kGroundKind = 1;
    static constexpr int32_t kTrailKind = 2;
    // Angles from this on count as opposite: the turn axis is Up or Down, not the cross product.
    static constexpr float kOppositeAngle = 179.9f;
    // Phases: turning, aligned, straight.
    static constexpr int32_t kTurning = 0;
    static constexpr int32_t kAligned = 1;
    static constexpr int32_t kStraight = 2;
    // Seconds the aligned and straight phases take to reach alignedSpeed.
    static constexpr float kAlignTime = 0.08f;
    // A turning phase reaches turningSpeed in 0.5 s.
    static constexpr float kTurnRateOfPhase = 2.0f;

    struct Statics
    {
        VorlaEngine::Vector3 Up;
        VorlaEngine::Vector3 Down;
        VorlaEngine::Vector3 Back;
        // The running total of the item pool's trail-item count.
        int32_t trailTotal;
        // Read when the hub has no settings asset (tests that fill only some slots).
        Ref<InGameSettings> defaultSettings;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    // The player's side of a pick-up: (player, kind, row, value).
    typedef void (*Collector)(Ref<Player> player, int32_t kind, int32_t row, int32_t value);
    static void SetCollector(Collector collector);
    static Collector GetCollector();
    // Hands the pick-up to the installed collector.
    static void Collect(Ref<Player> player, int32_t kind, int32_t row, int32_t value);

    Item();

    // Kinds 0 and 1 home to the player of the slot when it exists; kind 2 has no attraction.
    virtual void Attract(int32_t) {}

    void SetupHoming(float startSpeed, float aligned, float turning, float rate);
    // One homing step towards target; toTarget = target - the new position.
    void Home(VorlaEngine::Vector3 target, VorlaEngine::Vector3& direction, VorlaEngine::Vector3& position,
              VorlaEngine::Vector3& toTarget, float dt);
    // One straight step.
    void Advance(VorlaEngine::Vector3& direction, VorlaEngine::Vector3& position, float dt);

    // ---- shared by the sprite kinds ----

    // The hub's settings, or the defaults when the hub has none.
    static Ref<InGameSettings> Settings();
    // Shows frame `index` of frames (nothing without a renderer or frame) and returns the
    // next index, wrapping at frameCount.
    static int32_t StepFrame(Ref<VorlaEngine::SpriteRenderer> renderer, Ref<Array<Ref<VorlaEngine::Sprite>>> frames,
                             int32_t frameCount, int32_t index);
    // Later items draw below earlier ones, each glow below its sprite.
    static void SetSortingOrders(Ref<VorlaEngine::SpriteRenderer> main, Ref<VorlaEngine::SpriteRenderer> glow,
                                 int32_t listIndex);
    static void SetSortingLayers(Ref<VorlaEngine::SpriteRenderer> main, Ref<VorlaEngine::SpriteRenderer> glow,
                                 int32_t layerId);
    // The glow layer of a row: the large row's own, else the small rows'.
    static int32_t GlowLayerOfRow(int32_t itemRow);

    // Sorting layers: the large items', the small items' and the ground items'.
    static constexpr uint32_t kLargeItemLayer = 0x9113B011u;
    static constexpr uint32_t kSmallItemLayer = 0xB6FF2633u;
    static constexpr uint32_t kGroundItemLayer = 0xF258411Du;

    int32_t kind;
    int32_t row;
    int32_t value;
    float speed;
    float phaseTimer;
    float fromSpeed;
    int32_t phase;
    float alignedSpeed;
    float turningSpeed;
    float turnRate;
    VorlaEngine::Vector3 turnAxis;
};

} // namespace Game::InGame
