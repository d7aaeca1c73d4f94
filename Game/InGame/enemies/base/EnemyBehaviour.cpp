#include "Game/InGame/enemies/base/EnemyBehaviour.h"

#include <limits>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/actors/Actor.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Transform;
using VorlaEngine::Vector3;

namespace {

// The player within this distance of the gun's screen point gives no direction.
constexpr float kSamePoint = 1e-5f;

template <class T> T& NotNull(const Ref<T>& ref)
{
    if (!ref)
        tarnic_codegen_raise_null_reference_exception();
    return *ref.Get();
}

Vector3 UpAxis()
{
    return DirectionTable::GetStatics().turnAxis;
}

// Signed angle of a direction from the rest facing, positive toward -x.
float AngleFromFront(Vector3 front, Vector3 direction)
{
    const float angle = MathUtil::AngleBetween(front, direction);
    return direction.x > 0 ? -angle : angle;
}

} // namespace

EnemyBehaviour::EnemyBehaviour()
{
    m_FrontDirection = Vector3(0, 0, -1);
    m_RearDirection = Vector3(0, 0, 1);
    m_DownDirection = Vector3(0, -1, 0);
    m_AimDirection = Vector3(0, 0, -1);
    m_TurnSmoothTime = 0.2f;
    m_InitialWorldRotation = Quaternion::get_identity();
    m_InitialLocalRotation = Quaternion::get_identity();
}

IEnemyBehaviourOwner* EnemyBehaviour::Owner()
{
    IEnemyBehaviourOwner* owner = TarnicIsInst<IEnemyBehaviourOwner>(m_OwnerPart.Get());
    if (owner == nullptr)
        tarnic_codegen_raise_null_reference_exception();
    return owner;
}

void EnemyBehaviour::Init(Ref<System::Object> owner)
{
    IEnemyBehaviourOwner* part = TarnicIsInst<IEnemyBehaviourOwner>(owner.Get());
    if (part == nullptr) {
        m_OwnerPart = nullptr;
        tarnic_codegen_raise_null_reference_exception();
    }
    m_OwnerPart = owner;
    m_Enemy = part->GetEnemy();
    const int32_t count = m_GunPortCount > 0 ? m_GunPortCount : 0;
    m_GunPortScreenPositions = Array<Vector3>::New(count);
    m_GunPortDirections = Array<Vector3>::New(count);
    m_OwnTransform = get_transform();
    m_BodyTransform = NotNull(m_OwnTransform).get_parent();
    m_BaseTransform = NotNull(m_BodyTransform).get_parent();
    NotNull(m_BaseTransform);
    m_EnemyTransform = NotNull(m_Enemy).get_transform();
    m_InitialWorldRotation = m_BodyTransform->get_rotation();
    m_InitialLocalRotation = m_BodyTransform->get_localRotation();
}

void EnemyBehaviour::ClearReferences()
{
    m_OwnTransform = nullptr;
    m_BodyTransform = nullptr;
    m_BaseTransform = nullptr;
    m_EnemyTransform = nullptr;
    m_OwnerPart = nullptr;
    m_Enemy = nullptr;
}

void EnemyBehaviour::AimDefault()
{
    m_TurnVelocity = 0;
    AimAt(false, true, Vector3(0, 0, -1));
}

void EnemyBehaviour::SetFanStep(float step)
{
    m_FanStep = step;
    m_FanStartAngle = static_cast<float>(m_GunPortCount) * step == 360.0f ? 0.0f : -(m_GunPortCount - 1) * step * 0.5f;
}

void EnemyBehaviour::SetBodyRotation(bool world, Quaternion rotation)
{
    Transform& body = NotNull(m_BodyTransform);
    if (world)
        body.set_rotation(rotation * m_InitialWorldRotation);
    else
        body.set_localRotation(rotation * m_InitialLocalRotation);
}

void EnemyBehaviour::Apply(Vector3 direction)
{
    UpdateGunPorts(direction, NotNull(m_OwnTransform).get_position(), NotNull(m_BodyTransform).get_rotation());
}

void EnemyBehaviour::UpdateGunPorts(Vector3 direction, Vector3 position, Quaternion rotation)
{
    m_AimDirection = direction;
    if (m_GunPortCount < 1 || !m_GunPortScreenPositions || !m_GunPortOffsets)
        return;
    const Vector3 back = DirectionTable::GetStatics().rotationAxis;
    Vector3 d(direction.x, direction.z, 0);
    Quaternion turn = Quaternion::get_identity();
    if (m_FanStep != 0) {
        d = Quaternion::AngleAxis(m_FanStartAngle, back) * d;
        turn = Quaternion::AngleAxis(m_FanStep, back);
    }
    Ref<VorlaEngine::Camera> camera = Owner()->GetScreenCamera();
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    const float viewOffset = control ? control->viewOffset.x : 0.0f;
    const int32_t count =
        m_GunPortCount < m_GunPortScreenPositions->GetLength() ? m_GunPortCount : m_GunPortScreenPositions->GetLength();
    for (int32_t i = 0; i < count && i < m_GunPortOffsets->GetLength(); ++i) {
        const Vector3 point = position + rotation * m_GunPortOffsets[i];
        Vector3 screen = InGameControl::WorldToScreen(camera, point);
        screen.x += viewOffset;
        m_GunPortScreenPositions[i] = screen;
        m_GunPortDirections[i] = d;
        if (m_FanStep != 0)
            d = turn * d;
    }
}

void EnemyBehaviour::AimAt(bool rotate, bool world, Vector3 direction)
{
    if (rotate)
        SetBodyRotation(world, Quaternion::FromToRotation(m_FrontDirection, direction));
    Apply(direction);
}

void EnemyBehaviour::AimAtAngle(bool rotate, bool world, float angle)
{
    const Quaternion q = Quaternion::AngleAxis(angle, UpAxis());
    if (rotate)
        SetBodyRotation(world, q);
    Apply(q * m_FrontDirection);
}

void EnemyBehaviour::RefreshGunPorts(bool reset, bool world)
{
    if (reset)
        SetBodyRotation(world, Quaternion::get_identity());
    Apply(m_FrontDirection);
}

void EnemyBehaviour::AimAlongBody()
{
    Vector3 direction = Quaternion::Inverse(NotNull(m_EnemyTransform).get_rotation()) *
                        NotNull(m_BodyTransform).get_rotation() * m_FrontDirection;
    MathUtil::NormalizeXZ(direction);
    Apply(direction);
}

void EnemyBehaviour::RotateAimBy(bool rotate, bool world, float angle)
{
    const Quaternion q = Quaternion::AngleAxis(angle, UpAxis());
    if (rotate) {
        Transform& body = NotNull(m_BodyTransform);
        if (world) {
            const Vector3 enemyUp = NotNull(m_EnemyTransform).get_rotation() * UpAxis();
            body.set_rotation(Quaternion::AngleAxis(angle, enemyUp) * body.get_rotation());
        } else {
            body.set_localRotation(q * body.get_localRotation());
        }
    }
    Apply(q * m_AimDirection);
}

bool EnemyBehaviour::DirectionToPlayer(Vector3& direction)
{
    const Vector3 s = InGameControl::WorldToScreen(Owner()->GetScreenCamera(), NotNull(m_OwnTransform).get_position());
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    Vector3 p;
    if (!players || !players->TryGetPlayerPosition(0, p, true))
        return false;
    direction = Vector3(p.x - s.x, 0, p.y - s.y);
    return MathUtil::NormalizeXZ(direction) > kSamePoint;
}

void EnemyBehaviour::AimAtPlayer(bool rotate, bool world)
{
    Vector3 direction;
    if (!DirectionToPlayer(direction)) {
        AimAt(rotate, world, m_AimDirection);
        return;
    }
    if (rotate) {
        Vector3 front = NotNull(m_EnemyTransform).get_rotation() * m_FrontDirection;
        MathUtil::NormalizeXZ(front);
        float angle = MathUtil::AngleBetween(front, direction);
        if (direction.x < 0)
            angle = -angle;
        // The local rotation whatever `world` says.
        NotNull(m_BodyTransform).set_localRotation(Quaternion::AngleAxis(angle, UpAxis()) * m_InitialLocalRotation);
    }
    Apply(direction);
}

Vector3 EnemyBehaviour::TurnToward(bool rotate, bool world, float dt, Vector3 target)
{
    float current = AngleFromFront(m_FrontDirection, m_AimDirection);
    const float goal = AngleFromFront(m_FrontDirection, target);
    MathUtil::SmoothDamp(current, m_TurnVelocity, goal, m_TurnSmoothTime, dt, std::numeric_limits<float>::infinity());
    const Vector3 direction = Quaternion::AngleAxis(current, UpAxis()) * m_FrontDirection;
    if (rotate) {
        const Quaternion q = Quaternion::FromToRotation(m_FrontDirection, direction);
        Transform& body = NotNull(m_BodyTransform);
        if (world)
            body.set_rotation(NotNull(m_EnemyTransform).get_rotation() * q * m_InitialWorldRotation);
        else
            body.set_localRotation(q * m_InitialLocalRotation);
    }
    return direction;
}

void EnemyBehaviour::TurnTowardPlayer(bool rotate, bool world, float dt)
{
    Vector3 target;
    if (!DirectionToPlayer(target))
        target = m_AimDirection;
    Apply(TurnToward(rotate, world, dt, target));
}

float EnemyBehaviour::TurnTowardDirection(bool rotate, bool world, float dt, Vector3 direction)
{
    if (!world)
        direction = NotNull(m_BaseTransform).get_rotation() * direction;
    const Vector3 d = TurnToward(rotate, world, dt, direction);
    Apply(d);
    return MathUtil::AngleBetween(d, direction);
}

float EnemyBehaviour::TurnTowardAngle(bool rotate, bool world, float dt, float angle)
{
    return TurnTowardDirection(rotate, world, dt, Quaternion::AngleAxis(angle, UpAxis()) * m_FrontDirection);
}

Vector3 EnemyBehaviour::GetBackward()
{
    return -NotNull(m_BodyTransform).get_forward();
}

Vector3 EnemyBehaviour::GetBaseBackward()
{
    return -NotNull(m_BaseTransform).get_forward();
}

bool EnemyBehaviour::CanFire()
{
    if (m_GunPortCount >= 1 && m_GunPortScreenPositions && m_GunPortScreenPositions->GetLength() >= 1)
        return true;
    if (!m_NoGunPortReported) {
        m_NoGunPortReported = true;
        VorlaEngine::Debug::LogWarning(tarnic_string_new("EnemyBehaviour: no gun port to fire from"), get_gameObject());
    }
    return false;
}

bool EnemyBehaviour::IsOwnerDisabled()
{
    IEnemyBehaviourOwner* owner = TarnicIsInst<IEnemyBehaviourOwner>(m_OwnerPart.Get());
    return owner == nullptr || owner->HasState(IEnemyBehaviourOwner::kDisabled);
}

} // namespace Game::InGame

using Game::InGame::EnemyBehaviour;
using Game::InGame::IEnemyBehaviour;
using Game::InGame::IEnemyBehaviourOwner;

TARNIC_DEFINE_INTERFACE(IEnemyBehaviourOwner, "Game.InGame", "IEnemyBehaviourOwner", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, IEnemyBehaviourOwner, GetEnemy);
    TARNIC_METHOD(b, IEnemyBehaviourOwner, GetScreenCamera);
    TARNIC_METHOD(b, IEnemyBehaviourOwner, HasState);
})

TARNIC_DEFINE_INTERFACE(IEnemyBehaviour, "Game.InGame", "IEnemyBehaviour", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, IEnemyBehaviour, get_enabled);
    TARNIC_METHOD(b, IEnemyBehaviour, set_enabled);
    TARNIC_METHOD(b, IEnemyBehaviour, get_IsBusy);
    TARNIC_METHOD(b, IEnemyBehaviour, Init);
    TARNIC_METHOD(b, IEnemyBehaviour, ClearReferences);
    TARNIC_METHOD(b, IEnemyBehaviour, AimDefault);
    TARNIC_METHOD(b, IEnemyBehaviour, Begin);
    TARNIC_METHOD(b, IEnemyBehaviour, Stop);
    TARNIC_METHOD(b, IEnemyBehaviour, Update);
})

TARNIC_DEFINE_CLASS(EnemyBehaviour, "Game.InGame", "EnemyBehaviour", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, EnemyBehaviour, IEnemyBehaviour);
    b.Field("frontDirection", &EnemyBehaviour::m_FrontDirection);
    b.Field("rearDirection", &EnemyBehaviour::m_RearDirection);
    b.Field("downDirection", &EnemyBehaviour::m_DownDirection);
    b.Field("gunPortOffsets", &EnemyBehaviour::m_GunPortOffsets);
    b.Field("gunPortCount", &EnemyBehaviour::m_GunPortCount);
    b.Field("gunPortScreenPositions", &EnemyBehaviour::m_GunPortScreenPositions);
    b.Field("gunPortDirections", &EnemyBehaviour::m_GunPortDirections);
    b.Field("ownTransform", &EnemyBehaviour::m_OwnTransform);
    b.Field("bodyTransform", &EnemyBehaviour::m_BodyTransform);
    b.Field("baseTransform", &EnemyBehaviour::m_BaseTransform);
    b.Field("enemyTransform", &EnemyBehaviour::m_EnemyTransform);
    b.Field("ownerPart", &EnemyBehaviour::m_OwnerPart);
    b.Field("enemy", &EnemyBehaviour::m_Enemy);
    b.Field("aimDirection", &EnemyBehaviour::m_AimDirection);
    b.Field("turnSmoothTime", &EnemyBehaviour::m_TurnSmoothTime);
    b.Field("busy", &EnemyBehaviour::m_Busy);
    b.Field("initialWorldRotation", &EnemyBehaviour::m_InitialWorldRotation);
    b.Field("initialLocalRotation", &EnemyBehaviour::m_InitialLocalRotation);
    b.Field("fanStep", &EnemyBehaviour::m_FanStep);
    b.Field("fanStartAngle", &EnemyBehaviour::m_FanStartAngle);
    b.Field("turnVelocity", &EnemyBehaviour::m_TurnVelocity);
    b.Field("noGunPortReported", &EnemyBehaviour::m_NoGunPortReported);
    TARNIC_METHOD(b, EnemyBehaviour, SetFanStep);
})
