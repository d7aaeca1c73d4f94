#include "Game/framework/actors/Actor.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

Actor::Actor()
{
    m_UseWorldPosition = true;
    m_SyncFromTransform = true;
}

Actor::Statics& Actor::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void Actor::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.DefaultScale = Vector3(1, 1, 1);
    s.DefaultRotation = Quaternion::get_identity();
}

void Actor::Kill()
{
    m_Active = false;
    m_State = kStateReleased;
}

void Actor::Init(ObjectId id)
{
    m_Id = id;
    m_CachedGameObject = get_gameObject();
    m_CachedTransform = get_transform();
    m_HomeParent = m_CachedTransform->get_parent();
    m_CurrentParent = m_HomeParent;
    m_Attached = false;
    OnInit();
    m_Active = false;
    m_State = kStateReleased;
    m_CachedGameObject->SetActive(false);
    set_useGUILayout(false);
}

void Actor::Activate(int32_t order, float x, float y, float z)
{
    // The serial first: a failed activation still invalidates the ids of the last life.
    m_Id.NewSerial();
    const Vector3 local(x, y, z);
    m_MoveDeferred = false;
    m_CachedTransform->set_localPosition(local);
    m_LocalPosition = local;
    m_Position = m_UseWorldPosition ? m_CachedTransform->get_position() : local;
    const Statics& s = GetStatics();
    m_CachedTransform->set_localRotation(s.DefaultRotation);
    m_CachedTransform->set_localScale(s.DefaultScale);
    m_Age = 0.0f;
    m_CachedGameObject->SetActive(true);
    m_Active = true;
    m_State = kStateLive;
    OnActivate(order);
}

void Actor::ActivateWithParent(int32_t order, Ref<VorlaEngine::Transform> parent, float x, float y, float z)
{
    m_Attached = true;
    CatchUpTransform();
    m_CachedTransform->SetParent(parent, false);
    m_CurrentParent = parent;
    Activate(order, x, y, z);
}

void Actor::Deactivate()
{
    CatchUpTransform();
    OnDeactivate();
    m_Active = false;
    m_State = kStateReleased;
    m_CachedGameObject->SetActive(false);
    if (m_Attached) {
        m_CachedTransform->SetParent(m_HomeParent, true);
        m_CurrentParent = m_HomeParent;
        m_Attached = false;
    }
}

void Actor::Release()
{
    if (m_Active)
        Deactivate();
    OnRelease();
}

void Actor::RefreshCaches()
{
    CatchUpTransform();
    m_LocalPosition = m_CachedTransform->get_localPosition();
    m_Position = m_UseWorldPosition ? m_CachedTransform->get_position() : m_LocalPosition;
}

void Actor::WriteDeferredMove()
{
    m_MoveDeferred = false;
    // Destroyed since the move was taken: there is nothing left to write.
    if (VorlaEngine::Object::op_Implicit(m_CachedTransform))
        m_CachedTransform->set_localPosition(m_LocalPosition);
}

void Actor::MarkGone()
{
    m_Active = false;
    m_State = kStateGone;
}

bool Actor::Tick(int32_t index, float dt)
{
    // Destroyed earlier in the frame (by another actor's update, at once): dead, unread.
    if (CheckGone())
        return false;
    if (!get_enabled())
        return true;
    if ((m_State & 3) != 0)
        return false;
    m_Age += dt;
    if (m_SyncFromTransform)
        RefreshCaches();
    const bool keep = OnUpdate(index, dt);
    // The update may have destroyed the actor's own GameObject: its caches name freed objects.
    if (CheckGone())
        return false;
    m_Active = keep;
    if (m_SyncFromTransform)
        RefreshCaches();
    return m_Active;
}

Vector3 Actor::GetPosition()
{
    RefreshCaches();
    return m_Position;
}

void Actor::SetPosition(float x, float y, float z)
{
    m_LocalPosition = Vector3(x, y, z);
    m_MoveDeferred = false;
    if (m_UseWorldPosition) {
        m_Position = m_CachedTransform->SetLocalPositionGetPosition(m_LocalPosition);
        return;
    }
    m_CachedTransform->set_localPosition(m_LocalPosition);
    m_Position = m_LocalPosition;
}

void Actor::SetTrackedPosition(float x, float y, float z)
{
    if (!m_UseWorldPosition) {
        SetPosition(x, y, z);
        return;
    }
    m_Position = Vector3(x, y, z);
    m_MoveDeferred = false;
    m_CachedTransform->set_position(m_Position);
    m_LocalPosition = m_CachedTransform->get_localPosition();
}

Quaternion Actor::GetLocalRotation()
{
    return m_CachedTransform->get_localRotation();
}

void Actor::SetLocalRotation(Quaternion rotation)
{
    m_CachedTransform->set_localRotation(rotation);
}

Vector3 Actor::GetLocalEulerAngles()
{
    return m_CachedTransform->get_localEulerAngles();
}

void Actor::SetLocalEulerAngles(float x, float y, float z)
{
    m_CachedTransform->set_localEulerAngles(Vector3(x, y, z));
}

Vector3 Actor::GetLocalScale()
{
    return m_CachedTransform->get_localScale();
}

void Actor::SetLocalScale(float x, float y, float z)
{
    m_CachedTransform->set_localScale(Vector3(x, y, z));
}

int32_t Actor::GetLayer()
{
    return m_CachedGameObject->get_layer();
}

} // namespace Game

using Game::Actor;

TARNIC_DEFINE_CLASS(Game::Actor, "Game", "Actor", [](TarnicClassBuilder& b) {
    typedef Actor::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, DefaultScale);
    TARNIC_STATIC_FIELD(b, S, DefaultRotation);
    b.StaticConstructor(&Actor::StaticConstructor);
    // The state is the pool's and the actor's own, never stored data.
    b.Field("Id", &Actor::m_Id, kTarnicFieldPrivate);
    b.Field("Position", &Actor::m_Position, kTarnicFieldPrivate);
    b.Field("LocalPosition", &Actor::m_LocalPosition, kTarnicFieldPrivate);
    b.Field("Age", &Actor::m_Age, kTarnicFieldPrivate);
    b.Field("CachedGameObject", &Actor::m_CachedGameObject, kTarnicFieldPrivate);
    b.Field("CachedTransform", &Actor::m_CachedTransform, kTarnicFieldPrivate);
    b.Field("HomeParent", &Actor::m_HomeParent, kTarnicFieldPrivate);
    b.Field("CurrentParent", &Actor::m_CurrentParent, kTarnicFieldPrivate);
    b.Field("UseWorldPosition", &Actor::m_UseWorldPosition, kTarnicFieldPrivate);
    b.Field("SyncFromTransform", &Actor::m_SyncFromTransform, kTarnicFieldPrivate);
    b.Field("Attached", &Actor::m_Attached, kTarnicFieldPrivate);
    b.Field("Active", &Actor::m_Active, kTarnicFieldPrivate);
    b.Field("State", &Actor::m_State, kTarnicFieldPrivate);
    b.Field("MoveDeferred", &Actor::m_MoveDeferred, kTarnicFieldPrivate);
    TARNIC_VIRTUAL_METHOD(b, Actor, Kill);
    TARNIC_VIRTUAL_METHOD(b, Actor, OnInit);
    TARNIC_VIRTUAL_METHOD(b, Actor, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, Actor, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, Actor, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, Actor, OnUpdate);
    TARNIC_METHOD(b, Actor, Init);
    TARNIC_METHOD(b, Actor, Activate);
    TARNIC_METHOD(b, Actor, ActivateWithParent);
    TARNIC_METHOD(b, Actor, Deactivate);
    TARNIC_METHOD(b, Actor, Release);
    TARNIC_METHOD(b, Actor, Tick);
    TARNIC_METHOD(b, Actor, CheckGone);
    TARNIC_METHOD(b, Actor, IsActive);
    TARNIC_METHOD(b, Actor, IsAttached);
    TARNIC_METHOD(b, Actor, GetPosition);
    TARNIC_METHOD(b, Actor, SetPosition);
    TARNIC_METHOD(b, Actor, SetTrackedPosition);
    TARNIC_METHOD(b, Actor, GetLocalRotation);
    TARNIC_METHOD(b, Actor, SetLocalRotation);
    TARNIC_METHOD(b, Actor, GetLocalEulerAngles);
    TARNIC_METHOD(b, Actor, SetLocalEulerAngles);
    TARNIC_METHOD(b, Actor, GetLocalScale);
    TARNIC_METHOD(b, Actor, SetLocalScale);
    TARNIC_METHOD(b, Actor, GetLayer);
    TARNIC_METHOD(b, Actor, CatchUpTransform);
})
