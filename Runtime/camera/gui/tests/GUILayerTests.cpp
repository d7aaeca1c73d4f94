#include <gtest/gtest.h>

#include "Runtime/camera/gui/tests/TestGUIElement.h"
#include "Runtime/camera/tests/CameraTestSupport.h"

namespace {

class GUILayerTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        TestGUIElement::s_Draws.clear();
        Camera& camera = MakeCamera("Main");
        m_Layer = static_cast<GUILayer*>(AddComponent(camera.GetGameObject(), GUILayer::kClassID));
        ASSERT_NE(nullptr, m_Layer);
        m_Camera = &camera;
    }
    void TearDown() override
    {
        for (TestGUIElement* element : m_Elements)
            GUILayer::RemoveElement(element->GetInstanceID());
        GUILayer::ApplyPendingElements();
        CameraTest::TearDown();
    }

    TestGUIElement& MakeElement(const char* name, int layer, float z, const Rectf& rect)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_Objects.push_back(gameObject);
        gameObject->SetLayer(static_cast<uint32_t>(layer));
        gameObject->GetTransform()->SetLocalPosition(Vector3f(0, 0, z));
        TestGUIElement* element = static_cast<TestGUIElement*>(AddComponent(*gameObject, TestGUIElement::kClassID));
        element->rect = rect;
        m_Elements.push_back(element);
        GUILayer::AddElement(element->GetInstanceID());
        return *element;
    }

    Camera* m_Camera = nullptr;
    GUILayer* m_Layer = nullptr;
    std::vector<TestGUIElement*> m_Elements;
};

} // namespace

TEST_F(GUILayerTest, WithoutElementsTheLayerDrawsNothingAndHitsNothing)
{
    EXPECT_EQ(GUILayer::kClassID, m_Layer->GetClassIDVirtual());
    m_Layer->Render();
    EXPECT_EQ(0u, GUILayer::GetElementCount());
    EXPECT_TRUE(TestGUIElement::s_Draws.empty());
    EXPECT_EQ(nullptr, m_Layer->HitTest(Vector3f(50, 25, 0)));
}

TEST_F(GUILayerTest, ElementsDrawBackToFrontOnTheLayersTheCameraSees)
{
    MakeElement("Far", 0, 2.0f, Rectf());
    MakeElement("Hidden", 5, 0.0f, Rectf());
    MakeElement("Near", 0, 1.0f, Rectf());
    // Pending until the next render.
    EXPECT_EQ(0u, GUILayer::GetElementCount());
    m_Camera->SetCullingMask(~(1u << 5));
    m_Layer->Render();
    EXPECT_EQ(3u, GUILayer::GetElementCount());
    EXPECT_EQ((std::vector<std::string>{"Near", "Far"}), TestGUIElement::s_Draws);

    // A removal and a second addition of one id are applied in order.
    GUILayer::RemoveElement(m_Elements[0]->GetInstanceID());
    GUILayer::AddElement(m_Elements[2]->GetInstanceID());
    TestGUIElement::s_Draws.clear();
    m_Layer->Render();
    EXPECT_EQ((std::vector<std::string>{"Near"}), TestGUIElement::s_Draws);
}

TEST_F(GUILayerTest, TheHitTestTakesTheNearestElementUnderThePoint)
{
    // The screen is 100 x 50; the camera covers it.
    TestGUIElement& low = MakeElement("Low", 0, 1.0f, Rectf(0, 0, 60, 40));
    TestGUIElement& high = MakeElement("High", 0, 3.0f, Rectf(40, 0, 60, 40));
    MakeElement("IgnoreRaycast", 2, 9.0f, Rectf(0, 0, 100, 50));
    GUILayer::ApplyPendingElements();
    EXPECT_EQ(&high, m_Layer->HitTest(Vector3f(50, 10, 0)));
    EXPECT_EQ(&low, m_Layer->HitTest(Vector3f(10, 10, 0)));
    EXPECT_EQ(nullptr, m_Layer->HitTest(Vector3f(50, 45, 0)));  // above both (y < bottom + height)
    EXPECT_EQ(&high, m_Layer->HitTest(Vector3f(40, 0, 0)));     // the left and bottom edges count
    EXPECT_EQ(nullptr, m_Layer->HitTest(Vector3f(100, 10, 0))); // outside the viewport
    EXPECT_EQ(nullptr, m_Layer->HitTest(Vector3f(-1, 10, 0)));
}

TEST_F(GUILayerTest, AtEqualZTheLowerInstanceIdIsHitWhateverTheRegistrationOrder)
{
    TestGUIElement& a = MakeElement("A", 0, 2.0f, Rectf(0, 0, 60, 40));
    TestGUIElement& b = MakeElement("B", 0, 2.0f, Rectf(20, 0, 60, 40));
    // Objects made at run time take descending (negative) ids: pick by id, not by creation.
    TestGUIElement& lower = a.GetInstanceID() < b.GetInstanceID() ? a : b;
    TestGUIElement& higher = &lower == &a ? b : a;
    // Register the lower id last: the registry visits ids in ascending order all the same.
    GUILayer::RemoveElement(lower.GetInstanceID());
    GUILayer::ApplyPendingElements();
    GUILayer::AddElement(lower.GetInstanceID());
    GUILayer::ApplyPendingElements();
    EXPECT_EQ(&lower, m_Layer->HitTest(Vector3f(30, 10, 0)));
    // A strictly greater z still wins over the lower id.
    higher.GetGameObject().GetTransform()->SetLocalPosition(Vector3f(0, 0, 2.5f));
    EXPECT_EQ(&higher, m_Layer->HitTest(Vector3f(30, 10, 0)));
}
