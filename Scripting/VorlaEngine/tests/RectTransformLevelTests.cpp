// The managed RectTransform and the layout half of RectTransformUtility from a script's
// Update in the player loop: the layout values through the bridge, the offsets, corners, edge
// insets and anchored sizes computed on them, the driven-properties event the engine raises,
// screen points on a rect's plane and the layout flips.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/text-and-ui/RectTransform.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"
#include "Scripting/VorlaEngine/ui/RectTransformUtility.h"

namespace VorlaEngine::rect_transform_level_tests {
using EngineApiObjects::Probe;
using EngineApiObjects::Thrown;

namespace {

std::vector<int32_t> gDriven;
void RecordDriven(Ref<RectTransform> driven)
{
    gDriven.push_back(driven ? driven->GetInstanceID() : 0);
}
void ThrowOnDriven(Ref<RectTransform>)
{
    tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "the layout failed");
}

void ExpectVector(Vector2 actual, float x, float y, const char* what)
{
    EXPECT_FLOAT_EQ(actual.x, x) << what;
    EXPECT_FLOAT_EQ(actual.y, y) << what;
}

class ScriptRectTransform : public ProbeLevelTest
{
protected:
    void SetUp() override
    {
        ProbeLevelTest::SetUp();
        gDriven.clear();
        LoadProbes();
    }
    void TearDown() override
    {
        for (auto it = m_Roots.rbegin(); it != m_Roots.rend(); ++it)
            if (::Object* object = ::Object::IDToPointer(*it))
                DestroyObjectImmediate(static_cast<::GameObject*>(object));
        RectTransform::GetStatics().drivenPropertiesEvent = nullptr;
        ProbeLevelTest::TearDown();
    }
    // A rect transform of default layout (anchors and pivot 0.5, size 100), a root when no
    // parent is given.
    UI::RectTransform& Make(const char* name, UI::RectTransform* parent = nullptr)
    {
        ::GameObject* gameObject = CreateGameObject(name, "RectTransform", nullptr);
        if (parent != nullptr)
            gameObject->GetTransform()->SetParent(parent, false);
        else
            m_Roots.push_back(gameObject->GetInstanceID());
        return *static_cast<UI::RectTransform*>(gameObject->GetTransform());
    }
    static Ref<RectTransform> Managed(UI::RectTransform& rect)
    {
        return static_cast<RectTransform*>(GetManagedWrapper(&rect));
    }

    std::vector<int32_t> m_Roots;
};

} // namespace

TEST_F(ScriptRectTransform, LayoutValuesCrossTheBridgeAndTheRectUpdatesFirst)
{
    UI::RectTransform& native = Make("Element");
    InUpdate([&](Probe&) {
        Ref<RectTransform> rect = Managed(native);
        ASSERT_TRUE(rect);
        rect->set_anchorMin(Vector2(0.1f, 0.2f));
        rect->set_anchorMax(Vector2(0.3f, 0.4f));
        rect->set_pivot(Vector2(0.0f, 1.0f));
        rect->set_sizeDelta(Vector2(40.0f, 20.0f));
        rect->set_anchoredPosition(Vector2(5.0f, 6.0f));
        ExpectVector(rect->get_anchorMin(), 0.1f, 0.2f, "anchorMin");
        ExpectVector(rect->get_anchorMax(), 0.3f, 0.4f, "anchorMax");
        ExpectVector(rect->get_pivot(), 0.0f, 1.0f, "pivot");
        EXPECT_FLOAT_EQ(native.GetPivot().y, 1.0f);
        // A root has no parent size: the rect is the size delta placed by the pivot.
        const Rect r = rect->get_rect();
        EXPECT_FLOAT_EQ(r.x, 0.0f);
        EXPECT_FLOAT_EQ(r.y, -20.0f);
        EXPECT_FLOAT_EQ(r.width, 40.0f);
        EXPECT_FLOAT_EQ(r.height, 20.0f);

        rect->set_anchoredPosition3D(Vector3(1.0f, 2.0f, 7.0f));
        const Vector3 p3 = rect->get_anchoredPosition3D();
        EXPECT_FLOAT_EQ(p3.x, 1.0f);
        EXPECT_FLOAT_EQ(p3.y, 2.0f);
        EXPECT_FLOAT_EQ(p3.z, 7.0f);
        EXPECT_FLOAT_EQ(native.GetLocalPosition().z, 7.0f);
    });

    // A wrapper whose rect transform is gone throws from the bindings.
    UI::RectTransform& gone = Make("Gone");
    InUpdate([&](Probe&) {
        Ref<RectTransform> wrapper = Managed(gone);
        DestroyObjectImmediate(gone.GetGameObjectPtr());
        EXPECT_EQ(Thrown([&] { wrapper->get_rect(); }), "System.NullReferenceException: ");
        EXPECT_EQ(Thrown([&] { wrapper->set_pivot(Vector2()); }), "System.NullReferenceException: ");
    });
}

TEST_F(ScriptRectTransform, OffsetsMoveOneCornerAndKeepTheOther)
{
    struct Case
    {
        bool max;
        Vector2 value;
        Vector2 sizeDelta;
        Vector2 anchored;
    };
    // From the default layout (size 100, pivot 0.5, anchored 0): offsetMin is (-50, -50) and
    // offsetMax (50, 50).
    const Case cases[] = {
        {false, Vector2(-50.0f, -50.0f), Vector2(100.0f, 100.0f), Vector2(0.0f, 0.0f)},
        {false, Vector2(-60.0f, -40.0f), Vector2(110.0f, 90.0f), Vector2(-5.0f, 5.0f)},
        {true, Vector2(60.0f, 50.0f), Vector2(110.0f, 100.0f), Vector2(5.0f, 0.0f)},
        {true, Vector2(50.0f, 30.0f), Vector2(100.0f, 80.0f), Vector2(0.0f, -10.0f)},
    };
    UI::RectTransform& native = Make("Element");
    InUpdate([&](Probe&) {
        Ref<RectTransform> rect = Managed(native);
        for (const Case& c : cases) {
            rect->set_sizeDelta(Vector2(100.0f, 100.0f));
            rect->set_anchoredPosition(Vector2(0.0f, 0.0f));
            const Rect before = rect->get_rect();
            if (c.max)
                rect->set_offsetMax(c.value);
            else
                rect->set_offsetMin(c.value);
            ExpectVector(rect->get_sizeDelta(), c.sizeDelta.x, c.sizeDelta.y, "size delta");
            ExpectVector(rect->get_anchoredPosition(), c.anchored.x, c.anchored.y, "anchored position");
            // The other corner stays where it was (in the parent's space).
            const Vector2 anchored = rect->get_anchoredPosition();
            const Rect after = rect->get_rect();
            if (c.max) {
                EXPECT_FLOAT_EQ(anchored.x + after.x, before.x);
                EXPECT_FLOAT_EQ(anchored.y + after.y, before.y);
            } else {
                EXPECT_FLOAT_EQ(anchored.x + after.x + after.width, before.x + before.width);
                EXPECT_FLOAT_EQ(anchored.y + after.y + after.height, before.y + before.height);
            }
        }
    });
}

TEST_F(ScriptRectTransform, EdgeInsetsAndAnchoredSizesFollowTheParent)
{
    struct Case
    {
        int32_t edge;
        int32_t axis;
        float anchor;
        float anchored; // inset 10, size 50, pivot 0.5
    };
    const Case cases[] = {
        {0, 0, 0.0f, 35.0f},  // left: inset + size * pivot
        {1, 0, 1.0f, -35.0f}, // right: -inset - (1 - pivot) * size
        {2, 1, 1.0f, -35.0f}, // top
        {3, 1, 0.0f, 35.0f},  // bottom
    };
    UI::RectTransform& parent = Make("Parent");
    UI::RectTransform& child = Make("Child", &parent);
    UI::RectTransform& root = Make("Root");
    InUpdate([&](Probe&) {
        Ref<RectTransform> rect = Managed(child);
        for (const Case& c : cases) {
            rect->set_anchorMin(Vector2(0.5f, 0.5f));
            rect->set_anchorMax(Vector2(0.5f, 0.5f));
            rect->set_sizeDelta(Vector2(100.0f, 100.0f));
            rect->set_anchoredPosition(Vector2(0.0f, 0.0f));
            rect->SetInsetAndSizeFromParentEdge(c.edge, 10.0f, 50.0f);
            EXPECT_FLOAT_EQ(rect->get_anchorMin().get_Item(c.axis), c.anchor) << "edge " << c.edge;
            EXPECT_FLOAT_EQ(rect->get_anchorMax().get_Item(c.axis), c.anchor) << "edge " << c.edge;
            EXPECT_FLOAT_EQ(rect->get_sizeDelta().get_Item(c.axis), 50.0f) << "edge " << c.edge;
            EXPECT_FLOAT_EQ(rect->get_anchoredPosition().get_Item(c.axis), c.anchored) << "edge " << c.edge;
            EXPECT_FLOAT_EQ(rect->get_anchorMin().get_Item(1 - c.axis), 0.5f) << "other axis untouched";
            EXPECT_FLOAT_EQ(rect->get_sizeDelta().get_Item(1 - c.axis), 100.0f) << "other axis untouched";
        }

        Managed(parent)->set_sizeDelta(Vector2(800.0f, 600.0f));
        rect->set_anchorMin(Vector2(0.25f, 0.0f));
        rect->set_anchorMax(Vector2(0.75f, 1.0f));
        rect->set_sizeDelta(Vector2(0.0f, 7.0f));
        rect->SetSizeWithCurrentAnchors(0, 300.0f);
        ExpectVector(rect->get_sizeDelta(), -100.0f, 7.0f, "300 - 800 * 0.5");
        EXPECT_FLOAT_EQ(rect->get_rect().width, 300.0f);
        rect->SetSizeWithCurrentAnchors(1, 300.0f);
        EXPECT_FLOAT_EQ(rect->get_sizeDelta().y, -300.0f) << "300 - 600 * 1";

        Ref<RectTransform> alone = Managed(root);
        alone->set_anchorMin(Vector2(0.25f, 0.0f));
        alone->set_anchorMax(Vector2(0.75f, 1.0f));
        alone->SetSizeWithCurrentAnchors(0, 300.0f);
        EXPECT_FLOAT_EQ(alone->get_sizeDelta().x, 300.0f) << "no rect-transform parent";
        EXPECT_FALSE(Thrown([&] { alone->SetSizeWithCurrentAnchors(2, 1.0f); }).empty()) << "axis out of range";
    });
}

TEST_F(ScriptRectTransform, CornersNeedFourElementsAndWorldCornersFollowTheTransform)
{
    UI::RectTransform& native = Make("Element");
    native.SetPosition(Vector3f(10.0f, 20.0f, 3.0f));
    InUpdate([&](Probe&) {
        Ref<RectTransform> rect = Managed(native);
        rect->set_sizeDelta(Vector2(40.0f, 20.0f));
        Ref<Array<Vector3>> corners = Array<Vector3>::New(5);
        (*corners)[4] = Vector3(9.0f, 9.0f, 9.0f);
        rect->GetLocalCorners(corners);
        const float local[4][2] = {{-20, -10}, {-20, 10}, {20, 10}, {20, -10}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ((*corners)[i].x, local[i][0]) << "local corner " << i;
            EXPECT_FLOAT_EQ((*corners)[i].y, local[i][1]) << "local corner " << i;
        }
        EXPECT_FLOAT_EQ((*corners)[4].x, 9.0f) << "beyond the fourth untouched";
        rect->GetWorldCorners(corners);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ((*corners)[i].x, local[i][0] + 10.0f) << "world corner " << i;
            EXPECT_FLOAT_EQ((*corners)[i].y, local[i][1] + 20.0f) << "world corner " << i;
            EXPECT_FLOAT_EQ((*corners)[i].z, 3.0f) << "world corner " << i;
        }

        LogCapture log;
        Ref<Array<Vector3>> three = Array<Vector3>::New(3);
        for (int i = 0; i < 3; ++i)
            (*three)[i] = Vector3(1.0f, 2.0f, 3.0f);
        rect->GetWorldCorners(three);
        rect->GetLocalCorners(three);
        rect->GetWorldCorners(nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ((*three)[i].y, 2.0f) << "nothing written";
        EXPECT_TRUE(log.Contains("GetWorldCorners needs an array of at least 4 elements"));
        EXPECT_TRUE(log.Contains("GetLocalCorners needs an array of at least 4 elements"));
        EXPECT_EQ(log.messages.size(), 3u);
    });
}

TEST_F(ScriptRectTransform, TheEngineReappliesDrivenPropertiesThroughTheEvent)
{
    UI::RectTransform& native = Make("Driven");
    Frame();
    RectTransform::add_drivenPropertiesEvent(
        TarnicNewStaticDelegate<RectTransform::DrivenPropertiesHandler, &RecordDriven>());
    const int32_t id = Managed(native)->GetInstanceID();

    // The engine's deactivation reaches the handler with the rect transform.
    native.GetGameObject().SetActive(false);
    ASSERT_EQ(gDriven.size(), 1u);
    EXPECT_EQ(gDriven[0], id);
    native.GetGameObject().SetActive(true);

    // The engine class table resolves the managed method; the removed handler no longer runs.
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    ScriptingMethodPtr method = engine.Method(engine.rectTransform_SendReapplyDrivenProperties);
    ASSERT_NE(method, nullptr);
    gDriven.clear();
    CallManagedMethodWithWrapperArgument(method, &native);
    EXPECT_EQ(gDriven.size(), 1u);
    RectTransform::GetStatics().drivenPropertiesEvent = nullptr;
    RectTransform::SendReapplyDrivenProperties(Managed(native));
    EXPECT_EQ(gDriven.size(), 1u) << "no handler: nothing";

    // A throwing handler is logged by the engine's call and the deactivation goes on.
    RectTransform::add_drivenPropertiesEvent(
        TarnicNewStaticDelegate<RectTransform::DrivenPropertiesHandler, &ThrowOnDriven>());
    LogCapture log;
    native.GetGameObject().SetActive(false);
    EXPECT_TRUE(log.Contains("the layout failed"));
    EXPECT_FALSE(native.GetGameObject().IsActive());
}

TEST_F(ScriptRectTransform, ScreenPointsMeetTheRectPlaneOrGiveZero)
{
    UI::RectTransform& facing = Make("Facing");
    facing.SetPosition(Vector3f(5.0f, 5.0f, 0.0f));
    UI::RectTransform& edgeOn = Make("EdgeOn");
    edgeOn.SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 1.5707963f));
    UI::RectTransform& behind = Make("Behind");
    behind.SetPosition(Vector3f(0.0f, 0.0f, -200.0f));
    InUpdate([&](Probe&) {
        Vector2 local(7.0f, 7.0f);
        EXPECT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(Managed(facing), Vector2(10.0f, 20.0f),
                                                                             nullptr, local));
        ExpectVector(local, 5.0f, 15.0f, "the hit in the rect's space");
        Vector3 world;
        EXPECT_TRUE(RectTransformUtility::ScreenPointToWorldPointOnRectanglePlane(
            Managed(facing), Vector2(10.0f, 20.0f), nullptr, world));
        EXPECT_FLOAT_EQ(world.x, 10.0f);
        EXPECT_FLOAT_EQ(world.y, 20.0f);
        EXPECT_NEAR(world.z, 0.0f, 1e-4f);

        for (UI::RectTransform* miss : {&edgeOn, &behind}) {
            local = Vector2(7.0f, 7.0f);
            EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(Managed(*miss), Vector2(1.0f, 1.0f),
                                                                                  nullptr, local));
            ExpectVector(local, 0.0f, 0.0f, "parallel or behind");
        }
    });
}

TEST_F(ScriptRectTransform, FlipsMirrorTheParentAsAskedAndTheChildrenFully)
{
    UI::RectTransform& parent = Make("Parent");
    UI::RectTransform& child = Make("Child", &parent);
    InUpdate([&](Probe&) {
        for (UI::RectTransform* native : {&parent, &child}) {
            Ref<RectTransform> rect = Managed(*native);
            rect->set_pivot(Vector2(0.2f, 0.3f));
            rect->set_anchorMin(Vector2(0.1f, 0.2f));
            rect->set_anchorMax(Vector2(0.4f, 0.5f));
            rect->set_anchoredPosition(Vector2(10.0f, 20.0f));
            rect->set_sizeDelta(Vector2(30.0f, 40.0f));
        }
        RectTransformUtility::FlipLayoutOnAxis(Managed(parent), 0, true, true);
        ExpectVector(Managed(parent)->get_pivot(), 0.8f, 0.3f, "parent pivot");
        ExpectVector(Managed(parent)->get_anchoredPosition(), 10.0f, 20.0f, "parent kept");
        ExpectVector(Managed(parent)->get_anchorMin(), 0.1f, 0.2f, "parent kept");
        ExpectVector(Managed(child)->get_pivot(), 0.8f, 0.3f, "child pivot");
        ExpectVector(Managed(child)->get_anchoredPosition(), -10.0f, 20.0f, "child flipped");
        ExpectVector(Managed(child)->get_anchorMin(), 0.6f, 0.2f, "child flipped");
        ExpectVector(Managed(child)->get_anchorMax(), 0.9f, 0.5f, "child flipped");

        RectTransformUtility::FlipLayoutAxes(Managed(parent), false, false);
        ExpectVector(Managed(parent)->get_pivot(), 0.3f, 0.8f, "swapped");
        ExpectVector(Managed(parent)->get_sizeDelta(), 40.0f, 30.0f, "swapped");
        ExpectVector(Managed(parent)->get_anchoredPosition(), 20.0f, 10.0f, "swapped");
        ExpectVector(Managed(parent)->get_anchorMin(), 0.2f, 0.1f, "swapped");
        ExpectVector(Managed(parent)->get_anchorMax(), 0.5f, 0.4f, "swapped");
        ExpectVector(Managed(child)->get_pivot(), 0.8f, 0.3f, "not recursive");
        RectTransformUtility::FlipLayoutOnAxis(nullptr, 0, false, true);
        RectTransformUtility::FlipLayoutAxes(nullptr, false, true);
    });
}

} // namespace VorlaEngine::rect_transform_level_tests
