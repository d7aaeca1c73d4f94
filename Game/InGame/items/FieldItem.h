// Game.InGame.FieldItem (item kind 0): the item an enemy drops into the play field. It pops
// up (Setup then StartPop), rises, falls no faster than 50 a second and homes to the player
// once the player comes within the attract radius (never during the first pop phase); its
// pick-up value starts multiplied and eases down to the plain value. Field coordinates, local
// position tracked by the actor. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/items/Item.h"
#include "Game/InGame/system/ItemStart.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class ItemParam;

class FieldItem final : public Item, public virtual IItemStart
{
    TARNIC_CLASS_WITH_CTORS(FieldItem, Item)

    static constexpr float kGravity = -200.0f;
    static constexpr float kMaxFallSpeed = 50.0f;
    static constexpr float kRiseEnd = -0.00001f;
    static constexpr float kCollectDistance = 5.0f;
    static constexpr float kPopTime = 0.15f;
    static constexpr float kPopStartScale = 0.5f;
    static constexpr float kPopPeakScale = 1.5f;
    // Homing: alignedSpeed, turningSpeed, turnRate.
    static constexpr float kHomingAligned = 120.0f;
    static constexpr float kHomingTurning = 50.0f;
    static constexpr float kHomingRate = 1080.0f;
    // The attract radius is the settings' virtual pixels in field units.
    static constexpr float kPixelsToField = 0.1f;

    struct Statics
    {
        Ref<Array<VorlaEngine::Vector3>> glowScales; // by row
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    FieldItem();
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t listIndex, float dt) override;

    void Setup(int32_t itemRow, VorlaEngine::Vector3 launch) override;
    void StartPop();
    // The droppers' start: the score item's pop, and homing to a player.
    void Start() override { StartPop(); }
    void StartForPlayer(int32_t playerIndex) override { Attract(playerIndex); }
    void Attract(int32_t slot) override;

    // Prefab fields.
    Ref<VorlaEngine::SpriteRenderer> mainRenderer;
    Ref<VorlaEngine::SpriteRenderer> glowRenderer;

    Ref<VorlaEngine::Transform> glowTransform;
    float attractRadius;
    Ref<Array<Ref<VorlaEngine::Sprite>>> frames;
    int32_t frameCount;
    int32_t frameIndex;
    VorlaEngine::Vector2 bounds;
    int32_t targetSlot;
    int32_t pendingSlot;
    VorlaEngine::Vector3 velocity;
    bool rising;
    float valueMultiplier;
    Ref<Array<Ref<ItemParam>>> rowTable;
    int32_t popState;
    float popTimer;

private:
    bool PlayerNear(int32_t slot, float radius);
    void ShowGlow(bool on);
    void SetScale(float s) { SetLocalScale(s, s, s); }
};

} // namespace Game::InGame
