// Collider2D (class 53): the abstract base of the 2D colliders. It owns the Box2D fixtures
// of its shape, all on one body (its rigid body's, or the world's ground body), rebuilds
// them when the collider-to-body relation changes and refilters them when layers change.
// A concrete collider builds its fixtures in CreateShape, on the body and with the matrix
// that GetRelativeTransform gives, through AddFixture and FinishShapes.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/objects/behaviour/Behaviour.h"

class b2Body;
class b2Fixture;
struct b2FixtureDef;
class ContactReceiver2D;
class Rigidbody2D;

class Collider2D : public Behaviour
{
    VORLA_OBJECT_CLASS(Collider2D, Behaviour, 53)

public:
    enum TransformChange
    {
        kPositionChanged = 1,
        kRotationChanged = 2,
        kScaleChanged = 8,
        kParentChanged = 0x80,
    };

    Collider2D(MemoryLabel label, CreationMode mode);
    ~Collider2D() override;

    static void InitializeClass();

    void PrepareDestroy() override;

    // The rigid body of the fixtures' body when it is not static; else, with
    // searchHierarchy, the first rigid body on the GameObject or its nearest ancestor.
    Rigidbody2D* GetAttachedRigidbody(bool searchHierarchy) const;
    b2Body* GetFirstBody() const;
    // Whether the point lies inside the shape of any fixture.
    bool OverlapPoint(const Vector2f& point) const;
    // The body the fixtures belong on and the collider-to-body matrix.
    b2Body* GetRelativeTransform(const Rigidbody2D* skip, Matrix4x4f& matrix) const;

    void Recreate(bool reportExit, int argument);
    void DestroyShapes(bool reportExit);
    void OnTransformChanged(int mask);
    void OnLayersChanged();

    const dynamic_array<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    const Matrix4x4f& GetRelativeMatrix() const { return m_RelativeMatrix; }
    ContactReceiver2D* GetReceiver() const { return m_Receiver; }
    bool IsUsedByReceiver() const { return m_UsedByReceiver != 0; }
    void SetUsedByReceiver(bool used) { m_UsedByReceiver = used ? 1 : 0; }
    void SetReceiver(ContactReceiver2D* receiver) { m_Receiver = receiver; }

    // Built by the concrete collider (the argument comes from Recreate).
    virtual void CreateShape(int argument) = 0;
    // The data of "OnSetPolygon2D".
    virtual void SetPolygon(void* data) = 0;

protected:
    void JoinUpdateManager() override;
    void LeaveUpdateManager() override;

    // A fixture of the collider on the body, in the collider's fixture list.
    b2Fixture* AddFixture(b2Body* body, const b2FixtureDef& definition);
    // After the fixtures are added: the matrix and body scale they were built with, then
    // one mass reset of a non-static body.
    void FinishShapes(b2Body* body, const Matrix4x4f& matrix);

private:
    Vector3f BodyScale(const b2Body* body) const;

    uint8_t m_UsedByReceiver;
    uint8_t m_ShapesValid;
    dynamic_array<b2Fixture*> m_Fixtures;
    Matrix4x4f m_RelativeMatrix;
    Vector3f m_BodyScale;
    ContactReceiver2D* m_Receiver;
};
