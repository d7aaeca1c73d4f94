// The singleton bases with their own instance slot per type argument, and the rectangle
// target, on live game objects of a loaded level.
#include <gtest/gtest.h>

#include <string>

#include "Game/framework/core/Singleton.h"
#include "Game/framework/core/SingletonBehaviour.h"
#include "Game/framework/sprites/RectTarget.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace CoreTests {

class Overlay final : public Game::SingletonBehaviour<Overlay>
{
    TARNIC_CLASS(Overlay, Game::SingletonBehaviour<Overlay>)
};

class Panel final : public Game::SingletonBehaviour<Panel>
{
    TARNIC_CLASS(Panel, Game::SingletonBehaviour<Panel>)
};

class Registry final : public Game::Singleton<Registry>
{
    TARNIC_CLASS_WITH_CTORS(Registry, Game::Singleton<Registry>)
    Registry() { ++s_Constructed; }
    static inline int s_Constructed = 0;
};

} // namespace CoreTests

TARNIC_DEFINE_CLASS(CoreTests::Overlay, "CoreTests", "Overlay", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(CoreTests::Panel, "CoreTests", "Panel", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(CoreTests::Registry, "CoreTests", "Registry", &TarnicNoMembers)

namespace {

using CoreTests::Overlay;
using CoreTests::Panel;
using VorlaEngine::GameObject;
using VorlaEngine::Object;

class CoreLevel : public LoadedLevelTest
{
protected:
    void TearDown() override
    {
        for (Ref<GameObject>& made : m_Made) {
            if (Object::op_Implicit(made))
                Object::DestroyImmediate(made);
        }
        m_Made.clear();
        Overlay::Release();
        Panel::Release();
        LoadedLevelTest::TearDown();
    }
    Ref<GameObject> Keep(Ref<GameObject> gameObject)
    {
        m_Made.push_back(gameObject);
        return gameObject;
    }
    std::vector<Ref<GameObject>> m_Made;
};

TEST_F(CoreLevel, ASingletonBehaviourIsMadeOnceUntilReleasedOrDestroyed)
{
    ASSERT_FALSE(Overlay::get_Instance());
    EXPECT_FALSE(Overlay::Release()) << "nothing to release";
    ASSERT_TRUE(Overlay::Create(true, nullptr));
    Ref<Overlay> first = Overlay::get_Instance();
    ASSERT_TRUE(Object::op_Implicit(first));
    Keep(first->get_gameObject());
    EXPECT_EQ("CoreTests.Overlay", tarnic_string_to_utf8(first->get_gameObject()->get_name().Get()));

    // A second Create keeps the first; another type argument has a slot of its own.
    EXPECT_FALSE(Overlay::Create(false, nullptr));
    EXPECT_EQ(first.Get(), Overlay::get_Instance().Get());
    EXPECT_FALSE(Panel::get_Instance());
    ASSERT_TRUE(Panel::Create(false, nullptr));
    Keep(Panel::get_Instance()->get_gameObject());

    // Release forgets the instance only: the component lives, a new Create makes a second
    // object.
    EXPECT_TRUE(Overlay::Release());
    EXPECT_FALSE(Overlay::get_Instance());
    EXPECT_TRUE(Object::op_Implicit(first));
    ASSERT_TRUE(Overlay::Create(false, nullptr));
    Ref<Overlay> second = Overlay::get_Instance();
    Keep(second->get_gameObject());
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_NE(first->get_gameObject()->GetInstanceID(), second->get_gameObject()->GetInstanceID());

    // An instance whose object was destroyed no longer counts.
    Object::DestroyImmediate(second->get_gameObject());
    EXPECT_TRUE(Overlay::Create(false, nullptr));
    Keep(Overlay::get_Instance()->get_gameObject());
}

TEST_F(CoreLevel, ASingletonBehaviourOnAHostUsesItsComponentOrAddsOne)
{
    Ref<GameObject> withOne = Keep(TarnicNew<GameObject>(tarnic_string_new("With")));
    Ref<Overlay> existing = withOne->AddComponent<Overlay>();
    ASSERT_TRUE(Overlay::Create(false, withOne));
    EXPECT_EQ(existing.Get(), Overlay::get_Instance().Get());
    EXPECT_EQ(1, withOne->GetComponents<Overlay>()->GetLength()) << "none added";
    EXPECT_EQ("With", tarnic_string_to_utf8(withOne->get_name().Get()));

    Ref<GameObject> without = Keep(TarnicNew<GameObject>(tarnic_string_new("Without")));
    ASSERT_TRUE(Panel::Create(false, without));
    ASSERT_TRUE(Object::op_Implicit(Panel::get_Instance()));
    EXPECT_EQ(without->GetInstanceID(), Panel::get_Instance()->get_gameObject()->GetInstanceID());
    EXPECT_EQ(1, without->GetComponents<Panel>()->GetLength());
}

TEST(Singleton, EnsureCreatedConstructsOnceUntilReleased)
{
    CoreTests::Registry::Release();
    const int before = CoreTests::Registry::s_Constructed;
    CoreTests::Registry::EnsureCreated();
    Ref<CoreTests::Registry> first = CoreTests::Registry::get_Instance();
    CoreTests::Registry::EnsureCreated();
    EXPECT_EQ(before + 1, CoreTests::Registry::s_Constructed);
    EXPECT_EQ(first.Get(), CoreTests::Registry::get_Instance().Get());
    CoreTests::Registry::Release();
    EXPECT_FALSE(CoreTests::Registry::get_Instance());
    CoreTests::Registry::EnsureCreated();
    EXPECT_EQ(before + 2, CoreTests::Registry::s_Constructed);
    CoreTests::Registry::Release();
}

TEST_F(CoreLevel, ARectTargetIsCentredOnItsWorldPosition)
{
    Ref<GameObject> holder = Keep(TarnicNew<GameObject>(tarnic_string_new("Target")));
    Ref<Game::RectTarget> target = holder->AddComponent<Game::RectTarget>();
    ASSERT_TRUE(Object::op_Implicit(target));

    // Not initialised: no transform cached.
    bool raised = false;
    try {
        target->GetRect();
    } catch (const TarnicExceptionWrapper& wrapper) {
        raised = wrapper.GetException()->GetClass() == System::NullReferenceException::StaticClass();
    }
    EXPECT_TRUE(raised) << "GetRect before Init is the null-reference error";

    target->Init(7);
    EXPECT_EQ(7, target->GetId());
    const struct
    {
        VorlaEngine::Vector3 position;
        VorlaEngine::Vector2 size;
        VorlaEngine::Rect expected;
    } cases[] = {
        {{10, 20, 5}, {1, 1}, {9.5f, 19.5f, 1, 1}},
        {{-4, 0, -30}, {3, 0.5f}, {-5.5f, -0.25f, 3, 0.5f}},
    };
    for (const auto& c : cases) {
        holder->get_transform()->set_position(c.position);
        target->m_Size = c.size;
        const VorlaEngine::Rect rect = target->GetRect();
        EXPECT_FLOAT_EQ(c.expected.x, rect.x);
        EXPECT_FLOAT_EQ(c.expected.y, rect.y);
        EXPECT_FLOAT_EQ(c.expected.width, rect.width);
        EXPECT_FLOAT_EQ(c.expected.height, rect.height);
    }
    // The rectangle follows a parent's move: it is the world position.
    target->m_Size = VorlaEngine::Vector2(1, 1);
    Ref<GameObject> parent = Keep(TarnicNew<GameObject>(tarnic_string_new("Parent")));
    parent->get_transform()->set_position(VorlaEngine::Vector3(100, 0, 0));
    holder->get_transform()->set_position(VorlaEngine::Vector3(10, 20, 5));
    holder->get_transform()->SetParent(parent->get_transform());
    parent->get_transform()->set_position(VorlaEngine::Vector3(110, 0, 0));
    EXPECT_FLOAT_EQ(19.5f, target->GetRect().x);

    const VorlaEngine::Color white = target->GetColor();
    EXPECT_TRUE(white.r == 1 && white.g == 1 && white.b == 1 && white.a == 1);
    target->SetId(9);
    EXPECT_EQ(9, target->GetId());
    EXPECT_FALSE(target->IsLocked());
    EXPECT_EQ(0, target->GetPriority());
}

} // namespace
