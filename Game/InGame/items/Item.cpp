#include "Game/InGame/items/Item.h"

#include "Game/InGame/player/Player.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Mathf;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {

// Not managed state: a function of the player's code, set once at start-up.
Item::Collector s_ItemCollector = nullptr;

} // namespace

Item::Statics& Item::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void Item::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.Up = Vector3(0, 1, 0);
    s.Down = Vector3(0, -1, 0);
    s.Back = Vector3(0, 0, -1);
}

void Item::SetCollector(Collector collector)
{
    s_ItemCollector = collector;
}

Item::Collector Item::GetCollector()
{
    return s_ItemCollector;
}

void Item::Collect(Ref<Player> player, int32_t itemKind, int32_t itemRow, int32_t itemValue)
{
    if (s_ItemCollector != nullptr && player)
        s_ItemCollector(player, itemKind, itemRow, itemValue);
}

Ref<InGameSettings> Item::Settings()
{
    Ref<InGameSettings> settings = InGameSystem::GetStatics().settings;
    if (VorlaEngine::Object::op_Implicit(settings))
        return settings;
    Statics& s = GetStatics();
    if (!s.defaultSettings)
        s.defaultSettings = VorlaEngine::ManagedAsset::CreateInstance<InGameSettings>();
    return s.defaultSettings;
}

int32_t Item::StepFrame(Ref<VorlaEngine::SpriteRenderer> renderer, Ref<Array<Ref<VorlaEngine::Sprite>>> frames,
                        int32_t frameCount, int32_t index)
{
    if (!frames || frameCount <= 0 || frameCount > frames->GetLength())
        return 0;
    if (index < 0 || index >= frameCount)
        index = 0;
    if (VorlaEngine::Object::op_Implicit(renderer))
        renderer->set_sprite(frames[index]);
    return (index + 1) % frameCount;
}

void Item::SetSortingOrders(Ref<VorlaEngine::SpriteRenderer> main, Ref<VorlaEngine::SpriteRenderer> glow,
                            int32_t listIndex)
{
    if (VorlaEngine::Object::op_Implicit(main))
        main->set_sortingOrder(-2 * listIndex);
    if (VorlaEngine::Object::op_Implicit(glow))
        glow->set_sortingOrder(-2 * listIndex - 1);
}

void Item::SetSortingLayers(Ref<VorlaEngine::SpriteRenderer> main, Ref<VorlaEngine::SpriteRenderer> glow,
                            int32_t layerId)
{
    if (VorlaEngine::Object::op_Implicit(main))
        main->set_sortingLayerID(layerId);
    if (VorlaEngine::Object::op_Implicit(glow))
        glow->set_sortingLayerID(layerId);
}

int32_t Item::GlowLayerOfRow(int32_t itemRow)
{
    return static_cast<int32_t>(itemRow == 1 ? kLargeItemLayer : kSmallItemLayer);
}

Item::Item()
{
    phase = kAligned;
    turnAxis = Vector3(0, -1, 0);
}

void Item::SetupHoming(float startSpeed, float aligned, float turning, float rate)
{
    speed = startSpeed;
    alignedSpeed = aligned;
    turningSpeed = turning;
    turnRate = rate;
    phase = kAligned;
    phaseTimer = 0;
    fromSpeed = startSpeed;
}

void Item::Home(Vector3 target, Vector3& direction, Vector3& position, Vector3& toTarget, float dt)
{
    const Vector3 offset = target - position;
    const float distance = Vector3::Magnitude(offset);
    // On the target itself there is no direction to turn to: the item keeps its own.
    const Vector3 dir = distance > Vector3::kNormalizeThreshold ? offset / distance : direction;
    const float angle = MathUtil::AngleBetween(direction, dir);
    const Statics& s = GetStatics();
    if (angle > 0 && angle < kOppositeAngle)
        turnAxis = Vector3::Cross(direction, dir);
    else
        turnAxis = direction.x > 0 ? s.Up : s.Down;

    const float maxTurn = turnRate * dt;
    float rotation;
    if (maxTurn < angle) {
        if (phase != kTurning) {
            fromSpeed = speed;
            phaseTimer = 0;
            phase = kTurning;
        }
        phaseTimer += dt;
        speed = Easing::OutQuad(fromSpeed, turningSpeed, Mathf::Clamp01(phaseTimer * kTurnRateOfPhase));
        rotation = maxTurn;
    } else {
        if (phase != kAligned) {
            fromSpeed = speed;
            phaseTimer = 0;
            phase = kAligned;
        }
        phaseTimer += dt;
        speed = Easing::InQuad(fromSpeed, alignedSpeed, Mathf::Clamp01(phaseTimer / kAlignTime));
        rotation = angle;
    }
    Vector3 turned = Quaternion::AngleAxis(rotation, turnAxis) * direction;
    turned.y = 0;
    const float length = Vector3::Magnitude(turned);
    if (length > Vector3::kNormalizeThreshold)
        direction = turned / length;
    position = position + direction * (speed * dt);
    toTarget = target - position;
}

void Item::Advance(Vector3& direction, Vector3& position, float dt)
{
    if (phase != kStraight) {
        fromSpeed = speed;
        phaseTimer = 0;
        phase = kStraight;
    }
    phaseTimer += dt;
    speed = Easing::InQuad(fromSpeed, alignedSpeed, Mathf::Clamp01(phaseTimer / kAlignTime));
    position = position + direction * (speed * dt);
}

} // namespace Game::InGame

using Game::InGame::Item;

TARNIC_DEFINE_CLASS(Game::InGame::Item, "Game.InGame", "Item", [](TarnicClassBuilder& b) {
    typedef Item::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, Up);
    TARNIC_STATIC_FIELD(b, S, Down);
    TARNIC_STATIC_FIELD(b, S, Back);
    TARNIC_STATIC_FIELD(b, S, trailTotal);
    TARNIC_STATIC_FIELD(b, S, defaultSettings);
    b.StaticConstructor(&Item::StaticConstructor);
    b.Field("kind", &Item::kind);
    b.Field("row", &Item::row);
    b.Field("value", &Item::value);
    b.Field("speed", &Item::speed);
    b.Field("phaseTimer", &Item::phaseTimer);
    b.Field("fromSpeed", &Item::fromSpeed);
    b.Field("phase", &Item::phase);
    b.Field("alignedSpeed", &Item::alignedSpeed);
    b.Field("turningSpeed", &Item::turningSpeed);
    b.Field("turnRate", &Item::turnRate);
    b.Field("turnAxis", &Item::turnAxis);
    TARNIC_VIRTUAL_METHOD(b, Item, Attract);
    TARNIC_METHOD(b, Item, Settings);
    TARNIC_METHOD(b, Item, StepFrame);
    TARNIC_METHOD(b, Item, SetSortingOrders);
    TARNIC_METHOD(b, Item, SetSortingLayers);
    TARNIC_METHOD(b, Item, GlowLayerOfRow);
    TARNIC_METHOD(b, Item, SetupHoming);
    TARNIC_METHOD(b, Item, Home);
    TARNIC_METHOD(b, Item, Advance);
})
