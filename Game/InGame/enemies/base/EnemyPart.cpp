#include "Game/InGame/enemies/base/EnemyPart.h"

#include <string>

#include "Game/InGame/collision/HitBoxSet.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Quaternion;
using VorlaEngine::Renderer;
using VorlaEngine::Vector3;

namespace {

// Half the virtual screen (640 x 1136 around the centre).
constexpr float kHalfWidth = 320.0f;
constexpr float kHalfHeight = 568.0f;
// Beyond the widened side edges by more than this, a part is far off screen.
constexpr float kFarMargin = 120.0f;
constexpr float kFadeTime = 0.5f;
constexpr float kMinimumStep = 0.00001f;

template <class T> T& PartRef(const Ref<T>& ref)
{
    if (!ref)
        tarnic_codegen_raise_null_reference_exception();
    return *ref.Get();
}

const Color& Neutral()
{
    return DirectionTable::GetStatics().grey;
}

} // namespace

EnemyPart::Statics& EnemyPart::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void EnemyPart::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.UpAxis = Vector3(0, 1, 0);
    s.HitHandler = TarnicNewStaticDelegate<Collider::HitHandler, &EnemyPart::OnHit>();
    // One step: every distance gives factor 1.0 until the craft's settings carry the table.
    s.distanceSteps = DistanceSteps{1.0f, 1, 1.0f, 0.0f, 0};
}

EnemyPart::EnemyPart()
    : damageScale(1.0f), group2DamageScale(1.0f), damageable(false), hitPointsFromOwner(true), hitPointRatio(1.0f),
      ownHitPoints(1), scoreValue(0), rotateHitBoxes(false), removeHitBoxesOnDestroy(true), useAltRenderers(false),
      hitBoxMode(false), m_Running(false), m_CollisionEnabled(false), m_ColorPropertyId(0), m_BehaviourCount(0),
      m_UsePropertyBlock(false), m_TintCount(0), m_AltCount(0), m_AltCount2(0), m_HitBoxScale(1.0f), m_HalfHitPoints(1),
      m_QuarterHitPoints(1), m_BlinkPeriod(-1), m_BlinkCounter(0), m_ColorMode(kColorNormal), m_FadeTimer(0),
      m_HitCount(0), m_State(0), m_HitPoints(0)
{
}

void EnemyPart::Init(Ref<PartsEnemy> owner, ObjectId id)
{
    m_ColorPropertyId = VorlaEngine::Shader::PropertyToID(tarnic_string_new("_VorlaTint"));
    removeHitBoxesOnDestroy = removeHitBoxesOnDestroy && damageable;
    useAltRenderers = useAltRenderers && damageable;
    m_PartId = id;
    m_GameObject = get_gameObject();
    m_Transform = get_transform();
    m_Owner = owner;
    m_HitIds = Array<ObjectId>::New(kMaxHitIds);

    m_Behaviours = GetComponentsInChildren<IEnemyBehaviour>(true);
    m_BehaviourCount = m_Behaviours ? m_Behaviours->GetLength() : 0;
    for (int32_t i = 0; i < m_BehaviourCount; ++i)
        PartRef(m_Behaviours[i]).Init(this);

    m_AltCount = useAltRenderers && altRenderers ? altRenderers->GetLength() : 0;
    m_AltCount2 = useAltRenderers && altRenderers2 ? altRenderers2->GetLength() : 0;

    m_UsePropertyBlock = PartRef(m_GameObject).get_layer() == kMeshLayer;
    if (m_UsePropertyBlock) {
        m_TintRenderers = useAltRenderers ? altRenderers : renderers;
        m_TintCount = m_TintRenderers ? m_TintRenderers->GetLength() : 0;
        m_PropertyBlock = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
        m_PropertyBlock->SetColor(m_ColorPropertyId, Neutral());
        for (int32_t i = 0; i < m_TintCount; ++i)
            if (Ref<Renderer> r = m_TintRenderers[i])
                r->SetPropertyBlock(m_PropertyBlock);
    } else {
        m_SpriteRenderers = GetComponentsInChildren<VorlaEngine::SpriteRenderer>(true);
        m_TintCount = m_SpriteRenderers ? m_SpriteRenderers->GetLength() : 0;
    }

    m_HitBoxes = GetComponent<HitBoxSet>();
    if (!m_HitBoxes) {
        const std::string name = tarnic_string_to_utf8(m_GameObject->get_name().Get());
        VorlaEngine::Debug::LogWarning(tarnic_string_new(("EnemyPart: no hit-box set on " + name).c_str()));
        return;
    }
    m_HitBoxes->Setup(kGroup, this, GetStatics().HitHandler);
}

void EnemyPart::Update(float dt)
{
    if (!m_Running)
        return;
    m_WorldPosition = PartRef(m_Transform).get_position();
    if (m_State & kStopped) {
        UpdateColor(dt);
        return;
    }
    m_ScreenPosition = InGameControl::WorldToScreen(PartRef(m_Owner).ViewCamera, m_WorldPosition);

    bool busy = false;
    for (int32_t i = 0; i < m_BehaviourCount; ++i) {
        IEnemyBehaviour& behaviour = PartRef(m_Behaviours[i]);
        behaviour.Update(dt);
        busy |= behaviour.get_IsBusy();
    }
    SetFlagTo(kBusy, busy);

    UpdateScreenState();
    if (m_CollisionEnabled && m_HitBoxes) {
        if (rotateHitBoxes)
            TurnHitBoxes();
        m_HitBoxes->UpdatePositions(dt, m_ScreenPosition);
    }
    UpdateColor(dt);
    m_State &= ~kFrameBits;
    m_HitCount = 0;
}

void EnemyPart::TurnHitBoxes()
{
    if (m_UsePropertyBlock) {
        const Quaternion q =
            Quaternion::Inverse(PartRef(m_Owner).m_CachedTransform->get_rotation()) * m_Transform->get_rotation();
        float angle = q.get_eulerAngles().y;
        if ((q * GetStatics().UpAxis).y < 0)
            angle = -angle;
        m_HitBoxes->SetAngleAndRotation(angle, q);
    } else {
        m_HitBoxes->SetAngle(m_Owner->GetScreenAngle());
    }
}

void EnemyPart::UpdateColor(float dt)
{
    switch (m_ColorMode) {
    case kColorNormal:
        if ((m_State & kStopped) || m_BlinkPeriod < 0)
            return;
        ++m_BlinkCounter;
        if (m_BlinkCounter == m_BlinkPeriod) {
            SetColor(kColorNormal, DirectionTable::GetStatics().darkRed);
            m_BlinkCounter = 0;
        } else if (m_BlinkCounter == 2) {
            SetColor(kColorNormal, Neutral());
        }
        return;
    case kColorFlash:
        if (dt >= kMinimumStep)
            SetColor(kColorReturning, Neutral());
        return;
    case kColorReturning:
        m_BlinkCounter = 0;
        m_ColorMode = kColorNormal;
        return;
    case kColorFade: {
        m_FadeTimer += dt;
        if (m_FadeTimer < kFadeTime) {
            const Color from = DirectionTable::GetStatics().white;
            const Color to = Neutral();
            const float t = 2.0f * m_FadeTimer;
            SetColor(kColorFade, from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                     from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t);
        } else {
            SetColor(kColorPlain, Neutral());
            m_ColorMode = kColorNormal;
        }
        return;
    }
    default:
        return;
    }
}

void EnemyPart::SetColor(int32_t mode, float r, float g, float b, float a)
{
    if (mode == kColorFade && m_ColorMode != kColorFade)
        m_FadeTimer = 0;
    m_ColorMode = mode;
    const Color c(r, g, b, a);
    if (m_UsePropertyBlock) {
        if (!m_PropertyBlock)
            return;
        m_PropertyBlock->SetColor(m_ColorPropertyId, c);
        for (int32_t i = 0; i < m_TintCount; ++i)
            if (Ref<Renderer> renderer = m_TintRenderers[i])
                renderer->SetPropertyBlock(m_PropertyBlock);
    } else {
        for (int32_t i = 0; i < m_TintCount; ++i)
            if (Ref<VorlaEngine::SpriteRenderer> renderer = m_SpriteRenderers[i])
                renderer->set_color(c);
    }
}

void EnemyPart::SetupHitPoints()
{
    m_HitPoints = hitPointsFromOwner ? static_cast<int32_t>(hitPointRatio * PartRef(m_Owner).HitPoints) : ownHitPoints;
    m_HalfHitPoints = m_HitPoints / 2;
    m_QuarterHitPoints = m_HitPoints / 4;
    if (m_HitPoints > 0)
        m_State &= ~kStopped;
    m_BlinkPeriod = -1;
    m_BlinkCounter = 0;
    SetColor(kColorNormal, Neutral());
}

void EnemyPart::Damage(int32_t damage, float factor)
{
    m_State |= kHitThisFrame;
    if (damage < 1 || (m_State & kStopped) || !damageable)
        return;
    m_HitPoints -= damage;
    if (m_HitPoints <= 0) {
        Destroy(false, factor);
        return;
    }
    if (m_HitPoints < m_QuarterHitPoints)
        m_BlinkPeriod = 20;
    else if (m_HitPoints < m_HalfHitPoints)
        m_BlinkPeriod = 30;
    if (m_ColorMode == kColorNormal)
        SetColor(kColorFlash, DirectionTable::GetStatics().gold);
}

void EnemyPart::OnHit(Ref<Collider> self, Ref<Collider> other)
{
    EnemyPart* part = dynamic_cast<EnemyPart*>(PartRef(self).m_Owner.Get());
    if (part == nullptr)
        tarnic_codegen_raise_null_reference_exception();
    if (part->m_State & (kStopped | kOutranked))
        return;
    if (part->AlreadyHitBy(other))
        return;
    if (other->m_Group == 4) {
        if ((part->m_State & kHazardAware) && self->m_Level > other->m_Level) {
            part->m_State |= kOutranked;
            PartRef(part->m_Owner).SetFlag(kOutranked);
        }
        return;
    }
    ICollisionOwner& attacker = PartRef(other->m_Owner);
    const int32_t playerIndex = attacker.get_OwnerId().GetIndex();
    bool close = false;
    const float factor = DistanceFactor(playerIndex, close, other->m_Centre);
    int32_t damage = (part->m_State & (kNoDamage | kOffScreen)) ? 0 : attacker.get_ContactDamage();
    if (other->m_Group == 2) {
        if (part->m_State & kShotImmune)
            return;
        part->m_State |= kShotHit;
        damage = static_cast<int32_t>(part->group2DamageScale * damage);
    } else if (other->m_Group == 0) {
        part->m_State |= kTouched;
    }
    if (PartRef(part->m_Owner).OnPartHit(other, static_cast<int32_t>(part->damageScale * damage), close, factor))
        part->Damage(damage, factor);
}

bool EnemyPart::AlreadyHitBy(Ref<Collider> other)
{
    const ObjectId id = PartRef(other).m_Id;
    for (int32_t i = 0; i < m_HitCount; ++i)
        if (m_HitIds[i] == id)
            return true;
    // Past the 32 slots a collider is taken as seen: the once-per-frame rule holds.
    if (m_HitCount >= kMaxHitIds)
        return true;
    m_HitIds[m_HitCount++] = id;
    return false;
}

float EnemyPart::DistanceFactor(int32_t playerIndex, bool& close, Vector3 position)
{
    close = false;
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    if (players && players->IsPlayerUnavailable(playerIndex))
        return 0;
    Vector3 playerPosition;
    if (!players || !players->TryGetPlayerScrolledPosition(playerIndex, playerPosition, true))
        return 1.0f;
    const DistanceSteps& s = GetStatics().distanceSteps;
    float f = Vector3::Distance(position, playerPosition) - s.startDistance;
    const int32_t n = s.stepCount - 1;
    if (f >= s.stepLength * n)
        return 1.0f;
    int32_t k = 0;
    float result = 1.0f;
    while (k < n) {
        if (f < s.stepLength) {
            result = (s.maxFactor - 1.0f) * static_cast<float>(n - k) / static_cast<float>(n) + 1.0f;
            break;
        }
        ++k;
        f -= s.stepLength;
    }
    close = k < s.closeSteps;
    return result;
}

void EnemyPart::UpdateScreenState()
{
    float top = 0, bottom = 0, left = 0, right = 0;
    if (m_HitBoxes) {
        // Extent A: (top, bottom); extent B: (left, right).
        top = m_HitBoxes->m_CurrentExtentA.x;
        bottom = m_HitBoxes->m_CurrentExtentA.y;
        left = m_HitBoxes->m_CurrentExtentB.x;
        right = m_HitBoxes->m_CurrentExtentB.y;
    }
    const float x = m_ScreenPosition.x;
    const float y = m_ScreenPosition.y;
    if (y > kHalfHeight + top || y < -(kHalfHeight + bottom)) {
        m_State |= kOffScreen | kFarOffScreen;
        return;
    }
    const float l = -kHalfWidth - left;
    const float r = kHalfWidth + right;
    if (x < l - kFarMargin || x > r + kFarMargin) {
        m_State |= kOffScreen | kFarOffScreen;
        return;
    }
    m_State &= ~kFarOffScreen;
    SetFlagTo(kOffScreen, !(l <= x && x <= r));
}

void EnemyPart::ApplyHitBoxScale()
{
    // The control carries no hit-box option yet: the rebuild follows the part's own bits.
    if (m_CollisionEnabled && m_HitBoxes && (m_State & kHazardAware))
        m_HitBoxes->Rescale(m_HitBoxScale);
}

void EnemyPart::StopBehaviours()
{
    for (int32_t i = 0; i < m_BehaviourCount; ++i)
        PartRef(m_Behaviours[i]).Stop();
}

void EnemyPart::Release()
{
    m_Owner = nullptr;
    m_GameObject = nullptr;
    m_Transform = nullptr;
    for (int32_t i = 0; i < m_BehaviourCount; ++i)
        if (Ref<IEnemyBehaviour> b = m_Behaviours[i])
            b->ClearReferences();
    m_BehaviourCount = 0;
    m_TintCount = 0;
    m_TintRenderers = nullptr;
    m_SpriteRenderers = nullptr;
    m_HitBoxes = nullptr;
}

void EnemyPart::Begin()
{
    PartsEnemy& owner = PartRef(m_Owner);
    m_Running = true;
    m_State = 0;
    m_OwnerId = owner.m_Id;
    m_WorldPosition = PartRef(m_Transform).get_position();
    m_ScreenPosition = InGameControl::WorldToScreen(owner.ViewCamera, m_WorldPosition);
    UpdateScreenState();
    for (int32_t i = 0; i < m_BehaviourCount; ++i)
        PartRef(m_Behaviours[i]).Begin(0, 0);
    if (useAltRenderers)
        ShowLook(altRenderers2, m_AltCount2, altRenderers, m_AltCount);
    if (useAltRenderers && m_UsePropertyBlock) {
        m_TintRenderers = altRenderers;
        m_TintCount = m_AltCount;
    }
    m_BlinkPeriod = -1;
    SetColor(kColorNormal, Neutral());
    m_State |= owner.StateFlags & kOwnerBits;
    m_GameObject->SetActive(true);
}

void EnemyPart::ShowLook(Ref<Array<Ref<Renderer>>> hide, int32_t hideCount, Ref<Array<Ref<Renderer>>> show,
                         int32_t showCount)
{
    for (int32_t i = 0; i < hideCount; ++i)
        if (Ref<Renderer> r = hide[i])
            r->set_enabled(false);
    for (int32_t i = 0; i < showCount; ++i)
        if (Ref<Renderer> r = show[i])
            r->set_enabled(true);
}

void EnemyPart::EnableCollision(bool mode, float scale)
{
    if (m_CollisionEnabled || !m_HitBoxes)
        return;
    m_HitBoxScale = scale;
    m_HitBoxes->Register(hitBoxMode, mode, scale);
    m_CollisionEnabled = true;
}

void EnemyPart::DisableCollision()
{
    if (!m_CollisionEnabled)
        return;
    DisableHitBoxes();
}

void EnemyPart::DisableHitBoxes()
{
    if (m_HitBoxes)
        m_HitBoxes->DisableAll();
    m_CollisionEnabled = false;
}

void EnemyPart::Destroy(bool force, float scoreRate)
{
    if (m_State & kStopped)
        return;
    m_HitPoints = 0;
    PartsEnemy& owner = PartRef(m_Owner);
    if (removeHitBoxesOnDestroy || owner.HasFlag(PartsEnemy::kDestroyed))
        DisableHitBoxes();
    if (!force && (m_State & kDeferDestroy)) {
        m_State |= kDestroyPending;
        return;
    }
    if (useAltRenderers) {
        ShowLook(altRenderers, m_AltCount, altRenderers2, m_AltCount2);
        if (m_UsePropertyBlock) {
            m_TintRenderers = altRenderers2;
            m_TintCount = m_AltCount2;
        }
    }
    m_State |= kStopped;
    StopBehaviours();
    // The behaviours are stopped: none is busy any more (a stopped part's update no longer
    // refreshes the bit).
    m_State &= ~kBusy;
    const int32_t points = static_cast<int32_t>(static_cast<float>(scoreValue) * scoreRate);
    if (Ref<ScoreCounter> score = InGameSystem::GetStatics().score)
        score->AddScore(points);
    if (points > 0)
        PartsEnemy::StepKillGauge();
    owner.PlayPartDestroyEffect(this);
    owner.OnPartDestroyed(this);
}

void EnemyPart::Disable()
{
    m_Running = false;
    m_State |= kStopped | kOffScreen;
    DisableHitBoxes();
    StopBehaviours();
    m_State &= ~kBusy;
    PartRef(m_GameObject).SetActive(false);
}

float EnemyPart::GetHitBoxSize()
{
    return PartRef(m_HitBoxes).m_CurrentExtentA.x;
}

Quaternion EnemyPart::GetRotation()
{
    return PartRef(m_Transform).get_rotation();
}

Ref<Actor> EnemyPart::GetEnemy()
{
    return m_Owner;
}

Ref<VorlaEngine::Camera> EnemyPart::GetScreenCamera()
{
    return m_Owner ? m_Owner->ViewCamera : nullptr;
}

} // namespace Game::InGame

using Game::InGame::EnemyPart;

TARNIC_DEFINE_CLASS(EnemyPart, "Game.InGame", "EnemyPart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, EnemyPart, Game::InGame::ICollisionOwner);
    TARNIC_IMPLEMENTS(b, EnemyPart, Game::InGame::IEnemyBehaviourOwner);
    b.Statics<EnemyPart::Statics>();
    TARNIC_STATIC_FIELD(b, EnemyPart::Statics, HitHandler);
    b.StaticConstructor(&EnemyPart::StaticConstructor);
    b.Field("damageScale", &EnemyPart::damageScale);
    b.Field("group2DamageScale", &EnemyPart::group2DamageScale);
    b.Field("damageable", &EnemyPart::damageable);
    b.Field("hitPointsFromOwner", &EnemyPart::hitPointsFromOwner);
    b.Field("hitPointRatio", &EnemyPart::hitPointRatio);
    b.Field("ownHitPoints", &EnemyPart::ownHitPoints);
    b.Field("scoreValue", &EnemyPart::scoreValue);
    b.Field("rotateHitBoxes", &EnemyPart::rotateHitBoxes);
    b.Field("removeHitBoxesOnDestroy", &EnemyPart::removeHitBoxesOnDestroy);
    b.Field("useAltRenderers", &EnemyPart::useAltRenderers);
    b.Field("hitBoxMode", &EnemyPart::hitBoxMode);
    b.Field("renderers", &EnemyPart::renderers);
    b.Field("altRenderers", &EnemyPart::altRenderers);
    b.Field("altRenderers2", &EnemyPart::altRenderers2);
    b.Field("owner", &EnemyPart::m_Owner, kTarnicFieldPrivate);
    b.Field("gameObject", &EnemyPart::m_GameObject, kTarnicFieldPrivate);
    b.Field("transform", &EnemyPart::m_Transform, kTarnicFieldPrivate);
    b.Field("behaviours", &EnemyPart::m_Behaviours, kTarnicFieldPrivate);
    b.Field("spriteRenderers", &EnemyPart::m_SpriteRenderers, kTarnicFieldPrivate);
    b.Field("propertyBlock", &EnemyPart::m_PropertyBlock, kTarnicFieldPrivate);
    b.Field("tintRenderers", &EnemyPart::m_TintRenderers, kTarnicFieldPrivate);
    b.Field("hitIds", &EnemyPart::m_HitIds, kTarnicFieldPrivate);
    b.Field("hitBoxes", &EnemyPart::m_HitBoxes, kTarnicFieldPrivate);
    TarnicAddConstructor<EnemyPart>(b);
    TARNIC_METHOD(b, EnemyPart, OnHit);
})
