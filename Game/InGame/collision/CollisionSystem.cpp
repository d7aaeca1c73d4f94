#include "Game/InGame/collision/CollisionSystem.h"

#include <algorithm>
#include <cmath>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kMinStep = 0.00001f;

bool OwnerLeftOut(Collider* c)
{
    return c->m_Owner && c->m_Owner->HasFlag(ICollisionOwner::kNoCollision);
}

float Distance3(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The box's corners in corner order, turned by minus its angle (unturned at angle 0),
// relative to its centre.
void BoxCorners(Collider* box, Vector2* corners)
{
    const float hw = box->m_Size.x * 0.5f, hh = box->m_Size.y * 0.5f;
    corners[0] = Vector2(-hw, hh);
    corners[1] = Vector2(hw, hh);
    corners[2] = Vector2(hw, -hh);
    corners[3] = Vector2(-hw, -hh);
    if (box->m_Angle == 0)
        return;
    const float a = -box->m_Angle * kDegreesToRadians;
    const float c = std::cos(a), s = std::sin(a);
    for (int32_t i = 0; i < 4; ++i) {
        const Vector2 p = corners[i];
        corners[i] = Vector2(p.x * c - p.y * s, p.x * s + p.y * c);
    }
}

// v turned into the box's frame (by plus its angle).
Vector2 IntoBoxFrame(Collider* box, float x, float y)
{
    const float a = box->m_Angle * kDegreesToRadians;
    const float c = std::cos(a), s = std::sin(a);
    return Vector2(x * c - y * s, x * s + y * c);
}

bool Contains(Collider* box, Collider* other)
{
    Vector2 corners[4];
    const float hw = box->m_Size.x * 0.5f, hh = box->m_Size.y * 0.5f;
    corners[0] = Vector2(-hw, hh);
    corners[1] = Vector2(hw, hh);
    corners[2] = Vector2(hw, -hh);
    corners[3] = Vector2(-hw, -hh);
    const Vector2 v = IntoBoxFrame(box, other->m_Centre.x - box->m_Centre.x, other->m_Centre.y - box->m_Centre.y);
    return CollisionSystem::PointInCorners(corners, v.x, v.y);
}

bool CircleTouchesBox(Collider* circle, Collider* box)
{
    const float r = circle->m_BoundingRadius;
    if (Distance3(circle->m_Centre, box->m_Centre) > r + box->m_BoundingRadius)
        return false;
    const Vector2 v = IntoBoxFrame(box, circle->m_Centre.x - box->m_Centre.x, circle->m_Centre.y - box->m_Centre.y);
    const float hw = box->m_Size.x * 0.5f, hh = box->m_Size.y * 0.5f;
    const float cx = std::clamp(v.x, -hw, hw), cy = std::clamp(v.y, -hh, hh);
    const float dx = v.x - cx, dy = v.y - cy;
    return std::sqrt(dx * dx + dy * dy) <= r;
}

bool BoxTouchesBox(Collider* a, Collider* b)
{
    const float cx = a->m_Centre.x - b->m_Centre.x, cy = a->m_Centre.y - b->m_Centre.y;
    if (std::sqrt(cx * cx + cy * cy) > a->m_BoundingRadius + b->m_BoundingRadius)
        return false;
    // Local scratch corners (the pass may be entered again from a hit handler).
    Vector2 ca[4], cb[4];
    BoxCorners(a, ca);
    BoxCorners(b, cb);
    for (int32_t i = 0; i < 4; ++i) {
        ca[i] = Vector2(ca[i].x + a->m_Centre.x, ca[i].y + a->m_Centre.y);
        cb[i] = Vector2(cb[i].x + b->m_Centre.x, cb[i].y + b->m_Centre.y);
    }
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            if (CollisionSystem::SegmentsIntersect(ca[i], ca[(i + 1) % 4], cb[j], cb[(j + 1) % 4]))
                return true;
        }
    }
    return Contains(a, b) || Contains(b, a);
}

} // namespace

CollisionSystem::CollisionSystem()
{
    m_Colliders = Array<Ref<Collider>>::New(kCapacity);
    m_FreeList = TarnicNew<ColliderList>(kCapacity);
    m_Group4 = TarnicNew<ColliderList>(kGroup4Capacity);
    m_Groups0To3 = TarnicNew<ColliderList>(kGroups0To3Capacity);
    m_Group5 = TarnicNew<ColliderList>(kGroup5Capacity);
}

void CollisionSystem::Setup()
{
    m_Group6 = Array<Ref<ColliderList>>::New(2);
    m_Group7 = Array<Ref<ColliderList>>::New(2);
    for (int32_t half = 0; half < 2; ++half) {
        m_Group6[half] = TarnicNew<ColliderList>(kGroup6HalfCapacity);
        m_Group7[half] = TarnicNew<ColliderList>(kGroup7HalfCapacity);
    }
    m_Group4Sweep = TarnicNewDelegate<Visitor, &CollisionSystem::SweepGroup4>(this);
    m_PlayerSweep = TarnicNewDelegate<Visitor, &CollisionSystem::SweepPlayer>(this);
    m_EnemySweep = TarnicNewDelegate<Visitor, &CollisionSystem::SweepEnemy>(this);
    m_Recycler = TarnicNewDelegate<Visitor, &CollisionSystem::Recycle>(this);
    for (int32_t i = 0; i < kCapacity; ++i) {
        Ref<Collider> collider = TarnicNew<Collider>();
        collider->m_Id = ObjectId::FromRaw(ObjectId::MakeKind(Collider::kKind) | ObjectId::MakeIndex(i));
        m_Colliders[i] = collider;
        m_FreeList->Add(collider);
    }
}

Ref<Collider> CollisionSystem::Register(int32_t group, Ref<ICollisionOwner> owner, Ref<Collider::HitHandler> handler,
                                        int32_t half)
{
    if (m_FreeList->get_Count() == 0)
        return nullptr;
    if (half < 0) {
        half = m_RegisterHalf;
        m_RegisterHalf = (m_RegisterHalf + 1) % 2;
    }
    half = half > 0 ? 1 : 0;
    ColliderList* list = nullptr;
    if (group >= 0 && group <= 3)
        list = m_Groups0To3.Get();
    else if (group == 4)
        list = m_Group4.Get();
    else if (group == 5)
        list = m_Group5.Get();
    else if (group == 6)
        list = m_Group6[half].Get();
    else if (group == 7)
        list = m_Group7[half].Get();
    // A full list refuses before the collider leaves the free list.
    if (list != nullptr && list->m_FreeCount == 0)
        return nullptr;
    Ref<Collider> collider = m_FreeList->PopFirst();
    collider->Reset(owner, group, handler);
    if (list != nullptr)
        list->Add(collider);
    return collider;
}

void CollisionSystem::Update(float dt)
{
    if (dt < kMinStep)
        return;
    // The same walks as the prebound sweeps, calling the steps directly (no delegate per
    // collider).
    m_Group4->RemoveUnlessWith([this](const Ref<Collider>& c, int32_t i) { return SweepGroup4(c, i); });
    m_Groups0To3->RemoveUnlessWith([this](const Ref<Collider>& c, int32_t i) { return SweepPlayer(c, i); });
    m_Group5->RemoveUnlessWith([this](const Ref<Collider>& c, int32_t i) { return SweepEnemy(c, i); });
    m_Group7[m_SweepHalf]->RemoveUnlessWith([this](const Ref<Collider>& c, int32_t) { return EndStep(c.Get()); });
    m_Group6[m_SweepHalf]->RemoveUnlessWith([this](const Ref<Collider>& c, int32_t) { return EndStep(c.Get()); });
    m_Current = nullptr;
    m_SweepHalf = (m_SweepHalf + 1) % 2;
}

void CollisionSystem::ResetAll()
{
    m_Group4->Clear();
    m_Groups0To3->Clear();
    m_Group5->Clear();
    for (int32_t half = 0; half < 2; ++half) {
        m_Group6[half]->Clear();
        m_Group7[half]->Clear();
    }
    m_FreeList->Clear();
    for (int32_t i = 0; i < kCapacity; ++i)
        m_FreeList->Add(m_Colliders[i]);
}

int32_t CollisionSystem::GetGroup7Count()
{
    return m_Group7[0]->get_Count() + m_Group7[1]->get_Count();
}

int32_t CollisionSystem::GetFreeCount()
{
    return m_FreeList->get_Count();
}

int32_t CollisionSystem::GetGroupCount(int32_t group)
{
    if (group >= 0 && group <= 3)
        return m_Groups0To3->get_Count();
    if (group == 4)
        return m_Group4->get_Count();
    if (group == 5)
        return m_Group5->get_Count();
    if (group == 6)
        return m_Group6[0]->get_Count() + m_Group6[1]->get_Count();
    if (group == 7)
        return GetGroup7Count();
    return 0;
}

bool CollisionSystem::EndStep(Collider* c)
{
    if (c->m_Enabled)
        return true;
    m_FreeList->Add(c);
    return false;
}

bool CollisionSystem::SweepGroup4(Ref<Collider> c, int32_t)
{
    m_Current = c;
    if (!c->m_Passive)
        TestAgainst(m_Group5.Get());
    return EndStep(c.Get());
}

bool CollisionSystem::SweepPlayer(Ref<Collider> c, int32_t)
{
    if (!OwnerLeftOut(c.Get())) {
        m_Current = c;
        if (!c->m_Passive) {
            TestAgainst(m_Group7[m_SweepHalf].Get());
            TestAgainst(m_Group5.Get());
        }
    }
    return EndStep(c.Get());
}

bool CollisionSystem::SweepEnemy(Ref<Collider> c, int32_t)
{
    if (!OwnerLeftOut(c.Get())) {
        m_Current = c;
        if (!c->m_Passive)
            TestAgainst(m_Group6[m_SweepHalf].Get());
    }
    return EndStep(c.Get());
}

bool CollisionSystem::Recycle(Ref<Collider> c, int32_t)
{
    return EndStep(c.Get());
}

void CollisionSystem::TestAgainst(ColliderList* targets)
{
    for (ColliderList::Node* node = targets->m_Head.Get(); node != nullptr; node = node->m_Next.Get()) {
        const int32_t result = PairTest(node->m_Value.Get());
        if (result < 0)
            return;
        if (result > 0)
            NotifyHit(node->m_Value.Get());
    }
}

int32_t CollisionSystem::PairTest(Collider* t)
{
    Collider* current = m_Current.Get();
    if (!t->m_Enabled)
        return 0;
    if (!current->m_Enabled)
        return -1;
    // The shapes first: the owner's flag is a call into an object apart from the collider,
    // and only a touching pair needs it (the flag read changes nothing).
    bool touches = false;
    if (current->m_Shape == Collider::kBox) {
        if (t->m_Shape != Collider::kCircle)
            touches = BoxTouchesBox(current, t);
        else
            touches = CircleTouchesBox(t, current);
    } else if (current->m_Shape == Collider::kCircle) {
        if (t->m_Shape == Collider::kBox)
            touches = CircleTouchesBox(current, t);
        else if (t->m_Shape == Collider::kCircle)
            touches = Distance3(current->m_Centre, t->m_Centre) <= current->m_BoundingRadius + t->m_BoundingRadius;
    }
    return touches && !OwnerLeftOut(t) ? 1 : 0;
}

void CollisionSystem::NotifyHit(Collider* target)
{
    // Held across the handlers: one may register or disable colliders.
    Ref<Collider> current = m_Current;
    Ref<Collider> other(target);
    if (Ref<Collider::HitHandler> handler = current->m_Handler)
        handler->Invoke(current, other);
    if (Ref<Collider::HitHandler> handler = other->m_Handler)
        handler->Invoke(other, current);
}

bool CollisionSystem::CircleVsBox(Ref<Collider> circle, Ref<Collider> box)
{
    return CircleTouchesBox(circle.Get(), box.Get());
}

bool CollisionSystem::BoxVsBox(Ref<Collider> a, Ref<Collider> b)
{
    return BoxTouchesBox(a.Get(), b.Get());
}

bool CollisionSystem::SegmentsIntersect(Vector2 p1, Vector2 p2, Vector2 q1, Vector2 q2)
{
    const float maxPx = std::max(p1.x, p2.x), minPx = std::min(p1.x, p2.x);
    if ((q1.x > maxPx && q2.x > maxPx) || (q1.x < minPx && q2.x < minPx))
        return false;
    const float maxPy = std::max(p1.y, p2.y), minPy = std::min(p1.y, p2.y);
    if ((q1.y > maxPy && q2.y > maxPy) || (q1.y < minPy && q2.y < minPy))
        return false;
    const float d1 = (p1.x - p2.x) * (q1.y - p1.y) + (p1.y - p2.y) * (p1.x - q1.x);
    const float d2 = (p1.x - p2.x) * (q2.y - p1.y) + (p1.y - p2.y) * (p1.x - q2.x);
    if (d1 * d2 > 0)
        return false;
    const float e1 = (q1.x - p1.x) * (q1.y - q2.y) + (p1.y - q1.y) * (q1.x - q2.x);
    const float e2 = (q1.x - p2.x) * (q1.y - q2.y) + (p2.y - q1.y) * (q1.x - q2.x);
    return e1 * e2 <= 0;
}

bool CollisionSystem::PointInCorners(const Vector2* corners, float x, float y)
{
    return x >= corners[0].x && x <= corners[1].x && y >= corners[3].y && y <= corners[0].y;
}

} // namespace Game::InGame

using Game::InGame::CollisionSystem;

TARNIC_DEFINE_CLASS(Game::InGame::CollisionSystem, "Game.InGame", "CollisionSystem", [](TarnicClassBuilder& b) {
    b.Field("colliders", &CollisionSystem::m_Colliders);
    b.Field("freeList", &CollisionSystem::m_FreeList);
    b.Field("group4", &CollisionSystem::m_Group4);
    b.Field("groups0to3", &CollisionSystem::m_Groups0To3);
    b.Field("group5", &CollisionSystem::m_Group5);
    b.Field("group6", &CollisionSystem::m_Group6);
    b.Field("group7", &CollisionSystem::m_Group7);
    b.Field("group4Sweep", &CollisionSystem::m_Group4Sweep);
    b.Field("playerSweep", &CollisionSystem::m_PlayerSweep);
    b.Field("enemySweep", &CollisionSystem::m_EnemySweep);
    b.Field("recycler", &CollisionSystem::m_Recycler);
    b.Field("current", &CollisionSystem::m_Current);
    b.Field("sweepHalf", &CollisionSystem::m_SweepHalf);
    b.Field("registerHalf", &CollisionSystem::m_RegisterHalf);
    TarnicAddConstructor<CollisionSystem>(b);
    TARNIC_METHOD(b, CollisionSystem, Setup);
    TARNIC_METHOD(b, CollisionSystem, Register);
    TARNIC_METHOD(b, CollisionSystem, Update);
    TARNIC_METHOD(b, CollisionSystem, ResetAll);
    TARNIC_METHOD(b, CollisionSystem, GetGroup7Count);
    TARNIC_METHOD(b, CollisionSystem, GetSweepHalf);
    TARNIC_METHOD(b, CollisionSystem, GetFreeCount);
    TARNIC_METHOD(b, CollisionSystem, GetGroupCount);
    TARNIC_METHOD(b, CollisionSystem, CircleVsBox);
    TARNIC_METHOD(b, CollisionSystem, BoxVsBox);
    b.Method<&CollisionSystem::SweepGroup4>("SweepGroup4");
    b.Method<&CollisionSystem::SweepPlayer>("SweepPlayer");
    b.Method<&CollisionSystem::SweepEnemy>("SweepEnemy");
    b.Method<&CollisionSystem::Recycle>("Recycle");
})
