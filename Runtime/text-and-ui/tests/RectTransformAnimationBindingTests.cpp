// The rect transform's animation binding as the animation module finds it: only the
// local z binds, writing it moves z alone and recomputes, other targets read 0.
#include <gtest/gtest.h>

#include <zlib.h>

#include "Runtime/animation/AnimationInterface.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/text-and-ui/RectTransform.h"
#include "Runtime/text-and-ui/RectTransformAnimationBinding.h"
#include "Runtime/text-and-ui/tests/LayoutRecorder.h"

using UI::RectTransform;

namespace {

class RectTransformBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetAnimationInterface(), nullptr);
        binding = GetAnimationInterface()->FindBinding(RectTransform::kClassID, UI::kRectTransformBindingKind);
        ASSERT_NE(binding, nullptr);
        gameObject = CreateGameObject("Element", "RectTransform", nullptr);
        AddComponent(*gameObject, TestLayoutRecorder::kClassID);
        rect = static_cast<RectTransform*>(gameObject->GetTransform());
    }
    void TearDown() override
    {
        DestroyObjectImmediate(gameObject);
        TestLayoutRecorder::s_Received.clear();
    }

    IAnimationBinding* binding = nullptr;
    GameObject* gameObject = nullptr;
    RectTransform* rect = nullptr;
};

} // namespace

TEST_F(RectTransformBindingTest, OnlyTheLocalZBindsAsAFloat)
{
    const char* name = "m_LocalPosition.z";
    const uint32_t crc = static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(name), 17));
    const struct
    {
        const char* path;
        bool objectReference;
        bool binds;
    } cases[] = {
        {"m_LocalPosition.z", false, true}, {"m_LocalPosition.z", true, false},   {"m_LocalPosition.x", false, false},
        {"m_LocalPosition", false, false},  {"m_LocalPosition.zz", false, false}, {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        uint32_t attribute = 12345;
        EXPECT_EQ(c.binds, binding->GenerateBinding(c.path, c.objectReference, attribute));
        EXPECT_EQ(c.binds ? crc : 12345u, attribute);
    }
    uint32_t value = 77;
    EXPECT_EQ(UI::kAnimationValueFloat, binding->GetRuntimeAttribute(crc, value));
    EXPECT_EQ(77u, value);
    EXPECT_EQ(-1, binding->GetRuntimeAttribute(crc + 1, value));
    EXPECT_EQ("m_LocalPosition.z", binding->GetSerializedPropertyPath(crc));
    EXPECT_EQ("m_LocalPosition.z", binding->GetAttributeName(crc));
    EXPECT_EQ("", binding->GetAttributeName(crc + 1));
    EXPECT_EQ(0, binding->GetPPtrValue(BoundCurve{crc, rect}));
}

TEST_F(RectTransformBindingTest, WritingMovesZAloneAndRecomputes)
{
    rect->SetAnchoredPosition(Vector2f(3.0f, 4.0f));
    rect->SetLocalPosition(Vector3f(3.0f, 4.0f, 2.0f));
    const BoundCurve bound{UI::LocalPositionZAttribute(), rect};
    EXPECT_EQ(2.0f, binding->GetFloatValue(bound));
    TestLayoutRecorder::s_Received.clear();

    binding->SetFloatValue(bound, 2.0f);
    EXPECT_TRUE(TestLayoutRecorder::s_Received.empty());

    binding->SetFloatValue(bound, -6.5f);
    EXPECT_EQ(Vector3f(3.0f, 4.0f, -6.5f), rect->GetLocalPosition());
    EXPECT_EQ(Vector2f(3.0f, 4.0f), rect->GetAnchoredPosition());
    EXPECT_EQ(-6.5f, binding->GetFloatValue(bound));
    // The rectangle stayed: no dimension message.
    for (const RecordedLayoutMessage& m : TestLayoutRecorder::s_Received)
        EXPECT_NE("OnRectTransformDimensionsChange", m.message);
}

TEST_F(RectTransformBindingTest, OtherTargetsReadZeroAndTakeNothing)
{
    GameObject* plain = CreateGameObjectWithTransform("Plain");
    Transform* transform = plain->GetTransform();
    transform->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    for (Object* target :
         {static_cast<Object*>(transform), static_cast<Object*>(plain), static_cast<Object*>(nullptr)}) {
        const BoundCurve bound{UI::LocalPositionZAttribute(), target};
        EXPECT_EQ(0.0f, binding->GetFloatValue(bound));
        binding->SetFloatValue(bound, 9.0f);
        binding->SetPPtrValue(bound, 5);
    }
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), transform->GetLocalPosition());
    DestroyObjectImmediate(plain);
}
