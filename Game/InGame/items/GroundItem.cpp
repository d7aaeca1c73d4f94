#include "Game/InGame/items/GroundItem.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/items/ItemResources.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Mathf;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

GroundItem::Statics& GroundItem::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void GroundItem::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.glowScales = Array<Vector3>::New(2);
    s.glowScales[0] = Vector3(1.6f, 1.6f, 1);
    s.glowScales[1] = Vector3(3.2f, 3.2f, 1);
}

GroundItem::GroundItem()
{
    targetSlot = -1;
    bounds = Vector2(440, 568);
}

void GroundItem::OnInit()
{
    if (VorlaEngine::Object::op_Implicit(glowRenderer))
        glowTransform = glowRenderer->get_transform();
    if (VorlaEngine::Object::op_Implicit(mainRenderer))
        mainObject = mainRenderer->get_gameObject();
    kind = kGroundKind;
    rowTable = ItemResources::GetRows(kind);
    bounds = Vector2(440, 568);
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void GroundItem::OnActivate(int32_t listIndex)
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    screenCamera = control ? control->backgroundCamera : nullptr;
    attractRadius = Settings()->itemAttractRadius * kPixelsToField;
    frameIndex = 0;
    targetSlot = -1;
    if (VorlaEngine::Object::op_Implicit(glowRenderer))
        glowRenderer->set_enabled(false);
    SetLayer(kWorldLayer);
    SetLocalScale(1, 1, 1);
    SetSortingOrders(mainRenderer, glowRenderer, listIndex);
    if (VorlaEngine::Object::op_Implicit(mainRenderer))
        mainRenderer->set_sharedMaterial(normalMaterial);
}

void GroundItem::OnDeactivate()
{
    m_CachedTransform->SetParent(m_HomeParent, false);
    m_CurrentParent = m_HomeParent;
}

void GroundItem::Setup(int32_t itemRow)
{
    row = itemRow;
    rowTable = ItemResources::GetRows(kind);
    Ref<ItemParam> param = row >= 0 && row < rowTable->GetLength() ? rowTable[row] : nullptr;
    value = param ? param->value : 0;
    frames = param ? param->sprites : nullptr;
    frameCount = frames ? frames->GetLength() : 0;
    StepFrame(mainRenderer, frames, frameCount, frameIndex);
    if (VorlaEngine::Object::op_Implicit(mainRenderer))
        mainRenderer->set_sortingLayerID(static_cast<int32_t>(kGroundItemLayer));
    if (VorlaEngine::Object::op_Implicit(glowTransform))
        glowTransform->set_localScale(GetStatics().glowScales[row == 1 ? 1 : 0]);
    direction = Vector3(0, 0, 0);
}

bool GroundItem::OnUpdate(int32_t listIndex, float dt)
{
    if (targetSlot < 0 && VorlaEngine::Object::op_Implicit(screenCamera)) {
        const Vector3 screen = InGameControl::WorldToScreen(screenCamera, m_CachedTransform->get_position());
        if (Mathf::Abs(screen.x) > bounds.x || Mathf::Abs(screen.y) > bounds.y)
            return false;
    }
    SetSortingOrders(mainRenderer, glowRenderer, listIndex);
    frameIndex = StepFrame(mainRenderer, frames, frameCount, frameIndex);

    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    Vector3 position = m_LocalPosition;
    if (targetSlot >= 0) {
        Vector3 target;
        if (players && players->TryGetPlayerFieldPosition(targetSlot, target, true)) {
            Vector3 toTarget;
            Home(target, direction, position, toTarget, dt);
            SetPosition(position.x, position.y, position.z);
            if (Vector3::Magnitude(toTarget) < kCollectDistance) {
                Ref<Player> player;
                players->TryGetPlayer(targetSlot, player);
                Collect(player, kind, row, value);
                return false;
            }
            return true;
        }
        targetSlot = -1;
        direction = Item::GetStatics().Back * 50.0f;
    }
    position = position + direction * dt;
    SetPosition(position.x, position.y, position.z);
    Vector3 player;
    if (players && players->TryGetPlayerFieldPosition(0, player, true) &&
        MathUtil::Distance(player, FieldPosition()) < attractRadius)
        Attract(0);
    return true;
}

void GroundItem::Attract(int32_t slot)
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    Vector3 player;
    if (!players || !players->TryGetPlayerFieldPosition(slot, player, true))
        return;
    const Vector3 field = FieldPosition();
    // Into the play field: no longer under the stage world.
    m_CachedTransform->SetParent(m_HomeParent, false);
    m_CurrentParent = m_HomeParent;
    SetPosition(field.x, field.y, field.z);
    direction = player - field;
    direction.y = 0;
    const float length = Vector3::Magnitude(direction);
    direction = length > Vector3::kNormalizeThreshold ? direction / length : Item::GetStatics().Back;
    targetSlot = slot;
    if (VorlaEngine::Object::op_Implicit(glowRenderer))
        glowRenderer->set_enabled(true);
    if (VorlaEngine::Object::op_Implicit(mainRenderer))
        mainRenderer->set_sharedMaterial(attractMaterial);
    SetLayer(kFieldLayer);
    SetSortingLayers(mainRenderer, glowRenderer, GlowLayerOfRow(row));
    SetLocalScale(kFieldScale, kFieldScale, kFieldScale);
    SetupHoming(0, 120, 50, 1080);
}

Vector3 GroundItem::FieldPosition()
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    if (GetLayer() == kWorldLayer && control && VorlaEngine::Object::op_Implicit(control->backgroundCamera))
        return control->WorldToViewport(m_CachedTransform->get_position());
    return m_LocalPosition;
}

void GroundItem::SetLayer(int32_t layer)
{
    m_CachedGameObject->set_layer(layer);
    if (VorlaEngine::Object::op_Implicit(mainObject))
        mainObject->set_layer(layer);
}

} // namespace Game::InGame

using Game::InGame::GroundItem;

TARNIC_DEFINE_CLASS(Game::InGame::GroundItem, "Game.InGame", "GroundItem", [](TarnicClassBuilder& b) {
    typedef GroundItem::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, glowScales);
    b.StaticConstructor(&GroundItem::StaticConstructor);
    b.Field("mainRenderer", &GroundItem::mainRenderer);
    b.Field("glowRenderer", &GroundItem::glowRenderer);
    b.Field("normalMaterial", &GroundItem::normalMaterial);
    b.Field("attractMaterial", &GroundItem::attractMaterial);
    b.Field("glowTransform", &GroundItem::glowTransform, kTarnicFieldPrivate);
    b.Field("mainObject", &GroundItem::mainObject, kTarnicFieldPrivate);
    b.Field("screenCamera", &GroundItem::screenCamera, kTarnicFieldPrivate);
    b.Field("attractRadius", &GroundItem::attractRadius, kTarnicFieldPrivate);
    b.Field("frames", &GroundItem::frames, kTarnicFieldPrivate);
    b.Field("frameCount", &GroundItem::frameCount, kTarnicFieldPrivate);
    b.Field("frameIndex", &GroundItem::frameIndex, kTarnicFieldPrivate);
    b.Field("bounds", &GroundItem::bounds, kTarnicFieldPrivate);
    b.Field("targetSlot", &GroundItem::targetSlot, kTarnicFieldPrivate);
    b.Field("direction", &GroundItem::direction, kTarnicFieldPrivate);
    b.Field("rowTable", &GroundItem::rowTable, kTarnicFieldPrivate);
    TarnicAddConstructor<GroundItem>(b);
    TARNIC_VIRTUAL_METHOD(b, GroundItem, OnInit);
    TARNIC_VIRTUAL_METHOD(b, GroundItem, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, GroundItem, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, GroundItem, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, GroundItem, OnUpdate);
    TARNIC_VIRTUAL_METHOD(b, GroundItem, Attract);
    TARNIC_METHOD(b, GroundItem, Setup);
})
