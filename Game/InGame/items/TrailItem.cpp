#include "Game/InGame/items/TrailItem.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/items/DynamicMesh.h"
#include "Game/InGame/items/ItemResources.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Mathf;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

TrailItem::TrailItem()
{
    trailPoints = 50;
    trailSplitAngle = 10.0f;
    trailColor = Color(1, 1, 1, 1);
    bounds = Vector2(332, 56.8f);
    trail = TarnicNew<DynamicMesh>();
}

void TrailItem::OnInit()
{
    kind = kTrailKind;
    rowTable = ItemResources::GetRows(kind);
    trailMesh = TarnicNew<VorlaEngine::Mesh>();
    trailMesh->set_name(tarnic_string_new(kMeshName));
    trail->Create(trailMesh, trailPoints, trailSplitAngle, trailColor);
    Ref<VorlaEngine::MeshFilter> filter = GetComponent<VorlaEngine::MeshFilter>();
    if (VorlaEngine::Object::op_Implicit(filter))
        filter->set_sharedMesh(trailMesh);
    bounds = Vector2(332, 56.8f);
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void TrailItem::OnRelease()
{
    // At once: the pool releases its items when play shuts down, with no frame after.
    if (VorlaEngine::Object::op_Implicit(trailMesh))
        VorlaEngine::Object::DestroyImmediate(trailMesh);
    trailMesh = nullptr;
}

void TrailItem::OnActivate(int32_t)
{
    ownerSlot = 0;
    position = Vector3(m_LocalPosition.x, 0, m_LocalPosition.z);
    // The ribbon is drawn in field coordinates.
    SetPosition(0, 0, 0);
    offScreen = false;
}

void TrailItem::OnDeactivate()
{
    trail->Clear();
}

void TrailItem::Setup(int32_t itemRow, Vector3 heading)
{
    row = itemRow;
    rowTable = ItemResources::GetRows(kind);
    Ref<ItemParam> param = row >= 0 && row < rowTable->GetLength() ? rowTable[row] : nullptr;
    value = param ? param->value : 0;
    trailColor.a = 1;
    direction = heading;
    trail->BuildPolyline(position, direction, Item::GetStatics().Up, kHalfWidth, kPointLifetime);
    trail->SetColor(trailColor);
    collecting = false;
    collectTimer = 0;
}

void TrailItem::Launch(int32_t slot)
{
    ownerSlot = slot;
    SetupHoming(kLaunchSpeed, kLaunchAligned, kLaunchTurning, kLaunchRate);
}

bool TrailItem::OnUpdate(int32_t, float dt)
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    const Vector3 up = Item::GetStatics().Up;
    Vector3 owner;
    const bool ownerPresent = players && players->TryGetPlayerFieldPosition(ownerSlot, owner, false);
    if (collecting) {
        collectTimer += dt;
        if (collectTimer >= kFadeTime || !ownerPresent)
            return false;
        position = owner + offset;
        trailColor.a = 1 - collectTimer / kFadeTime;
        trail->SetColor(trailColor);
        trail->BuildCurve(dt, position, up);
        return true;
    }
    if (!offScreen && ownerPresent) {
        Home(owner, direction, position, offset, dt);
        if (Vector3::Magnitude(offset) < kCollectDistance) {
            Ref<Player> player;
            players->TryGetPlayer(ownerSlot, player);
            Collect(player, kind, row, value);
            collecting = true;
        }
        trail->BuildCurve(dt, position, up);
        return true;
    }
    Advance(direction, position, dt);
    if (!offScreen) {
        Ref<InGameControl> control = InGameSystem::GetStatics().control;
        const float cameraX = control ? control->viewOffset.x : 0.0f;
        const Vector3 screen = position * 10.0f;
        offScreen = Mathf::Abs(screen.y) > kScreenHalfHeight || Mathf::Abs(screen.x - cameraX) > kScreenHalfWidth;
    }
    const bool inField = Mathf::Abs(position.x) <= bounds.x && Mathf::Abs(position.z) <= bounds.y;
    trail->BuildCurve(dt, position, up);
    return inField;
}

} // namespace Game::InGame

using Game::InGame::TrailItem;

TARNIC_DEFINE_CLASS(Game::InGame::TrailItem, "Game.InGame", "TrailItem", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, TrailItem, Game::InGame::IItemStart);
    b.Field("trailPoints", &TrailItem::trailPoints);
    b.Field("trailSplitAngle", &TrailItem::trailSplitAngle);
    b.Field("trailColor", &TrailItem::trailColor);
    b.Field("ownerSlot", &TrailItem::ownerSlot, kTarnicFieldPrivate);
    b.Field("direction", &TrailItem::direction, kTarnicFieldPrivate);
    b.Field("position", &TrailItem::position, kTarnicFieldPrivate);
    b.Field("bounds", &TrailItem::bounds, kTarnicFieldPrivate);
    b.Field("offset", &TrailItem::offset, kTarnicFieldPrivate);
    b.Field("trail", &TrailItem::trail, kTarnicFieldPrivate);
    b.Field("trailMesh", &TrailItem::trailMesh, kTarnicFieldPrivate);
    b.Field("collecting", &TrailItem::collecting, kTarnicFieldPrivate);
    b.Field("collectTimer", &TrailItem::collectTimer, kTarnicFieldPrivate);
    b.Field("offScreen", &TrailItem::offScreen, kTarnicFieldPrivate);
    b.Field("rowTable", &TrailItem::rowTable, kTarnicFieldPrivate);
    TarnicAddConstructor<TrailItem>(b);
    TARNIC_VIRTUAL_METHOD(b, TrailItem, OnInit);
    TARNIC_VIRTUAL_METHOD(b, TrailItem, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, TrailItem, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, TrailItem, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, TrailItem, OnUpdate);
    TARNIC_METHOD(b, TrailItem, Setup);
    TARNIC_METHOD(b, TrailItem, Launch);
})
