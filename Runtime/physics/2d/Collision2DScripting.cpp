// Physics2DManager::CreateCollision2D: the managed Collision2D of a 2D collision message. The
// record's objects are looked up by their instance ids, so that one destroyed since the
// step gives a null reference, never a dangling wrapper.
#include <cstring>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/physics/2d/CollisionListener2D.h"
#include "Runtime/physics/2d/Physics2DManager.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/PhysicsScriptingClasses.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

// One element of the managed contacts array (VorlaEngine.ContactPoint2D).
struct ScriptingContactPoint2D
{
    float point[2];
    float normal[2];
    ScriptingObjectPtr collider;
    ScriptingObjectPtr otherCollider;
};
static_assert(sizeof(ScriptingContactPoint2D) == 32, "the managed ContactPoint2D layout");

enum Collision2DField
{
    kRigidbody,
    kCollider,
    kContacts,
    kRelativeVelocity,
    kEnabled,
    kCollision2DFieldCount
};
const char* const kCollision2DFieldNames[kCollision2DFieldCount] = {"m_Rigidbody", "m_Collider", "m_Contacts",
                                                                    "m_RelativeVelocity", "m_Enabled"};

ScriptingObjectPtr WrapperOf(int32_t instanceID)
{
    return instanceID != 0 ? GetManagedWrapper(Object::IDToPointer(instanceID)) : nullptr;
}

} // namespace

void* Physics2DManager::CreateCollision2D(const void* contactRecord)
{
    static ManagedFieldOffsets<kCollision2DFieldCount> fields;
    if (contactRecord == nullptr)
        return nullptr;
    const ContactRecord2D& record = *static_cast<const ContactRecord2D*>(contactRecord);
    const Physics2DScriptingClasses& classes = GetPhysics2DModuleScriptingClasses();
    if (!fields.Resolve(classes.collision2D, kCollision2DFieldNames))
        return nullptr;
    ScriptingObjectPtr collision = ManagedObjectNew(classes.collision2D);
    if (collision == nullptr)
        return nullptr;

    // Swapped: the message goes to side A, which sees B; otherwise to side B, which sees A.
    const bool seenFromA = record.swapped != 0;
    const float sign = seenFromA ? -1.0f : 1.0f;
    ScriptingObjectPtr colliderA = WrapperOf(record.colliderAID);
    ScriptingObjectPtr colliderB = WrapperOf(record.colliderBID);
    StoreManagedField(collision, fields.offsets[kRigidbody], WrapperOf(seenFromA ? record.bodyBID : record.bodyAID));
    StoreManagedField(collision, fields.offsets[kCollider], seenFromA ? colliderB : colliderA);
    const float relativeVelocity[2] = {sign * record.relativeVelocity[0], sign * record.relativeVelocity[1]};
    StoreManagedField(collision, fields.offsets[kRelativeVelocity], relativeVelocity);
    StoreManagedField(collision, fields.offsets[kEnabled], static_cast<uint8_t>(record.enabled != 0 ? 1 : 0));

    const int32_t count = record.pointCount < 0 ? 0 : (record.pointCount > 2 ? 2 : record.pointCount);
    ScriptingArrayPtr contacts = ManagedArrayNew(classes.contactPoint2D, count);
    for (int32_t i = 0; contacts != nullptr && i < count; ++i) {
        ScriptingContactPoint2D contact;
        contact.point[0] = record.points[i][0];
        contact.point[1] = record.points[i][1];
        contact.normal[0] = sign * record.normal[0];
        contact.normal[1] = sign * record.normal[1];
        contact.collider = seenFromA ? colliderB : colliderA;
        contact.otherCollider = seenFromA ? colliderA : colliderB;
        std::memcpy(ManagedArrayElementAddress(contacts, i, sizeof(contact)), &contact, sizeof(contact));
    }
    StoreManagedField(collision, fields.offsets[kContacts], contacts);
    return collision;
}
