#include "Game/InGame/items/FieldItem.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/items/ItemResources.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Mathf;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

FieldItem::Statics& FieldItem::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void FieldItem::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.glowScales = Array<Vector3>::New(2);
    s.glowScales[0] = Vector3(0.16f, 0.16f, 1);
    s.glowScales[1] = Vector3(0.32f, 0.32f, 1);
}

FieldItem::FieldItem()
{
    targetSlot = -1;
    pendingSlot = -1;
    valueMultiplier = 1.0f;
    bounds = Vector2(332, 56.8f);
}

void FieldItem::OnInit()
{
    if (VorlaEngine::Object::op_Implicit(glowRenderer))
        glowTransform = glowRenderer->get_transform();
    kind = kFieldKind;
    rowTable = ItemResources::GetRows(kind);
    bounds = Vector2(332, 56.8f);
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void FieldItem::OnActivate(int32_t listIndex)
{
    attractRadius = Settings()->itemAttractRadius * kPixelsToField;
    targetSlot = -1;
    pendingSlot = -1;
    rising = true;
    frameIndex = 0;
    ShowGlow(false);
    valueMultiplier = 1.0f;
    popState = 0;
    popTimer = 0;
    SetSortingOrders(mainRenderer, glowRenderer, listIndex);
}

void FieldItem::Setup(int32_t itemRow, Vector3 launch)
{
    row = itemRow;
    velocity = launch;
    // The rows of the stage in play: the pool made this item before any stage scene loaded.
    rowTable = ItemResources::GetRows(kind);
    Ref<ItemParam> param = row >= 0 && row < rowTable->GetLength() ? rowTable[row] : nullptr;
    value = param ? param->value : 0;
    frames = param ? param->sprites : nullptr;
    frameCount = frames ? frames->GetLength() : 0;
    StepFrame(mainRenderer, frames, frameCount, frameIndex);
    const Statics& s = GetStatics();
    if (VorlaEngine::Object::op_Implicit(glowTransform))
        glowTransform->set_localScale(s.glowScales[row == 1 ? 1 : 0]);
    SetSortingLayers(mainRenderer, glowRenderer, GlowLayerOfRow(row));
    frameIndex = frameCount > 0 ? VorlaEngine::Random::Range(0, frameCount) : 0;
}

void FieldItem::StartPop()
{
    popState = 1;
    popTimer = 0;
    SetScale(kPopStartScale);
    valueMultiplier = Settings()->itemValueStart;
}

bool FieldItem::OnUpdate(int32_t listIndex, float dt)
{
    Vector3 position = m_LocalPosition;
    if (Mathf::Abs(position.x) > bounds.x || Mathf::Abs(position.z) > bounds.y)
        return false;
    SetSortingOrders(mainRenderer, glowRenderer, listIndex);
    frameIndex = StepFrame(mainRenderer, frames, frameCount, frameIndex);

    Ref<InGameSettings> settings = Settings();
    if (popState == 1) {
        popTimer += dt;
        if (popTimer < kPopTime) {
            SetScale(Easing::OutQuad(kPopStartScale, kPopPeakScale, popTimer / kPopTime));
        } else {
            SetScale(kPopPeakScale);
            popState = 2;
            popTimer = 0;
        }
    } else if (popState == 2) {
        popTimer += dt;
        const float d = settings->itemValueFallTime;
        if (popTimer < d) {
            const float t = popTimer / d;
            valueMultiplier =
                Easing::Evaluate(settings->itemValueEasing, settings->itemValueStart, settings->itemValueEnd, t);
            SetScale(Easing::InQuad(kPopPeakScale, 1, t));
        } else {
            valueMultiplier = settings->itemValueEnd;
            SetScale(1);
            popState = 0;
        }
    }

    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    bool placed = false;
    if (rising) {
        if (velocity.z >= kRiseEnd) {
            velocity.z += kGravity * dt;
            position = position + velocity * dt;
            if (PlayerNear(0, attractRadius))
                pendingSlot = 0;
            placed = true;
        } else {
            rising = false;
            velocity.x = 0;
        }
    }
    if (!placed && targetSlot >= 0) {
        Vector3 target;
        if (players && players->TryGetPlayerFieldPosition(targetSlot, target, true)) {
            Vector3 toTarget;
            Home(target, velocity, position, toTarget, dt);
            if (MathUtil::LengthXZ(toTarget) < kCollectDistance) {
                Ref<Player> player;
                players->TryGetPlayer(targetSlot, player);
                Collect(player, kind, row, static_cast<int32_t>(valueMultiplier * static_cast<float>(value)));
                return false;
            }
        } else {
            targetSlot = -1;
            velocity = Item::GetStatics().Back * kMaxFallSpeed;
            position = position + velocity * dt;
        }
    } else if (!placed) {
        velocity.z = Mathf::Max(velocity.z + kGravity * dt, -kMaxFallSpeed);
        position = position + velocity * dt;
        if (popState != 1) {
            if (pendingSlot >= 0)
                Attract(pendingSlot);
            else if (PlayerNear(0, attractRadius))
                Attract(0);
        }
    }
    SetPosition(position.x, position.y, position.z);
    return true;
}

void FieldItem::Attract(int32_t slot)
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    Vector3 at;
    if (!players || !players->TryGetPlayerFieldPosition(slot, at, true))
        return;
    rising = false;
    targetSlot = slot;
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    ShowGlow(!(control && control->effectsOff));
    // An item at rest has no direction of its own: it starts down the field.
    const float current = MathUtil::LengthXZ(velocity);
    if (current > VorlaEngine::Vector3::kNormalizeThreshold)
        MathUtil::NormalizeXZ(velocity);
    else
        velocity = Item::GetStatics().Back;
    SetupHoming(current, kHomingAligned, kHomingTurning, kHomingRate);
}

bool FieldItem::PlayerNear(int32_t slot, float radius)
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    Vector3 at;
    return players && players->TryGetPlayerFieldPosition(slot, at, true) &&
           MathUtil::Distance(at, m_LocalPosition) < radius;
}

void FieldItem::ShowGlow(bool on)
{
    if (VorlaEngine::Object::op_Implicit(glowRenderer))
        glowRenderer->set_enabled(on);
}

} // namespace Game::InGame

using Game::InGame::FieldItem;

TARNIC_DEFINE_CLASS(Game::InGame::FieldItem, "Game.InGame", "FieldItem", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, FieldItem, Game::InGame::IItemStart);
    typedef FieldItem::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, glowScales);
    b.StaticConstructor(&FieldItem::StaticConstructor);
    b.Field("mainRenderer", &FieldItem::mainRenderer);
    b.Field("glowRenderer", &FieldItem::glowRenderer);
    b.Field("glowTransform", &FieldItem::glowTransform, kTarnicFieldPrivate);
    b.Field("attractRadius", &FieldItem::attractRadius, kTarnicFieldPrivate);
    b.Field("frames", &FieldItem::frames, kTarnicFieldPrivate);
    b.Field("frameCount", &FieldItem::frameCount, kTarnicFieldPrivate);
    b.Field("frameIndex", &FieldItem::frameIndex, kTarnicFieldPrivate);
    b.Field("bounds", &FieldItem::bounds, kTarnicFieldPrivate);
    b.Field("targetSlot", &FieldItem::targetSlot, kTarnicFieldPrivate);
    b.Field("pendingSlot", &FieldItem::pendingSlot, kTarnicFieldPrivate);
    b.Field("velocity", &FieldItem::velocity, kTarnicFieldPrivate);
    b.Field("rising", &FieldItem::rising, kTarnicFieldPrivate);
    b.Field("valueMultiplier", &FieldItem::valueMultiplier, kTarnicFieldPrivate);
    b.Field("rowTable", &FieldItem::rowTable, kTarnicFieldPrivate);
    b.Field("popState", &FieldItem::popState, kTarnicFieldPrivate);
    b.Field("popTimer", &FieldItem::popTimer, kTarnicFieldPrivate);
    TarnicAddConstructor<FieldItem>(b);
    TARNIC_VIRTUAL_METHOD(b, FieldItem, OnInit);
    TARNIC_VIRTUAL_METHOD(b, FieldItem, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, FieldItem, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, FieldItem, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, FieldItem, OnUpdate);
    TARNIC_VIRTUAL_METHOD(b, FieldItem, Attract);
    TARNIC_METHOD(b, FieldItem, Setup);
    TARNIC_METHOD(b, FieldItem, StartPop);
})
