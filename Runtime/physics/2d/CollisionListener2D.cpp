#include "Runtime/physics/2d/CollisionListener2D.h"

#include <cstring>

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <sparsehash/dense_hash_map>

#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/physics/2d/Box2DAdapter.h"
#include "Runtime/physics/2d/Collider2D.h"
#include "Runtime/physics/2d/ContactReceiver2D.h"
#include "Runtime/physics/2d/Physics2DManager.h"
#include "Runtime/physics/2d/Physics2DSettings.h"
#include "Runtime/physics/2d/Physics2DWorld.h"
#include "Runtime/physics/2d/Rigidbody2D.h"

namespace {

// The ordered pair of instance ids (lower first). No live object has id 0, so (0, 0) and
// (0, -1) are free for the map's empty and deleted keys.
struct PairKey
{
    int32_t first;
    int32_t second;
    bool operator==(const PairKey& other) const { return first == other.first && second == other.second; }
};

struct PairKeyHash
{
    size_t operator()(const PairKey& key) const { return HashColliderPair(key.first, key.second); }
};

PairKey MakeKey(const Collider2D* a, const Collider2D* b)
{
    const int32_t ia = a->GetInstanceID();
    const int32_t ib = b->GetInstanceID();
    return ia <= ib ? PairKey{ia, ib} : PairKey{ib, ia};
}

ContactEntry2D MakeEntry(b2Contact* contact, bool selfIsA)
{
    b2Fixture* self = selfIsA ? contact->GetFixtureA() : contact->GetFixtureB();
    b2Fixture* other = selfIsA ? contact->GetFixtureB() : contact->GetFixtureA();
    ContactEntry2D entry;
    entry.selfBody = self->GetBody();
    entry.selfCollider = Box2DAdapter::GetCollider(self);
    entry.selfFixture = self;
    entry.selfChildIndex = selfIsA ? contact->GetChildIndexA() : contact->GetChildIndexB();
    entry.otherBody = other->GetBody();
    entry.otherCollider = Box2DAdapter::GetCollider(other);
    entry.otherFixture = other;
    entry.otherChildIndex = selfIsA ? contact->GetChildIndexB() : contact->GetChildIndexA();
    entry.contact = contact;
    entry.selfIsFixtureA = selfIsA ? 1 : 0;
    return entry;
}

// The receiver that takes the collider's contacts, null when it has none.
ContactReceiver2D* ReceiverOf(const Collider2D* collider)
{
    return collider != nullptr && collider->IsUsedByReceiver() ? collider->GetReceiver() : nullptr;
}

// A body's velocity at a world point (the ground body's without a rigid body).
b2Vec2 VelocityAt(const Rigidbody2D* rigidbody, const b2Vec2& point)
{
    const b2Body* body =
        rigidbody != nullptr && rigidbody->GetBody() != nullptr ? rigidbody->GetBody() : GetGroundBody();
    if (body == nullptr)
        return b2Vec2(0.0f, 0.0f);
    const b2Vec2 r = point - body->GetWorldCenter();
    return body->GetLinearVelocity() + b2Cross(body->GetAngularVelocity(), r);
}

bool IsAwake(const Rigidbody2D* body)
{
    return body != nullptr && (body->GetBody() == nullptr || body->GetBody()->IsAwake());
}

template <class T> T* Resolve(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<T*>(Object::IDToPointer(instanceID)) : nullptr;
}

} // namespace

uint32_t HashColliderPair(int32_t first, int32_t second)
{
    const uint32_t a = static_cast<uint32_t>(first);
    const uint32_t b = static_cast<uint32_t>(second);
    const uint32_t h1 = a * 4097u + 0x7ED55D16u;
    const uint32_t h2 = b ^ h1 ^ (h1 >> 19) ^ 0xC761C23Cu;
    return (h2 * 33u + 0xE9F8CC1Du) ^ (h2 * 0x4200u + 0xACCF6200u);
}

struct CollisionListener2D::Map
{
    typedef google::dense_hash_map<PairKey, ContactRecord2D, PairKeyHash, std::equal_to<PairKey>,
                                   LabelledStlAllocator<std::pair<const PairKey, ContactRecord2D>, kMemLabelSTL>>
        Records;
    Map()
    {
        records.set_empty_key(PairKey{0, 0});
        records.set_deleted_key(PairKey{0, -1});
    }
    Records records;
};

CollisionListener2D::CollisionListener2D()
    : m_Map(VorlaNew<Map>(kMemLabelSTL)), m_Queue(kMemLabelPhysics2D), m_Dispatching(false)
{
}

CollisionListener2D::~CollisionListener2D()
{
    VorlaDelete(m_Map, kMemLabelSTL);
}

const ContactRecord2D* CollisionListener2D::FindRecord(const Collider2D* a, const Collider2D* b) const
{
    auto it = m_Map->records.find(MakeKey(a, b));
    return it != m_Map->records.end() ? &it->second : nullptr;
}

size_t CollisionListener2D::GetRecordCount() const
{
    return m_Map->records.size();
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    Collider2D* colliderA = Box2DAdapter::GetCollider(fixtureA);
    Collider2D* colliderB = Box2DAdapter::GetCollider(fixtureB);
    if (colliderA == nullptr || colliderB == nullptr)
        return;
    for (int side = 0; side < 2; ++side) {
        ContactReceiver2D* receiver = ReceiverOf(side == 0 ? colliderA : colliderB);
        if (receiver == nullptr)
            continue;
        const ContactEntry2D entry = MakeEntry(contact, side == 0);
        if (receiver->StoresContacts())
            receiver->m_Contacts.push_back(entry);
        if (receiver->IsReceiverEnabled())
            receiver->OnContactBegin(entry);
    }

    const PairKey key = MakeKey(colliderA, colliderB);
    auto it = m_Map->records.find(key);
    bool reentered = false;
    if (it != m_Map->records.end()) {
        ContactRecord2D& record = it->second;
        record.enabled = contact->IsEnabled() ? 1 : 0;
        if (record.state == ContactRecord2D::kEnter || record.state == ContactRecord2D::kStay) {
            ++record.fixtureContacts;
            return;
        }
        reentered = record.state == ContactRecord2D::kColliderChanged;
    } else {
        ContactRecord2D empty;
        std::memset(&empty, 0, sizeof(empty));
        it = m_Map->records.insert(std::make_pair(key, empty)).first;
    }
    ContactRecord2D& record = it->second;
    record.bodyA = colliderA->GetAttachedRigidbody(false);
    record.bodyB = colliderB->GetAttachedRigidbody(false);
    record.colliderA = colliderA;
    record.colliderB = colliderB;
    record.bodyAID = record.bodyA != nullptr ? record.bodyA->GetInstanceID() : 0;
    record.bodyBID = record.bodyB != nullptr ? record.bodyB->GetInstanceID() : 0;
    record.colliderAID = colliderA->GetInstanceID();
    record.colliderBID = colliderB->GetInstanceID();
    if (!reentered)
        record.reported = 0;
    record.enabled = contact->IsEnabled() ? 1 : 0;
    record.fixtureContacts = 1;
    record.swapped = 0;
    record.state = reentered ? ContactRecord2D::kStay : ContactRecord2D::kEnter;
    record.trigger = fixtureA->IsSensor() || fixtureB->IsSensor() ? 1 : 0;
    record.pointCount = 0;
    record.relativeVelocity[0] = record.relativeVelocity[1] = 0.0f;
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    Collider2D* colliderA = Box2DAdapter::GetCollider(contact->GetFixtureA());
    Collider2D* colliderB = Box2DAdapter::GetCollider(contact->GetFixtureB());
    for (Collider2D* collider : {colliderA, colliderB}) {
        ContactReceiver2D* receiver = ReceiverOf(collider);
        if (receiver == nullptr)
            continue;
        dynamic_array<ContactEntry2D>& entries = receiver->m_Contacts;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].contact == contact) {
                entries[i] = entries.back();
                entries.pop_back();
                break;
            }
        }
    }
    // The engine never marks contacts disabled for good; a contact that ends is enabled
    // again for when it restarts.
    contact->SetEnabled(true);
    if (colliderA == nullptr || colliderB == nullptr)
        return;
    auto it = m_Map->records.find(MakeKey(colliderA, colliderB));
    if (it == m_Map->records.end())
        return;
    ContactRecord2D& record = it->second;
    if (--record.fixtureContacts > 0)
        return;
    record.fixtureContacts = 0;
    const bool live = colliderA->IsAddedToManager() && colliderB->IsAddedToManager();
    if (!live) {
        record.state = ContactRecord2D::kRemoveSilently;
    } else if (record.state >= ContactRecord2D::kEnter && record.state <= ContactRecord2D::kStay) {
        record.state = record.reported ? ContactRecord2D::kExit : ContactRecord2D::kEnteredAndExited;
    }
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold* oldManifold)
{
    (void)oldManifold;
    Collider2D* colliderA = Box2DAdapter::GetCollider(contact->GetFixtureA());
    Collider2D* colliderB = Box2DAdapter::GetCollider(contact->GetFixtureB());
    for (int side = 0; side < 2; ++side) {
        ContactReceiver2D* receiver = ReceiverOf(side == 0 ? colliderA : colliderB);
        if (receiver != nullptr && receiver->IsReceiverEnabled())
            receiver->OnContactPreSolve(MakeEntry(contact, side == 0));
    }
    if (colliderA == nullptr || colliderB == nullptr)
        return;
    auto it = m_Map->records.find(MakeKey(colliderA, colliderB));
    if (it == m_Map->records.end())
        return;
    ContactRecord2D& record = it->second;
    record.enabled = contact->IsEnabled() ? 1 : 0;
    if (record.state != ContactRecord2D::kEnter && record.state != ContactRecord2D::kStay &&
        record.state != ContactRecord2D::kColliderChanged)
        return;
    record.pointCount = contact->GetManifold()->pointCount;
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    // The record reads from its collider A; a contact of the pair may hold them the other
    // way round.
    const float sign = record.colliderA == colliderA ? 1.0f : -1.0f;
    record.normal[0] = sign * world.normal.x;
    record.normal[1] = sign * world.normal.y;
    for (int i = 0; i < 2; ++i) {
        record.points[i][0] = world.points[i].x;
        record.points[i][1] = world.points[i].y;
        record.separations[i] = world.separations[i];
    }
    if (record.pointCount > 0) {
        const b2Vec2 relative = VelocityAt(record.bodyB, world.points[0]) - VelocityAt(record.bodyA, world.points[0]);
        record.relativeVelocity[0] = relative.x;
        record.relativeVelocity[1] = relative.y;
    }
}

void CollisionListener2D::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse)
{
    (void)contact;
    (void)impulse;
}

void CollisionListener2D::InvalidateCollider(const Collider2D* collider, int state)
{
    const int32_t id = collider->GetInstanceID();
    for (auto& entry : m_Map->records) {
        if (entry.second.state != ContactRecord2D::kRemoveSilently &&
            (entry.first.first == id || entry.first.second == id))
            entry.second.state = state;
    }
    for (ContactRecord2D& queued : m_Queue)
        if (queued.colliderAID == id || queued.colliderBID == id)
            queued.state = ContactRecord2D::kRemoveSilently;
}

void CollisionListener2D::ProcessCallbacks()
{
    if (m_Dispatching)
        return;
    m_Dispatching = true;
    Map::Records& records = m_Map->records;
    for (auto it = records.begin(); it != records.end(); ++it) {
        ContactRecord2D& record = it->second;
        switch (record.state) {
        case ContactRecord2D::kEnteredAndExited: {
            ContactRecord2D enter = record;
            enter.state = ContactRecord2D::kEnter;
            m_Queue.push_back(enter);
            record.state = ContactRecord2D::kExit;
            m_Queue.push_back(record);
            records.erase(it);
            break;
        }
        case ContactRecord2D::kColliderChanged:
        case ContactRecord2D::kExit:
            record.state = ContactRecord2D::kExit;
            m_Queue.push_back(record);
            records.erase(it);
            break;
        case ContactRecord2D::kEnter:
        case ContactRecord2D::kStay:
            record.reported = 1;
            if (record.state == ContactRecord2D::kEnter || IsAwake(record.bodyA) || IsAwake(record.bodyB))
                m_Queue.push_back(record);
            record.state = ContactRecord2D::kStay;
            break;
        default:
            records.erase(it);
            break;
        }
    }

    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const bool changeStops = settings != nullptr && settings->m_ChangeStopsCallbacks;
    // By index: a handler may invalidate queued records (never add any).
    for (size_t i = 0; i < m_Queue.size(); ++i) {
        if (m_Queue[i].state == ContactRecord2D::kRemoveSilently)
            continue;
        const bool trigger = m_Queue[i].trigger != 0;
        const int32_t state = m_Queue[i].state;
        const EngineMessage& message = trigger ? (state == ContactRecord2D::kEnter  ? kOnTriggerEnter2D
                                                  : state == ContactRecord2D::kExit ? kOnTriggerExit2D
                                                                                    : kOnTriggerStay2D)
                                               : (state == ContactRecord2D::kEnter  ? kOnCollisionEnter2D
                                                  : state == ContactRecord2D::kExit ? kOnCollisionExit2D
                                                                                    : kOnCollisionStay2D);
        for (int send = 0; send < 4; ++send) {
            ContactRecord2D& record = m_Queue[i];
            if (send > 0 && changeStops &&
                (record.state == ContactRecord2D::kRemoveSilently || record.state == ContactRecord2D::kColliderChanged))
                break;
            record.bodyA = Resolve<Rigidbody2D>(record.bodyAID);
            record.bodyB = Resolve<Rigidbody2D>(record.bodyBID);
            record.colliderA = Resolve<Collider2D>(record.colliderAID);
            record.colliderB = Resolve<Collider2D>(record.colliderBID);
            const bool sideA = send < 2;
            Rigidbody2D* body = sideA ? record.bodyA : record.bodyB;
            Collider2D* collider = sideA ? record.colliderA : record.colliderB;
            Component* target = nullptr;
            if (send % 2 == 0) {
                target = body;
            } else {
                const bool bodyThere = (sideA ? record.bodyAID : record.bodyBID) != 0;
                // The body's GameObject got the message already when the collider shares it.
                if (!(bodyThere && body != nullptr && collider != nullptr &&
                      body->GetGameObjectPtr() == collider->GetGameObjectPtr()))
                    target = collider;
            }
            if (target == nullptr || target->GetGameObjectPtr() == nullptr)
                continue;
            MessagePayload payload;
            if (trigger) {
                payload.type = Collider2D::kClassID;
                payload.pointerValue = sideA ? record.colliderB : record.colliderA;
            } else {
                record.swapped = sideA ? 1 : 0;
                payload.type = kMessageParameterCollision2D;
                payload.pointerValue = &record;
            }
            target->SendMessage(message, &payload);
        }
    }
    dynamic_array<ContactRecord2D>(kMemLabelPhysics2D).swap(m_Queue);
    m_Dispatching = false;
}

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const b2Body* bodyA = fixtureA->GetBody();
    const b2Body* bodyB = fixtureB->GetBody();
    if (bodyA->GetType() != b2_dynamicBody && bodyB->GetType() != b2_dynamicBody && !fixtureA->IsSensor() &&
        !fixtureB->IsSensor())
        return false;
    Collider2D* colliderA = Box2DAdapter::GetCollider(fixtureA);
    Collider2D* colliderB = Box2DAdapter::GetCollider(fixtureB);
    if (colliderA == nullptr || colliderB == nullptr)
        return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
    if (!colliderA->GetEnabled() || !colliderB->GetEnabled())
        return false;
    const uint32_t layerA = colliderA->GetGameObjectPtr() != nullptr ? colliderA->GetGameObject().GetLayer() : 0;
    const uint32_t layerB = colliderB->GetGameObjectPtr() != nullptr ? colliderB->GetGameObject().GetLayer() : 0;
    const ContactReceiver2D* receiverA = ReceiverOf(colliderA);
    const ContactReceiver2D* receiverB = ReceiverOf(colliderB);
    const bool maskA = receiverA != nullptr && receiverA->m_UseColliderMask;
    const bool maskB = receiverB != nullptr && receiverB->m_UseColliderMask;
    bool passes;
    if (!maskA && !maskB) {
        const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        passes = settings == nullptr ||
                 !settings->GetIgnoreLayerCollision(static_cast<int>(layerA), static_cast<int>(layerB));
    } else {
        // A collider used by a receiver passes only when its receiver accepts the other.
        auto accepts = [](const Collider2D* self, const Collider2D* other, uint32_t otherLayer) {
            if (!self->IsUsedByReceiver())
                return true;
            ContactReceiver2D* receiver = self->GetReceiver();
            if (receiver == nullptr || receiver->RejectsAllCollisions())
                return false;
            if ((receiver->m_ColliderMask & (1u << (otherLayer & 31u))) == 0)
                return false;
            const b2Body* otherBody = other->GetFirstBody();
            return otherBody != nullptr && otherBody->GetType() == b2_dynamicBody;
        };
        passes = accepts(colliderA, colliderB, layerB) && accepts(colliderB, colliderA, layerA);
    }
    if (!passes)
        return false;
    Physics2DManager* manager = GetCurrentPhysics2DManager();
    return manager == nullptr || !manager->IsIgnoredPair(colliderA, colliderB);
}
