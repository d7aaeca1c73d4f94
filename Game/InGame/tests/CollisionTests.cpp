// The collision pass as the play step runs it: colliders registered by owners with hit
// handlers, one Update per fixed step, hits read back from the handlers' records.
#include <gtest/gtest.h>

#include <vector>

#include "Game/InGame/collision/CollisionSystem.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"

namespace InGameTests {

// An owner that records the hits its handler is told of.
class HitRecorder final : public System::Object, public virtual Game::InGame::ICollisionOwner
{
    TARNIC_CLASS(HitRecorder, System::Object)

public:
    Game::ObjectId get_OwnerId() override { return Game::ObjectId(); }
    int32_t get_HitPoints() override { return 0; }
    int32_t get_ContactDamage() override { return 0; }
    VorlaEngine::Vector3 GetPosition() override { return VorlaEngine::Vector3(0, 0, 0); }
    bool HasFlag(int32_t mask) override { return (m_Flags & mask) > 0; }
    void SetFlag(int32_t mask) override { m_Flags |= mask; }
    void ClearFlag(int32_t mask) override { m_Flags &= ~mask; }
    void SetFlagTo(int32_t mask, bool on) override { on ? SetFlag(mask) : ClearFlag(mask); }
    void ClearFlags() override { m_Flags = 0; }

    void OnHit(Ref<Game::InGame::Collider> self, Ref<Game::InGame::Collider> other)
    {
        ++m_Hits;
        m_LastSelf = self;
        m_LastOther = other;
        if (m_DisableOnHit)
            self->Disable();
    }

    int32_t m_Flags;
    int32_t m_Hits;
    bool m_DisableOnHit;
    Ref<Game::InGame::Collider> m_LastSelf;
    Ref<Game::InGame::Collider> m_LastOther;
};

} // namespace InGameTests

TARNIC_DEFINE_CLASS(InGameTests::HitRecorder, "GameTests", "HitRecorder", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, InGameTests::HitRecorder, Game::InGame::ICollisionOwner);
    b.Field("lastSelf", &InGameTests::HitRecorder::m_LastSelf);
    b.Field("lastOther", &InGameTests::HitRecorder::m_LastOther);
    TARNIC_METHOD(b, InGameTests::HitRecorder, OnHit);
})

namespace {

using Game::InGame::Collider;
using Game::InGame::CollisionSystem;
using InGameTests::HitRecorder;
using VorlaEngine::Vector3;

constexpr float kStep = 1.0f / 60;

class CollisionPass : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        m_System = TarnicNew<CollisionSystem>();
        m_System->Setup();
    }
    void TearDown() override
    {
        m_System = nullptr;
        m_Keep.clear();
        LoadedLevelTest::TearDown();
    }
    Ref<HitRecorder> MakeOwner()
    {
        Ref<HitRecorder> owner = TarnicNew<HitRecorder>();
        m_Keep.push_back(owner);
        return owner;
    }
    Ref<Collider> Add(int32_t group, Ref<HitRecorder> owner, Vector3 centre, int32_t half = 0)
    {
        Ref<Collider::HitHandler> handler = TarnicNewDelegate<Collider::HitHandler, &HitRecorder::OnHit>(owner);
        Ref<Collider> c = m_System->Register(group, owner, handler, half);
        if (c)
            c->m_Centre = centre;
        return c;
    }

    Ref<CollisionSystem> m_System;
    std::vector<Ref<HitRecorder>> m_Keep;
};

} // namespace

TEST_F(CollisionPass, ShapesHitAtTheirEdgesAndBothHandlersHear)
{
    struct Shape
    {
        bool box = false;
        float radius = 0, width = 0, height = 0, angle = 0;
        Vector3 centre = Vector3(0, 0, 0);
    };
    struct Case
    {
        const char* name;
        Shape swept, target;
        bool hit;
    };
    const Case cases[] = {
        {"circles 10 apart", {false, 5}, {false, 5, 0, 0, 0, Vector3(10, 0, 0)}, true},
        {"circles 10.001 apart", {false, 5}, {false, 5, 0, 0, 0, Vector3(10.001f, 0, 0)}, false},
        {"circle off a corner by 0.5", {false, 1, 0, 0, 0, Vector3(4.5f, 3.5f, 0)}, {true, 0, 8, 6}, true},
        {"circle off a corner by 1", {false, 1, 0, 0, 0, Vector3(5, 4, 0)}, {true, 0, 8, 6}, false},
        {"box inside a box", {true, 0, 2, 2}, {true, 0, 20, 20, 0, Vector3(1, 1, 0)}, true},
        {"big box round a small one", {true, 0, 20, 20}, {true, 0, 2, 2, 0, Vector3(-1, 2, 0)}, true},
        {"circle on the end of a turned box", {true, 0, 10, 2, 90}, {false, 1, 0, 0, 0, Vector3(0, 5.5f, 0)}, true},
        {"circle beside a turned box", {true, 0, 10, 2, 90}, {false, 1, 0, 0, 0, Vector3(5.5f, 0, 0)}, false},
        {"box across a turned box's end", {true, 0, 10, 2, 90}, {true, 0, 2, 2, 0, Vector3(0, 5.5f, 0)}, true},
        {"box beside a turned box", {true, 0, 10, 2, 90}, {true, 0, 2, 2, 0, Vector3(3.5f, 0, 0)}, false},
        // A turn of 30 degrees is clockwise: the long axis points to (4.33, -2.5).
        {"circle on the clockwise end", {true, 0, 10, 2, 30}, {false, 1, 0, 0, 0, Vector3(4.33f, -2.5f, 0)}, true},
        {"circle on the other diagonal", {true, 0, 10, 2, 30}, {false, 1, 0, 0, 0, Vector3(4.33f, 2.5f, 0)}, false},
        {"box on the clockwise end", {true, 0, 10, 2, 30}, {true, 0, 2, 2, 0, Vector3(4.33f, -2.5f, 0)}, true},
        {"box on the other diagonal", {true, 0, 10, 2, 30}, {true, 0, 2, 2, 0, Vector3(4.33f, 2.5f, 0)}, false},
        {"circles apart in depth", {false, 5}, {false, 5, 0, 0, 0, Vector3(6, 0, 9)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_System->ResetAll();
        Ref<HitRecorder> craft = MakeOwner();
        Ref<HitRecorder> bullet = MakeOwner();
        Ref<Collider> swept = Add(0, craft, c.swept.centre);
        Ref<Collider> target = Add(7, bullet, c.target.centre, m_System->GetSweepHalf());
        for (auto [collider, shape] : {std::pair{swept, c.swept}, std::pair{target, c.target}}) {
            if (shape.box)
                collider->SetBox(shape.width, shape.height, shape.angle);
            else
                collider->SetCircle(shape.radius);
        }
        m_System->Update(kStep);
        EXPECT_EQ(c.hit ? 1 : 0, craft->m_Hits);
        EXPECT_EQ(c.hit ? 1 : 0, bullet->m_Hits);
        if (c.hit) {
            EXPECT_TRUE(craft->m_LastSelf == swept && craft->m_LastOther == target);
            EXPECT_TRUE(bullet->m_LastSelf == target && bullet->m_LastOther == swept);
        }
    }
}

TEST_F(CollisionPass, WhichGroupsMeetAndWhen)
{
    Ref<HitRecorder> craft = MakeOwner();
    Ref<HitRecorder> enemy = MakeOwner();
    Ref<HitRecorder> shot = MakeOwner();
    Ref<HitRecorder> bulletA = MakeOwner();
    Ref<HitRecorder> bulletB = MakeOwner();
    Add(1, craft, Vector3(0, 0, 0));
    Add(5, enemy, Vector3(0, 0, 0));
    Add(6, shot, Vector3(0, 0, 0), 1);
    // Two bullets registered in a row without a half go to different halves.
    Add(7, bulletA, Vector3(0, 0, 0), -1);
    Add(7, bulletB, Vector3(0, 0, 0), -1);
    EXPECT_EQ(2, m_System->GetGroup7Count());

    m_System->Update(0); // below the least step: nothing
    EXPECT_EQ(0, craft->m_Hits);
    EXPECT_EQ(0, m_System->GetSweepHalf());

    m_System->Update(kStep); // half 0: bullet A; the craft meets the enemy part too
    EXPECT_EQ(2, craft->m_Hits);
    EXPECT_EQ(1, bulletA->m_Hits);
    EXPECT_EQ(0, bulletB->m_Hits);
    EXPECT_EQ(1, enemy->m_Hits) << "hit by the craft; the shot is in the other half";
    EXPECT_EQ(0, shot->m_Hits);

    m_System->Update(kStep); // half 1: bullet B and the shot
    EXPECT_EQ(4, craft->m_Hits);
    EXPECT_EQ(1, bulletA->m_Hits);
    EXPECT_EQ(1, bulletB->m_Hits);
    EXPECT_EQ(3, enemy->m_Hits);
    EXPECT_EQ(1, shot->m_Hits);
}

TEST_F(CollisionPass, LeftOutOwnersPassiveCollidersAndRecycling)
{
    const int32_t free = m_System->GetFreeCount();
    Ref<HitRecorder> craft = MakeOwner();
    Ref<HitRecorder> bullet = MakeOwner();
    Ref<Collider> swept = Add(0, craft, Vector3(0, 0, 0));
    Ref<Collider> target = Add(7, bullet, Vector3(0, 0, 0));

    // Flag 1 on either side keeps the pair apart; a passive collider never sweeps.
    struct Case
    {
        const char* name;
        int32_t craftFlags, bulletFlags;
        bool passive;
    };
    const Case cases[] = {{"swept owner left out", 1, 0, false},
                          {"target owner left out", 0, 1, false},
                          {"passive swept collider", 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        craft->m_Flags = c.craftFlags;
        bullet->m_Flags = c.bulletFlags;
        swept->m_Passive = c.passive;
        m_System->Update(kStep);
        m_System->Update(kStep);
        EXPECT_EQ(0, craft->m_Hits);
        EXPECT_EQ(0, bullet->m_Hits);
    }

    // Disabled, a left-out owner's collider still goes back to the free list.
    craft->m_Flags = 1;
    swept->Disable();
    target->Disable();
    m_System->Update(kStep);
    m_System->Update(kStep);
    EXPECT_EQ(free, m_System->GetFreeCount());
    EXPECT_EQ(0, m_System->GetGroupCount(0));
    EXPECT_EQ(0, m_System->GetGroup7Count());

    // A handler that disables its own collider ends the walk over the targets.
    craft->m_Flags = 0;
    craft->m_DisableOnHit = true;
    ASSERT_TRUE(Add(0, craft, Vector3(0, 0, 0)));
    Add(7, MakeOwner(), Vector3(0, 0, 0), m_System->GetSweepHalf());
    Add(7, MakeOwner(), Vector3(0, 0, 0), m_System->GetSweepHalf());
    m_System->Update(kStep);
    EXPECT_EQ(1, craft->m_Hits);
    EXPECT_EQ(0, m_System->GetGroupCount(0)) << "recycled in the same sweep";
}

TEST_F(CollisionPass, FullPoolAndFullGroupList)
{
    const Ref<Collider> first = Add(0, MakeOwner(), Vector3(0, 0, 0));
    const Game::ObjectId firstId = first->m_Id;
    EXPECT_EQ(Collider::kKind, firstId.GetKind());
    for (int32_t i = 1; i < CollisionSystem::kGroups0To3Capacity; ++i)
        ASSERT_TRUE(Add(i % 4, MakeOwner(), Vector3(0, 0, 0))) << i;
    const int32_t free = m_System->GetFreeCount();
    EXPECT_FALSE(Add(2, MakeOwner(), Vector3(0, 0, 0))) << "the 51st of groups 0-3";
    EXPECT_EQ(free, m_System->GetFreeCount()) << "the refused collider stays free";

    // Group 9 takes colliders in no list; the 2037th registration finds none.
    while (m_System->GetFreeCount() > 0)
        ASSERT_TRUE(m_System->Register(9, nullptr, nullptr, -1));
    EXPECT_FALSE(m_System->Register(9, nullptr, nullptr, -1));
    m_System->Update(kStep);
    EXPECT_EQ(0, m_System->GetFreeCount()) << "group 9 colliders come back only at ResetAll";

    m_System->ResetAll();
    EXPECT_EQ(CollisionSystem::kCapacity, m_System->GetFreeCount());
    EXPECT_EQ(0, m_System->GetGroupCount(0));
    Ref<Collider> reused = Add(0, MakeOwner(), Vector3(0, 0, 0));
    EXPECT_TRUE(reused == first) << "the free list refills in pool order";
    EXPECT_NE(firstId.GetSerial(), reused->m_Id.GetSerial());
}
