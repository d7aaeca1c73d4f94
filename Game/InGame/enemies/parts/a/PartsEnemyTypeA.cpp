#include "Game/InGame/enemies/parts/a/PartsEnemyTypeA.h"

#include <cmath>
#include <cstring>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/SpriteShadow.h"
#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/base/IDirectionalSprite.h"
#include "Game/InGame/enemies/guns/GunPortPattern.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/GameConfig.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {

// Sorting layer ids of the main sprite that set the shadow's sorting order.
constexpr int32_t kShadowLayerHigh = 0x12D81EC3;
constexpr int32_t kShadowLayerLow = static_cast<int32_t>(0x8D4A52D9u);
constexpr float kBackgroundRigHeight = 748.246f;
constexpr float kStillStep = 1e-5f;

// Little-endian fields of a stored record.
struct RecordView
{
    const uint8_t* bytes;
    int32_t Int(int32_t at) const
    {
        int32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    }
    float Float(int32_t at) const
    {
        float v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    }
    float Frames(int32_t at) const { return Int(at) * PartsEnemyTypeA::kFrame; }
};

// The view of `size` bytes at offset, or false with a log line.
bool View(const Ref<Array<uint8_t>>& data, int32_t offset, int32_t size, RecordView& view, const char* what)
{
    if (!data || offset < 0 || offset > data->GetLength() || data->GetLength() - offset < size) {
        VorlaEngine::Debug::LogError(tarnic_string_new(what));
        return false;
    }
    view.bytes = data->Data() + offset;
    return true;
}

int32_t ClampIndex(int32_t i, const Ref<Array<Vector3>>& table)
{
    return table && i >= 0 && i < table->GetLength() ? i : 0;
}

} // namespace

PartsEnemyTypeA::Statics& PartsEnemyTypeA::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void PartsEnemyTypeA::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.itemOffset = Vector3(0, 0, 0);
    s.effectKinds = Array<int32_t>::New(4);
    s.effectScales = Array<float>::New(4);
    // The defeat effects per size class: small, medium, large, huge.
    const int32_t kinds[] = {0, 1, 2, 3};
    const float scales[] = {1.0f, 1.5f, 2.5f, 4.0f};
    for (int32_t i = 0; i < 4; ++i) {
        s.effectKinds[i] = kinds[i];
        s.effectScales[i] = scales[i];
    }
    s.handlers = Array<Ref<Handler>>::New(kHandlerCount);
    s.largeBlastRing = Array<Vector3>::New(5);
    s.smallBlastRing = Array<Vector3>::New(5);
    const float star[] = {0, 216, 72, 288, 144};
    for (int32_t i = 0; i < 5; ++i) {
        s.largeBlastRing[i] = Quaternion::Euler(0, star[i], 0) * Vector3(100, 0, 0);
        s.smallBlastRing[i] = Quaternion::Euler(0, star[i], 0) * Vector3(10, 0, 0);
    }
}

PartsEnemyTypeA::PartsEnemyTypeA()
    : movementType(0), state(0), depthScale(1), rendererCount(0), hasDirectionAnimator(false), hasTurret(false),
      directionCount(16), directionSpriteCount(0), hasShadow(false), gunCount(0), defeatCause(0), vulnerableMask(0),
      restartGunTimer(false), wreck(false), heavyDefeat(false), screenWave(false), anchorMode(1), stayTime(0),
      scrollFactor(1), startDelay(0), speedFactor(1), paceTime(1), position(0, 0, 0), previousPosition(0, 0, 0),
      displacement(0, 0, 0), velocity(0, 0, 0), drift(0, 0, 0), childCount(0), childInterval(1), childDelay(0),
      childrenLeft(0), jitterToggle(false), startScale(1), endScale(1), scaling(false), depthScaleMode(0), step(0),
      counter(0), speed(1), timer(0), duration(0), progress(0), turnRate(0), easeTime(0), segmentPhases(0),
      aimAtPlayer(false), facing(0, 0, -1), turnAxis(0, 1, 0), burstRotation(Quaternion::get_identity()), volleys(0),
      gunInterval(0), gunTimer(0), jitterAxis(0, 0, 1), sizeClass(0)
{
    waypoints = Array<Vector3>::New(3);
    pathParams = Array<float>::New(3);
    segmentParams = Array<float>::New(3);
    wreckPositions = Array<Vector3>::New(7);
    carrierRecord = Array<uint8_t>::New(kRecordSize);
    const GameConfig::Statics& config = GameConfig::GetStatics();
    facing = config.vectorBack;
    turnAxis = config.vectorUp;
    jitterAxis = config.vectorForward;
}

void PartsEnemyTypeA::OnInit()
{
    SetupParts();
    m_UseWorldPosition = false;
    movementType = 0;
    if (VorlaEngine::Object::op_Implicit(mainSprite)) {
        mainSpriteTransform = mainSprite->get_transform();
        directionAnimator = mainSprite->GetComponent<IDirectionalSprite>();
        hasDirectionAnimator = static_cast<bool>(directionAnimator);
        turret = mainSprite->GetComponent<GunPortTurret>();
        hasTurret = VorlaEngine::Object::op_Implicit(turret);
    }
    directionSprites = GetComponentsInChildren<IDirectionalSprite>(false);
    directionSpriteCount = directionSprites ? directionSprites->GetLength() : 0;
    for (int32_t i = 0; i < directionSpriteCount; ++i)
        directionSprites[i]->Init();

    guns = GetComponentsInChildren<IEnemyBehaviour>(true);
    gunCount = guns ? guns->GetLength() : 0;
    gunHeaders = Array<uint8_t>::New(gunCount * kPartEntrySize);
    gunPatterns = Array<uint8_t>::New(gunCount * kMaxPatterns * GunPortPattern::kSize);

    renderers = GetComponentsInChildren<VorlaEngine::Renderer>(true);
    rendererCount = renderers ? renderers->GetLength() : 0;

    shadow = GetComponentInChildren<SpriteShadow>(true);
    hasShadow = VorlaEngine::Object::op_Implicit(shadow);
    if (hasShadow) {
        shadow->Init();
        if (VorlaEngine::Object::op_Implicit(mainSprite)) {
            const int32_t layer = mainSprite->get_sortingLayerID();
            if (layer == kShadowLayerHigh)
                shadow->SetSortingOrder(2);
            else if (layer == kShadowLayerLow)
                shadow->SetSortingOrder(1);
        }
    }
}

void PartsEnemyTypeA::OnActivate(int32_t index)
{
    Reset();
    state = 0;
    depthScale = 1;
    vulnerableMask = 0;
    step = 0;
    timer = 0;
    progress = 0;
    const DirectionTable::Statics& table = DirectionTable::GetStatics();
    angleTable = table.angles16;
    directionTable = table.directions16;
    directionCount = 16;
    drift = Vector3(0, 0, 0);
    position = previousPosition = m_LocalPosition;
    velocity = displacement = Vector3(0, 0, 0);
    path = nullptr;
    jitterToggle = false;
    aimAtPlayer = false;
    volleys = 0;
    ApplySortingOrder(index);
    for (int32_t i = 0; i < directionSpriteCount; ++i)
        directionSprites[i]->Enable();
    if (hasShadow)
        shadow->Reset();
    // The enemy's start: every gun back to its rest, its patterns free to burst again.
    for (int32_t i = 0; i < gunCount; ++i)
        if (guns[i])
            guns[i]->AimDefault();
}

void PartsEnemyTypeA::ApplySortingOrder(int32_t index)
{
    for (int32_t i = 0; i < rendererCount; ++i)
        if (VorlaEngine::Object::op_Implicit(renderers[i]))
            renderers[i]->set_sortingOrder(i - kSortStride * index);
}

void PartsEnemyTypeA::OnDeactivate()
{
    m_UseWorldPosition = false;
    for (int32_t i = 0; i < directionSpriteCount; ++i)
        directionSprites[i]->Disable();
    if (HasFlag(kCarrier) && hasShadow)
        shadow->get_gameObject()->SetActive(true);
    DisableParts();
}

bool PartsEnemyTypeA::ApplyEntry(Ref<Array<uint8_t>> data, int32_t offset)
{
    RecordView r;
    if (!View(data, offset, kRecordSize, r, "PartsEnemyTypeA: the placement record is shorter than 184 bytes"))
        return false;
    const bool world = InWorldView;
    SetFlagTo(kWorldEnemy, world);
    SetFlagTo(kHeavyExplosion, world || r.Int(144) > 0);
    SetFlagTo(kGunsOff, r.Int(160) <= 0);
    movementType = r.Int(136);
    if (hasDirectionAnimator) {
        directionAnimator->SetAnimation(r.Int(120));
        directionCount = directionAnimator->get_FrameCount();
        if (directionCount == 6) {
            angleTable = DirectionTable::GetStatics().angles6;
            directionTable = DirectionTable::GetStatics().directions6;
        }
    }
    SetHitPoints(r.Int(124));
    sizeClass = r.Int(132);
    vulnerableMask = r.Int(140);
    wreck = r.Int(152) > 0;
    restartGunTimer = r.Int(164) > 0;
    heavyDefeat = r.Int(168) > 0;
    screenWave = r.Int(172) > 0;
    if (hasShadow && sizeClass >= 0 && sizeClass <= 2)
        shadow->SetLightScale(sizeClass);
    Score = r.Int(128);
    for (int32_t i = PartCount - 1; i >= 0; --i)
        if (Parts[i])
            Parts[i]->Begin();
    return true;
}

bool PartsEnemyTypeA::StartMovement(Ref<Array<uint8_t>> data, int32_t offset, Ref<System::Object> movePath)
{
    RecordView r;
    if (!View(data, offset, kRecordSize, r, "PartsEnemyTypeA: the placement record is shorter than 184 bytes"))
        return false;
    const bool world = IsWorldEnemy();
    segmentParams[0] = segmentParams[1] = 0;
    segmentParams[2] = world ? r.Float(48) : r.Float(48) * 0.1f;
    int32_t direction = ClampIndex(r.Int(44), directionTable);
    if (hasDirectionAnimator) {
        int32_t i = direction;
        if (angleTable->GetLength() != 6 && directionCount <= 15) {
            i = static_cast<int32_t>(std::nearbyint(static_cast<double>(i) * directionCount * 0.0625));
            if (directionCount > 0)
                i %= directionCount;
            else if (directionCount < 0)
                i = 0;
        }
        directionAnimator->SetFrame(i);
    }
    position = Vector3(r.Float(32), r.Float(36), r.Float(40));
    step = 0;
    m_Age = 0;
    anchorMode = r.Int(72);
    speedFactor = r.Float(52);
    startDelay = r.Frames(60);
    gunInterval = r.Frames(68);
    stayTime = r.Frames(76);
    gunTimer = r.Frames(64) + kFrame;
    scrollFactor = r.Float(156) * -0.1f;
    startScale = r.Float(108);
    endScale = r.Float(112);
    movementType = r.Int(136);
    paceTime = r.Float(56) > 0 ? 1 / r.Float(56) : 0;
    if (movementType == 1) {
        path = movePath;
        pathParams[0] = r.Float(20);
        pathParams[1] = r.Float(24);
        pathParams[2] = r.Float(28);
    }
    if (r.Int(80) > 0) {
        if (world && movementType == 1)
            position.y += 0.1f;
        movementType = kCarrierHandler;
        SetFlag(kCarrier);
        if (CorePart)
            CorePart->Disable();
        if (hasShadow)
            shadow->get_gameObject()->SetActive(false);
        std::memcpy(carrierRecord->Data(), r.bytes, kRecordSize);
        const int32_t none = 0;
        std::memcpy(carrierRecord->Data() + 80, &none, 4);
        childCount = childrenLeft = r.Int(80);
        childInterval = r.Frames(84);
        childDelay = r.Frames(88);
    }
    if (world && anchorMode == 0) {
        Ref<InGameControl> control = InGameSystem::GetStatics().control;
        if (control && control->stageRoot) {
            VorlaEngine::Transform& root = *control->stageRoot;
            const Quaternion saved = root.get_localRotation();
            const Vector3 euler = saved.get_eulerAngles();
            root.set_localRotation(Quaternion::Euler(euler.x, euler.y, 0));
            AttachToRoot(true);
            m_UseWorldPosition = true;
            position = get_transform()->get_localPosition();
            root.set_localRotation(saved);
        }
    }
    const Vector3 d = directionTable[direction];
    facing = Vector3(d.x, 0, d.y);
    waypoints[0] = previousPosition = position;
    const int32_t first = startDelay > 0 ? kStartDelayHandler : movementType;
    depthScaleMode = r.Int(92) <= 0 ? 2 : 0;
    UpdateDepthScale();
    const Statics& s = GetStatics();
    currentHandler = first >= 0 && first < kHandlerCount ? s.handlers[first] : nullptr;
    if (currentHandler)
        currentHandler->Invoke(this, 0);
    SetPosition(position.x, position.y, position.z);
    return true;
}

int32_t PartsEnemyTypeA::SetupGun(int32_t index, bool enabled, Ref<Array<uint8_t>> data, int32_t offset)
{
    RecordView r;
    if (!View(data, offset, kPartEntrySize, r, "PartsEnemyTypeA: a part entry is shorter than 16 bytes"))
        return 0;
    return kPartEntrySize + SetupGun(index, enabled, data, offset, offset + kPartEntrySize);
}

int32_t PartsEnemyTypeA::SetupGun(int32_t index, bool enabled, Ref<Array<uint8_t>> data, int32_t offset,
                                  int32_t patternsAt)
{
    RecordView r;
    if (!View(data, offset, kPartEntrySize, r, "PartsEnemyTypeA: a part entry is shorter than 16 bytes"))
        return 0;
    TurretSettings settings{r.Int(0), r.Float(4), r.Float(8), r.Int(12)};
    const int32_t length = data->GetLength();
    const int32_t present = patternsAt >= 0 && patternsAt <= length ? (length - patternsAt) / GunPortPattern::kSize : 0;
    int32_t count = settings.setCount < 0 ? 0 : (settings.setCount > kMaxPatterns ? kMaxPatterns : settings.setCount);
    if (count > present)
        count = present;
    const int32_t used = count * GunPortPattern::kSize;
    if (index < 0 || index >= gunCount || !guns[index]) {
        VorlaEngine::Debug::LogError(tarnic_string_new("PartsEnemyTypeA: a part entry names no gun; skipped"));
        return used;
    }
    const uint8_t* patternBytes = data->Data() + (count > 0 ? patternsAt : 0);
    if (movementType == kCarrierHandler) {
        std::memcpy(gunHeaders->Data() + index * kPartEntrySize, r.bytes, kPartEntrySize);
        std::memset(gunPatterns->Data() + index * kMaxPatterns * GunPortPattern::kSize, 0,
                    kMaxPatterns * GunPortPattern::kSize);
        std::memcpy(gunPatterns->Data() + index * kMaxPatterns * GunPortPattern::kSize, patternBytes,
                    count * GunPortPattern::kSize);
        guns[index]->set_enabled(false);
        return used;
    }
    GunPortTurret* gun = dynamic_cast<GunPortTurret*>(guns[index].Get());
    if (gun == nullptr) {
        VorlaEngine::Debug::LogError(tarnic_string_new("PartsEnemyTypeA: a gun is no gun-port turret; skipped"));
        return used;
    }
    GunPortPattern patterns[kMaxPatterns];
    for (int32_t i = 0; i < count; ++i)
        GunPortPattern::Read(patternBytes, count * GunPortPattern::kSize, i * GunPortPattern::kSize, patterns[i]);
    settings.setCount = count;
    gun->set_enabled(enabled);
    gun->Setup(settings, patterns, 0, count);
    return used;
}

bool PartsEnemyTypeA::OnUpdate(int32_t index, float dt)
{
    StepMovement(dt);
    UpdateGunTimer(dt);
    ApplySortingOrder(index);
    if (hasShadow && VorlaEngine::Object::op_Implicit(mainSprite))
        shadow->Update(mainSprite->get_sprite(), dt);
    Vector3 d = facing;
    if (aimAtPlayer) {
        Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
        const Vector3 at = m_LocalPosition;
        if (!players || !players->TryGetDirectionToPlayer(d, true, at.x, at.y, at.z))
            d = DirectionTable::GetStatics().back;
    } else if (!hasDirectionAnimator) {
        d = displacement;
    }
    for (int32_t i = 0; i < directionSpriteCount; ++i)
        directionSprites[i]->UpdateDirection(d, dt);
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    if (control && control->cameraMovesVertically && IsWorldEnemy())
        for (int32_t i = 0; i < PartCount; ++i)
            if (Parts[i])
                Parts[i]->ApplyHitBoxScale();
    return UpdateParts(dt);
}

void PartsEnemyTypeA::StepMovement(float dt)
{
    previousPosition = position;
    if (currentHandler)
        currentHandler->Invoke(this, dt);
    displacement = position - previousPosition;
    velocity = dt > kStillStep ? displacement / dt : Vector3(0, 0, 0);
    if (IsWorldEnemy() && anchorMode == 0) {
        Ref<InGameControl> control = InGameSystem::GetStatics().control;
        const float roll = control && control->stageRoot ? control->stageRoot->get_localEulerAngles().z : 0;
        const Quaternion r = Quaternion::Euler(0, 0, -roll);
        SetLocalRotation(r);
        const Vector3 p = r * position;
        SetPosition(p.x, p.y, p.z);
    } else if (!IsWorldEnemy() && anchorMode == 1) {
        // The stage camera's frame displacement comes with the stage environment; until it
        // publishes one the drift stays where it is.
        SetPosition(position.x + drift.x, position.y + drift.y, position.z + drift.z);
    } else {
        SetPosition(position.x, position.y, position.z);
    }
}

void PartsEnemyTypeA::UpdateGunTimer(float dt)
{
    if (HasFlag(kVolleysSuppressed))
        return;
    gunTimer -= dt;
    if (gunTimer > kStillStep)
        return;
    volleys += 1;
    for (int32_t i = 0; i < gunCount; ++i)
        if (guns[i])
            guns[i]->Begin(-gunTimer, 0);
    gunTimer = gunInterval > 0 ? gunInterval + std::fmod(gunTimer, gunInterval) : -gunTimer;
}

void PartsEnemyTypeA::SetState(int32_t bits)
{
    if (bits == state)
        return;
    state = bits;
    if (restartGunTimer && volleys > 0)
        gunTimer = kFrame;
    const bool collide = (bits & vulnerableMask) != 0;
    for (int32_t i = PartCount - 1; i >= 0; --i) {
        if (!Parts[i])
            continue;
        if (collide)
            Parts[i]->EnableCollision(depthScaleMode == 2, depthScale);
        else
            Parts[i]->DisableCollision();
    }
}

void PartsEnemyTypeA::UpdateDepthScale()
{
    if (!IsWorldEnemy()) {
        depthScale = 1;
        return;
    }
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    const float backgroundHeight = control ? control->backgroundCameraHeight : 0;
    const Vector3 p = get_transform()->get_position();
    float h;
    if (depthScaleMode == 2) {
        h = kBackgroundRigHeight - p.y - 0.1f + backgroundHeight;
    } else {
        Ref<VorlaEngine::Transform> camera =
            VorlaEngine::Object::op_Implicit(ViewCamera) ? ViewCamera->get_transform() : nullptr;
        if (!camera)
            return;
        if (depthScaleMode == 1)
            h = camera->get_localPosition().y - p.y;
        else
            h = std::fabs((Quaternion::Inverse(camera->get_localRotation()) * (p - camera->get_localPosition())).z);
    }
    depthScale = h / (backgroundHeight + kBackgroundRigHeight);
    SetLocalScale(depthScale, depthScale, depthScale);
}

int32_t PartsEnemyTypeA::GetDirectionIndex()
{
    if (!hasDirectionAnimator)
        return 0;
    const int32_t r = directionAnimator->get_CurrentFrame();
    const int32_t n = directionCount;
    if (n > 15)
        return r;
    if (n <= 0)
        return 0;
    const int32_t i = static_cast<int32_t>(std::nearbyint(static_cast<double>(r) * 16 / n));
    return ((i % 16) + 16) % 16;
}

float PartsEnemyTypeA::GetDirectionAngle()
{
    if (hasDirectionAnimator) {
        const int32_t r = directionAnimator->get_CurrentFrame();
        const int32_t length = angleTable ? angleTable->GetLength() : 0;
        int32_t i = directionCount != 0 ? r * length / directionCount : 0;
        if (i < 0 || i >= length)
            i = 0;
        return length > 0 ? angleTable[i] : 0;
    }
    if (hasTurret)
        return turret->get_angle();
    return 0;
}

} // namespace Game::InGame

using Game::InGame::PartsEnemyTypeA;

TARNIC_DEFINE_CLASS(PartsEnemyTypeA::Handler, "Game.InGame", "Handler", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&PartsEnemyTypeA::StaticClass);
    TarnicDelegateMembers<PartsEnemyTypeA::Handler>(b);
})

TARNIC_DEFINE_CLASS(PartsEnemyTypeA, "Game.InGame", "PartsEnemyTypeA", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, PartsEnemyTypeA, Game::InGame::ITurretBody);
    TARNIC_IMPLEMENTS(b, PartsEnemyTypeA, Game::InGame::IPlacedEnemy);
    b.Statics<PartsEnemyTypeA::Statics>();
    TARNIC_STATIC_FIELD(b, PartsEnemyTypeA::Statics, effectKinds);
    TARNIC_STATIC_FIELD(b, PartsEnemyTypeA::Statics, effectScales);
    TARNIC_STATIC_FIELD(b, PartsEnemyTypeA::Statics, handlers);
    TARNIC_STATIC_FIELD(b, PartsEnemyTypeA::Statics, largeBlastRing);
    TARNIC_STATIC_FIELD(b, PartsEnemyTypeA::Statics, smallBlastRing);
    b.StaticConstructor(&PartsEnemyTypeA::StaticConstructor);
    b.Field("mainSprite", &PartsEnemyTypeA::mainSprite);
    b.Field("movementType", &PartsEnemyTypeA::movementType, kTarnicFieldPrivate);
    b.Field("state", &PartsEnemyTypeA::state, kTarnicFieldPrivate);
    b.Field("renderers", &PartsEnemyTypeA::renderers, kTarnicFieldPrivate);
    b.Field("guns", &PartsEnemyTypeA::guns, kTarnicFieldPrivate);
    b.Field("directionSprites", &PartsEnemyTypeA::directionSprites, kTarnicFieldPrivate);
    b.Field("turret", &PartsEnemyTypeA::turret, kTarnicFieldPrivate);
    b.Field("shadow", &PartsEnemyTypeA::shadow, kTarnicFieldPrivate);
    b.Field("currentHandler", &PartsEnemyTypeA::currentHandler, kTarnicFieldPrivate);
    b.Field("path", &PartsEnemyTypeA::path, kTarnicFieldPrivate);
    b.Field("carrierRecord", &PartsEnemyTypeA::carrierRecord, kTarnicFieldPrivate);
    b.Field("gunHeaders", &PartsEnemyTypeA::gunHeaders, kTarnicFieldPrivate);
    b.Field("gunPatterns", &PartsEnemyTypeA::gunPatterns, kTarnicFieldPrivate);
    b.Field("gunTimer", &PartsEnemyTypeA::gunTimer, kTarnicFieldPrivate);
    b.Field("gunInterval", &PartsEnemyTypeA::gunInterval, kTarnicFieldPrivate);
    TARNIC_METHOD(b, PartsEnemyTypeA, SetState);
    TARNIC_METHOD(b, PartsEnemyTypeA, GetDirectionIndex);
    TARNIC_METHOD(b, PartsEnemyTypeA, GetDirectionAngle);
    TarnicAddConstructor<PartsEnemyTypeA>(b);
})
