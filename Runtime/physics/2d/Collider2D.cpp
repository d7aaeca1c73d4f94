#include "Runtime/physics/2d/Collider2D.h"

#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/physics/2d/Box2DAdapter.h"
#include "Runtime/physics/2d/CollisionListener2D.h"
#include "Runtime/physics/2d/ContactReceiver2D.h"
#include "Runtime/physics/2d/Physics2DGeometry.h"
#include "Runtime/physics/2d/Physics2DManager.h"
#include "Runtime/physics/2d/Physics2DWorld.h"
#include "Runtime/physics/2d/Rigidbody2D.h"

VORLA_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Collider2D)
VORLA_REGISTER_ENGINE_CLASS(Collider2D, &Collider2D::InitializeClass, nullptr, nullptr);

namespace {

const float kMatrixTolerance = 0.00001f;
const float kScaleTolerance = 9.9999994e-11f;

void OnTransformChangedHandler(Object* receiver, int, MessagePayload* data)
{
    static_cast<Collider2D*>(receiver)->OnTransformChanged(data != nullptr ? data->intValue : 0);
}

void OnLayersChangedHandler(Object* receiver, int, MessagePayload*)
{
    static_cast<Collider2D*>(receiver)->OnLayersChanged();
}

ContactReceiver2D* AsReceiver(MessagePayload* data)
{
    if (data == nullptr || data->pointerValue == nullptr)
        return nullptr;
    return dynamic_cast<ContactReceiver2D*>(static_cast<Object*>(data->pointerValue));
}

void OnDidAddComponentHandler(Object* receiver, int, MessagePayload* data)
{
    if (ContactReceiver2D* added = AsReceiver(data))
        static_cast<Collider2D*>(receiver)->SetReceiver(added);
}

void OnDidRemoveComponentHandler(Object* receiver, int, MessagePayload* data)
{
    Collider2D& collider = *static_cast<Collider2D*>(receiver);
    if (collider.GetReceiver() != nullptr && AsReceiver(data) != nullptr)
        collider.SetReceiver(nullptr);
}

void OnSetPolygonHandler(Object* receiver, int, MessagePayload* data)
{
    static_cast<Collider2D*>(receiver)->SetPolygon(data != nullptr ? data->pointerValue : nullptr);
}

// The rigid body of the GameObject when it can carry fixtures: not the one to skip, on an
// active GameObject, with a Box2D body.
Rigidbody2D* UsableRigidbody(GameObject* gameObject, const Rigidbody2D* skip)
{
    if (gameObject == nullptr)
        return nullptr;
    Rigidbody2D* body = static_cast<Rigidbody2D*>(gameObject->FindComponentOfType(Rigidbody2D::kClassID));
    if (body == nullptr || body == skip || !gameObject->IsActive() || body->GetBody() == nullptr)
        return nullptr;
    return body;
}

Matrix4x4f ZRotationMatrix(float angle)
{
    Matrix4x4f m;
    m.SetTranslationRotation(Vector3f(0.0f, 0.0f, 0.0f), ZRotation(angle));
    return m;
}

} // namespace

void Collider2D::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &OnTransformChangedHandler,
                           kOnTransformChanged.parameterClassID);
    RegisterMessageHandler(kClassID, kOnLayersChanged, &OnLayersChangedHandler, kOnLayersChanged.parameterClassID);
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &OnDidAddComponentHandler,
                           kOnDidAddComponent.parameterClassID);
    RegisterMessageHandler(kClassID, kOnDidRemoveComponent, &OnDidRemoveComponentHandler,
                           kOnDidRemoveComponent.parameterClassID);
    RegisterMessageHandler(kClassID, kOnSetPolygon2D, &OnSetPolygonHandler, kOnSetPolygon2D.parameterClassID);
}

Collider2D::Collider2D(MemoryLabel label, CreationMode mode)
    : Behaviour(label, mode), m_UsedByReceiver(0), m_ShapesValid(0), m_Fixtures(kMemLabelPhysics2D),
      m_BodyScale(1.0f, 1.0f, 1.0f), m_Receiver(nullptr)
{
}

Collider2D::~Collider2D()
{
    DestroyShapes(false);
}

void Collider2D::PrepareDestroy()
{
    Behaviour::PrepareDestroy();
    DestroyShapes(false);
}

void Collider2D::JoinUpdateManager()
{
    Recreate(true, 0);
}

void Collider2D::LeaveUpdateManager()
{
    Recreate(true, 0);
}

Rigidbody2D* Collider2D::GetAttachedRigidbody(bool searchHierarchy) const
{
    if (!m_Fixtures.empty()) {
        const b2Body* body = m_Fixtures[0]->GetBody();
        if (body->GetType() != b2_staticBody)
            return Box2DAdapter::GetRigidbody(body);
    }
    if (!searchHierarchy)
        return nullptr;
    for (Transform* transform = GetTransformPtr(); transform != nullptr; transform = transform->GetParent()) {
        if (GameObject* gameObject = transform->GetGameObjectPtr())
            if (Component* body = gameObject->FindComponentOfType(Rigidbody2D::kClassID))
                return static_cast<Rigidbody2D*>(body);
    }
    return nullptr;
}

b2Body* Collider2D::GetFirstBody() const
{
    return m_Fixtures.empty() ? nullptr : m_Fixtures[0]->GetBody();
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    const b2Vec2 p(point.x, point.y);
    for (b2Fixture* fixture : m_Fixtures)
        if (fixture->TestPoint(p))
            return true;
    return false;
}

b2Body* Collider2D::GetRelativeTransform(const Rigidbody2D* skip, Matrix4x4f& matrix) const
{
    Transform* transform = GetTransformPtr();
    if (transform == nullptr) {
        matrix.SetIdentity();
        return GetGroundBody();
    }
    const Matrix4x4f localToWorld = transform->GetLocalToWorldMatrix();
    if (Rigidbody2D* own = UsableRigidbody(m_GameObject, skip)) {
        Matrix4x4f unplaced = localToWorld;
        unplaced.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        matrix = ZRotationMatrix(-ZAngleOfRotation(transform->GetRotation())) * unplaced;
        return own->GetBody();
    }
    for (Transform* ancestor = transform->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
        Rigidbody2D* body = UsableRigidbody(ancestor->GetGameObjectPtr(), skip);
        if (body == nullptr)
            continue;
        Matrix4x4f bodyPose;
        bodyPose.SetTranslationRotation(ancestor->GetPosition(), ZRotation(ZAngleOfRotation(ancestor->GetRotation())));
        Matrix4x4f inverse;
        bodyPose.Invert(inverse);
        matrix = inverse * localToWorld;
        return body->GetBody();
    }
    matrix = localToWorld;
    return GetGroundBody();
}

Vector3f Collider2D::BodyScale(const b2Body* body) const
{
    const Rigidbody2D* rigidbody = Box2DAdapter::GetRigidbody(body);
    const Transform* transform = rigidbody != nullptr ? rigidbody->GetTransformPtr() : nullptr;
    return transform != nullptr ? transform->GetLocalScale() : Vector3f(1.0f, 1.0f, 1.0f);
}

void Collider2D::OnTransformChanged(int mask)
{
    if (!IsAddedToManager())
        return;
    if (Physics2DManager* manager = GetCurrentPhysics2DManager();
        manager != nullptr && !manager->GetTransformMessagesEnabled())
        return;
    if (mask & kParentChanged) {
        Rigidbody2D* current = m_Fixtures.empty() ? nullptr : Box2DAdapter::GetRigidbody(m_Fixtures[0]->GetBody());
        Rigidbody2D* nearest = nullptr;
        for (Transform* t = GetTransformPtr(); t != nullptr && nearest == nullptr; t = t->GetParent()) {
            GameObject* gameObject = t->GetGameObjectPtr();
            if (gameObject != nullptr && gameObject->IsActive())
                nearest = static_cast<Rigidbody2D*>(gameObject->FindComponentOfType(Rigidbody2D::kClassID));
        }
        if (current != nearest) {
            Recreate(true, 0);
            return;
        }
    }
    Matrix4x4f matrix;
    b2Body* body = GetRelativeTransform(nullptr, matrix);
    const Vector3f scale = BodyScale(body);
    const Vector3f difference = scale - m_BodyScale;
    bool same =
        difference.x * difference.x + difference.y * difference.y + difference.z * difference.z <= kScaleTolerance;
    for (int i = 0; same && i < 16; ++i)
        same = std::fabs(matrix[i] - m_RelativeMatrix[i]) <= kMatrixTolerance;
    if (same)
        return;
    if (mask & (kPositionChanged | kRotationChanged | kScaleChanged))
        Recreate(true, 0);
}

void Collider2D::Recreate(bool reportExit, int argument)
{
    // The bodies touching the collider wake, so that they notice the change.
    if (b2Body* body = GetFirstBody()) {
        for (b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next) {
            edge->contact->GetFixtureA()->GetBody()->SetAwake(true);
            edge->contact->GetFixtureB()->GetBody()->SetAwake(true);
        }
    }
    if (m_GameObject == nullptr || !m_GameObject->IsActive()) {
        DestroyShapes(false);
        return;
    }
    DestroyShapes(reportExit && IsAddedToManager());
    if (IsAddedToManager())
        CreateShape(argument);
}

void Collider2D::DestroyShapes(bool reportExit)
{
    if (!m_Fixtures.empty()) {
        // The contacts end as exits unless they begin again before the next dispatch.
        if (CollisionListener2D* listener = GetCollisionListener2D())
            listener->InvalidateCollider(this, reportExit ? ContactRecord2D::kColliderChanged
                                                          : ContactRecord2D::kRemoveSilently);
        if (GetBox2DWorld() != nullptr) {
            b2Body* body = m_Fixtures[0]->GetBody();
            // Each fixture leaves the body it sits on (the ground body for colliders without
            // a rigid body); a body with mass gets the engine's mass rule once afterwards.
            for (b2Fixture* fixture : m_Fixtures)
                fixture->GetBody()->DestroyFixture(fixture);
            if (body->GetType() != b2_staticBody)
                Box2DAdapter::ResetMass(body);
        }
        m_Fixtures.clear();
        if (!IsPlayerRunning())
            Box2DAdapter::FindNewContacts();
    }
    m_ShapesValid = 0;
    m_RelativeMatrix.SetIdentity();
}

void Collider2D::OnLayersChanged()
{
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
    if (b2Body* body = GetFirstBody())
        body->SetAwake(true);
}

b2Fixture* Collider2D::AddFixture(b2Body* body, const b2FixtureDef& definition)
{
    b2Fixture* fixture = Box2DAdapter::CreateFixture(body, definition, this);
    m_Fixtures.push_back(fixture);
    return fixture;
}

void Collider2D::FinishShapes(b2Body* body, const Matrix4x4f& matrix)
{
    m_RelativeMatrix = matrix;
    m_BodyScale = BodyScale(body);
    m_ShapesValid = 1;
    if (body->GetType() != b2_staticBody)
        Box2DAdapter::ResetMass(body);
}
