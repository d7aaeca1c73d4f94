#include "Runtime/physics/CollisionScripting.h"

#include <cstring>

#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsModule.h"
#include "Runtime/physics/Rigidbody.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/PhysicsScriptingClasses.h"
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

enum CollisionField
{
    kImpulse,
    kRelativeVelocity,
    kRigidbody,
    kCollider,
    kContacts,
    kCollisionFieldCount
};
const char* const kCollisionFieldNames[kCollisionFieldCount] = {"m_Impulse", "m_RelativeVelocity", "m_Rigidbody",
                                                                "m_Collider", "m_Contacts"};

int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

} // namespace

TarnicObject* CollisionReportToScripting(const CollisionReport& report)
{
    static ManagedFieldOffsets<kCollisionFieldCount> fields;
    const PhysicsScriptingClasses& classes = GetPhysicsModuleScriptingClasses();
    if (!fields.Resolve(classes.collision, kCollisionFieldNames))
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

    StoreManagedField(collision, fields.offsets[kImpulse], report.impulse);
    StoreManagedField(collision, fields.offsets[kRelativeVelocity], relativeVelocity);
    StoreManagedField(collision, fields.offsets[kRigidbody], GetManagedWrapper(otherBody));
    StoreManagedField(collision, fields.offsets[kCollider], GetManagedWrapper(otherCollider));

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
    StoreManagedField(collision, fields.offsets[kContacts], contacts);
    return collision;
}

TarnicObject* PhysicsModule::CreateScriptingCollision(void* contactReport)
{
    return contactReport != nullptr ? CollisionReportToScripting(*static_cast<const CollisionReport*>(contactReport))
                                    : nullptr;
}
