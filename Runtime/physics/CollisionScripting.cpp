#include "Runtime/physics/CollisionScripting.h"

#include <cstring>

#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsModule.h"
#include "Runtime/physics/Rigidbody.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/PhysicsScriptingClasses.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

// One element of the managed contacts array (VorlaEngine.ContactPoint).
struct ScriptingContactPoint
{
    Vector3f point;
    Vector3f normal;
    int32_t thisColliderInstanceID;
    int32_t otherColliderInstanceID;
    float separation;
};
static_assert(sizeof(ScriptingContactPoint) == 36, "the managed ContactPoint layout");

// Where the fields of VorlaEngine.Collision sit, looked up once per class.
struct CollisionFields
{
    ScriptingClassPtr klass = nullptr;
    int32_t impulse = -1;
    int32_t relativeVelocity = -1;
    int32_t rigidbody = -1;
    int32_t collider = -1;
    int32_t contacts = -1;

    bool Resolve(ScriptingClassPtr collision)
    {
        if (collision != klass) {
            klass = collision;
            impulse = FindManagedInstanceFieldOffset(collision, "m_Impulse");
            relativeVelocity = FindManagedInstanceFieldOffset(collision, "m_RelativeVelocity");
            rigidbody = FindManagedInstanceFieldOffset(collision, "m_Rigidbody");
            collider = FindManagedInstanceFieldOffset(collision, "m_Collider");
            contacts = FindManagedInstanceFieldOffset(collision, "m_Contacts");
        }
        return klass != nullptr && impulse >= 0 && relativeVelocity >= 0 && rigidbody >= 0 && collider >= 0 &&
               contacts >= 0;
    }
};

template <class T> void StoreField(ScriptingObjectPtr object, int32_t offset, const T& value)
{
    std::memcpy(reinterpret_cast<char*>(object) + offset, &value, sizeof(T));
}

int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

} // namespace

TarnicObject* CollisionReportToScripting(const CollisionReport& report)
{
    static CollisionFields fields;
    const PhysicsScriptingClasses& classes = GetPhysicsModuleScriptingClasses();
    if (!fields.Resolve(classes.collision))
        return nullptr;
    ScriptingObjectPtr collision = ManagedObjectNew(classes.collision);
    if (collision == nullptr)
        return nullptr;

    const bool firstReceives = report.recipientSide == 0;
    Component* otherOwner = firstReceives ? report.owner1 : report.owner0;
    Collider* otherCollider = firstReceives ? report.collider1 : report.collider0;
    // Only a rigid body fits the managed body field; another actor owner counts as none.
    Object* otherBody = otherOwner != nullptr && IsDerivedFrom(otherOwner, Rigidbody::kClassID) ? otherOwner : nullptr;
    const Vector3f relativeVelocity = firstReceives ? -report.relativeVelocity : report.relativeVelocity;

    StoreField(collision, fields.impulse, report.impulse);
    StoreField(collision, fields.relativeVelocity, relativeVelocity);
    StoreField(collision, fields.rigidbody, GetManagedWrapper(otherBody));
    StoreField(collision, fields.collider, GetManagedWrapper(otherCollider));

    const int32_t count = static_cast<int32_t>(report.contacts.size());
    ScriptingArrayPtr contacts = ManagedArrayNew(classes.contactPoint, count);
    for (int32_t i = 0; contacts != nullptr && i < count; ++i) {
        const ContactPointRecord& record = report.contacts[i];
        ScriptingContactPoint contact;
        contact.point = record.point;
        contact.normal = firstReceives ? record.normal : -record.normal;
        contact.thisColliderInstanceID = InstanceIDOf(firstReceives ? record.thisCollider : record.otherCollider);
        contact.otherColliderInstanceID = InstanceIDOf(firstReceives ? record.otherCollider : record.thisCollider);
        contact.separation = record.separation;
        std::memcpy(ManagedArrayElementAddress(contacts, i, sizeof(contact)), &contact, sizeof(contact));
    }
    StoreField(collision, fields.contacts, contacts);
    return collision;
}

TarnicObject* PhysicsModule::CreateScriptingCollision(void* contactReport)
{
    return contactReport != nullptr ? CollisionReportToScripting(*static_cast<const CollisionReport*>(contactReport))
                                    : nullptr;
}
