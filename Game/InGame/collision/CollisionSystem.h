// Game.InGame.CollisionSystem: the one collision pass of play. A fixed pool of 2036
// colliders is handed out by group (0-3 the craft's boxes and effects, 4 stage hazards, 5
// enemy parts, 6 the player's shots, 7 enemy bullets); once per frame, after the actors have
// moved, groups 0-3 are swept against group 7 and group 5, group 4 against group 5 and group
// 5 against group 6, and both handlers of each overlapping pair are called. Groups 6 and 7
// are split into two halves tested on alternate frames. Disabled colliders go back to the
// pool at the next sweep of their list.
//
// Allocation: the pool, the lists' nodes and the sweep visitors are made by the constructor and
// Setup; registering, updating and recycling allocate nothing. Main thread only.
#pragma once

#include <cstdint>

#include "Game/InGame/collision/Collider.h"
#include "Game/framework/actors/FixedList.h"
#include "Platform/tarnic/TarnicArray.h"

namespace Game::InGame {

class CollisionSystem final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(CollisionSystem, System::Object)

    typedef FixedList<Ref<Collider>> ColliderList;
    typedef IndexedPredicate<Ref<Collider>> Visitor;

    static constexpr int32_t kCapacity = 2036;
    static constexpr int32_t kGroup4Capacity = 10;
    static constexpr int32_t kGroups0To3Capacity = 50;
    static constexpr int32_t kGroup5Capacity = 300;
    static constexpr int32_t kGroup6HalfCapacity = 128;
    static constexpr int32_t kGroup7HalfCapacity = 1280;

    CollisionSystem();

    // The halves of groups 6 and 7, the visitors and the colliders; once, after the constructor.
    void Setup();
    // A free collider made a circle of radius 10 and added to its group's list (a group
    // above 7 gets one that is in no list and never tested), or null when none is free or
    // the group's list is full. A negative half alternates the halves of groups 6 and 7.
    Ref<Collider> Register(int32_t group, Ref<ICollisionOwner> owner, Ref<Collider::HitHandler> handler, int32_t half);
    // The per-frame pass (nothing for dt below 0.00001).
    void Update(float dt);
    // Every list emptied, every collider free again (their owners are not told).
    void ResetAll();
    int32_t GetGroup7Count();
    int32_t GetSweepHalf() const { return m_SweepHalf; }
    int32_t GetFreeCount();
    // Colliders in a group's list (both halves for groups 6 and 7; 0 for other numbers).
    int32_t GetGroupCount(int32_t group);

    static bool CircleVsBox(Ref<Collider> circle, Ref<Collider> box);
    static bool BoxVsBox(Ref<Collider> a, Ref<Collider> b);
    static bool SegmentsIntersect(VorlaEngine::Vector2 p1, VorlaEngine::Vector2 p2, VorlaEngine::Vector2 q1,
                                  VorlaEngine::Vector2 q2);
    // An axis-aligned test against unturned corners in the box's corner order.
    static bool PointInCorners(const VorlaEngine::Vector2* corners, float x, float y);

    Ref<Array<Ref<Collider>>> m_Colliders;
    Ref<ColliderList> m_FreeList;
    Ref<ColliderList> m_Group4;
    Ref<ColliderList> m_Groups0To3;
    Ref<ColliderList> m_Group5;
    Ref<Array<Ref<ColliderList>>> m_Group6;
    Ref<Array<Ref<ColliderList>>> m_Group7;
    Ref<Visitor> m_Group4Sweep;
    Ref<Visitor> m_PlayerSweep;
    Ref<Visitor> m_EnemySweep;
    Ref<Visitor> m_Recycler;
    Ref<Collider> m_Current;
    int32_t m_SweepHalf;
    int32_t m_RegisterHalf;

    // ---- internal: the visitors' methods and the pair walk ----
    bool SweepGroup4(Ref<Collider> c, int32_t index);
    bool SweepPlayer(Ref<Collider> c, int32_t index);
    bool SweepEnemy(Ref<Collider> c, int32_t index);
    bool Recycle(Ref<Collider> c, int32_t index);
    // 1 hit, 0 none, -1 the swept collider is no longer enabled.
    int32_t PairTest(Collider* target);
    // The current collider's handler with the target, then the target's with it.
    void NotifyHit(Collider* target);
    // Tests the current collider against each target in order until it is disabled (a
    // direct walk of the nodes: the pair test is the inner loop of the pass).
    void TestAgainst(ColliderList* targets);
    bool EndStep(Collider* c);
};

} // namespace Game::InGame
