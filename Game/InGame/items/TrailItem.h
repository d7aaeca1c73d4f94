// Game.InGame.TrailItem (item kind 2): the energy that streams from a hit to the player. It
// starts where a hit happened (Setup(row, direction)), is sent to a player (Launch(slot))
// and homes at once, drawing a ribbon trail in field coordinates (the actor itself stays at
// the origin); on contact it gives its value and fades over 0.1 s riding on the player. A
// launched item whose player is gone flies straight on until it leaves the field. Main
// thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/items/Item.h"
#include "Game/InGame/system/ItemStart.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {
class Mesh;
class MeshFilter;
} // namespace VorlaEngine

namespace Game::InGame {

class DynamicMesh;
class ItemParam;

class TrailItem final : public Item, public virtual IItemStart
{
    TARNIC_CLASS_WITH_CTORS(TrailItem, Item)

    static constexpr const char* kMeshName = "ItemTrail";
    static constexpr float kHalfWidth = 2.0f;
    static constexpr float kPointLifetime = 0.12f;
    static constexpr float kCollectDistance = 4.0f;
    static constexpr float kFadeTime = 0.1f;
    // Launch: speed, alignedSpeed, turningSpeed, turnRate.
    static constexpr float kLaunchSpeed = 350.0f;
    static constexpr float kLaunchAligned = 200.0f;
    static constexpr float kLaunchTurning = 50.0f;
    static constexpr float kLaunchRate = 900.0f;
    // The off-screen test in virtual pixels.
    static constexpr float kScreenHalfWidth = 320.0f;
    static constexpr float kScreenHalfHeight = 568.0f;

    TrailItem();
    void OnInit() override;
    void OnRelease() override;
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override;
    bool OnUpdate(int32_t listIndex, float dt) override;

    void Setup(int32_t itemRow, VorlaEngine::Vector3 heading) override;
    void Launch(int32_t slot);
    // The droppers' start: a set-up trail item is live already; sent to a player it launches.
    void Start() override {}
    void StartForPlayer(int32_t playerIndex) override { Launch(playerIndex); }

    // Prefab fields.
    int32_t trailPoints;
    float trailSplitAngle;
    VorlaEngine::Color trailColor;

    int32_t ownerSlot;
    VorlaEngine::Vector3 direction;
    VorlaEngine::Vector3 position;
    VorlaEngine::Vector2 bounds;
    VorlaEngine::Vector3 offset;
    Ref<DynamicMesh> trail;
    Ref<VorlaEngine::Mesh> trailMesh;
    bool collecting;
    float collectTimer;
    bool offScreen;
    Ref<Array<Ref<ItemParam>>> rowTable;
};

} // namespace Game::InGame
