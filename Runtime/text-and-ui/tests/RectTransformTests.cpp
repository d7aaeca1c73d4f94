// Rect transforms in a tree of GameObjects: rectangles and local positions from the five
// layout values, the tolerance of the setters, the messages and their order, positions
// set from outside, re-parenting with the world position kept, and the removal broadcast.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/meshes/SpriteRenderer.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/text-and-ui/RectTransform.h"
#include "Runtime/text-and-ui/tests/LayoutRecorder.h"
#include "Runtime/textures/sprites/Sprite.h"

using UI::RectTransform;

namespace {

constexpr int kMoved = 0x101;

class RectTransformTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (int32_t id : m_Roots)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        TestLayoutRecorder::s_Received.clear();
    }

    // A GameObject with a rect transform and the recorder, under parent (none: a root).
    RectTransform& Element(const char* name, Transform* parent = nullptr)
    {
        GameObject* gameObject = CreateGameObject(name, "RectTransform", nullptr);
        AddComponent(*gameObject, TestLayoutRecorder::kClassID);
        RectTransform& rect = *static_cast<RectTransform*>(gameObject->GetTransform());
        if (parent != nullptr)
            rect.SetParent(parent, false);
        else
            m_Roots.push_back(gameObject->GetInstanceID());
        return rect;
    }
    static void Stretch(RectTransform& rect)
    {
        rect.SetAnchorMin(Vector2f(0.0f, 0.0f));
        rect.SetAnchorMax(Vector2f(1.0f, 1.0f));
        rect.SetSizeDelta(Vector2f(0.0f, 0.0f));
    }
    // The recorded messages, "OnTransformChanged" only with the given flags when asked.
    static std::vector<std::string> Received(const char* message)
    {
        std::vector<std::string> out;
        for (const RecordedLayoutMessage& m : TestLayoutRecorder::s_Received)
            if (m.message == message)
                out.push_back(m.gameObject);
        return out;
    }
    static std::vector<int32_t> ChangedFlags(const std::string& gameObject)
    {
        std::vector<int32_t> out;
        for (const RecordedLayoutMessage& m : TestLayoutRecorder::s_Received)
            if (m.message == "OnTransformChanged" && m.gameObject == gameObject)
                out.push_back(m.flags);
        return out;
    }

    std::vector<int32_t> m_Roots;
};

void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}

} // namespace

TEST_F(RectTransformTest, RectanglesAndLocalPositionsFollowTheLayoutValues)
{
    // At the root: a zero parent rectangle.
    RectTransform& root = Element("Root");
    root.SetLocalPosition(Vector3f(0.0f, 0.0f, 3.0f));
    root.SetAnchoredPosition(Vector2f(7.0f, -2.0f));
    ExpectRect(Rectf(-50.0f, -50.0f, 100.0f, 100.0f), root.GetRect());
    EXPECT_EQ(Vector3f(7.0f, -2.0f, 3.0f), root.GetLocalPosition());

    root.SetSizeDelta(Vector2f(200.0f, 100.0f));
    RectTransform& stretched = Element("Stretched", &root);
    Stretch(stretched);
    ExpectRect(Rectf(-100.0f, -50.0f, 200.0f, 100.0f), stretched.GetRect());

    // Anchors at the lower-left and upper-right quarter, pivot at a corner, moved by (5, 6).
    RectTransform& quarter = Element("Quarter", &root);
    quarter.SetAnchorMin(Vector2f(0.25f, 0.25f));
    quarter.SetAnchorMax(Vector2f(0.75f, 0.75f));
    quarter.SetSizeDelta(Vector2f(10.0f, -10.0f));
    quarter.SetPivot(Vector2f(0.0f, 1.0f));
    quarter.SetAnchoredPosition(Vector2f(5.0f, 6.0f));
    // Span 100 x 50 from (-50, -25) plus the size delta; the pivot at the top-left.
    ExpectRect(Rectf(0.0f, -40.0f, 110.0f, 40.0f), quarter.GetRect());
    EXPECT_FLOAT_EQ(-50.0f + 5.0f, quarter.GetLocalPosition().x);
    EXPECT_FLOAT_EQ(25.0f + 6.0f - 10.0f * 0.0f, quarter.GetLocalPosition().y);

    // Under a plain Transform the parent rectangle is zero again.
    GameObject* plain = CreateGameObjectWithTransform("Plain");
    m_Roots.push_back(plain->GetInstanceID());
    RectTransform& underPlain = Element("UnderPlain", plain->GetTransform());
    Stretch(underPlain);
    ExpectRect(Rectf(0.0f, 0.0f, 0.0f, 0.0f), underPlain.GetRect());

    EXPECT_EQ(nullptr, root.GetDriver());
}

TEST_F(RectTransformTest, ValuesWithinTheToleranceChangeNothing)
{
    RectTransform& root = Element("Root");
    RectTransform& child = Element("Child", &root);
    Stretch(child);
    TestLayoutRecorder::s_Received.clear();

    const struct
    {
        const char* name;
        std::function<void(RectTransform&)> set;
    } cases[] = {
        {"size delta", [](RectTransform& r) { r.SetSizeDelta(Vector2f(100.00001f, 100.0f)); }},
        {"anchored position", [](RectTransform& r) { r.SetAnchoredPosition(Vector2f(0.00007f, -0.00007f)); }},
        {"pivot", [](RectTransform& r) { r.SetPivot(Vector2f(0.50001f, 0.5f)); }},
        {"anchor min", [](RectTransform& r) { r.SetAnchorMin(Vector2f(0.5f, 0.49999f)); }},
        {"anchor max", [](RectTransform& r) { r.SetAnchorMax(Vector2f(0.5f, 0.5f)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(root);
        EXPECT_TRUE(TestLayoutRecorder::s_Received.empty());
    }
    EXPECT_EQ(Vector2f(100.0f, 100.0f), root.GetSizeDelta());
    EXPECT_EQ(Vector2f(0.0f, 0.0f), root.GetAnchoredPosition());

    // Just past it (1e-6 of the larger value when that is above the 8e-5 floor) is a change.
    root.SetSizeDelta(Vector2f(1000.01f, 100.0f));
    EXPECT_EQ(1000.01f, root.GetSizeDelta().x);
    EXPECT_FALSE(TestLayoutRecorder::s_Received.empty());
}

TEST_F(RectTransformTest, MessagesGoToChangedDescendantsFirst)
{
    // Root -> A (stretched) -> B (stretched); Root -> C (point anchors) -> D (stretched).
    const struct
    {
        const char* name;
        std::function<void(RectTransform&)> change;
        std::vector<std::string> dimensions;
        // Elements whose local position moved: their first notification is 0x101.
        std::vector<std::string> moved;
    } cases[] = {
        {"anchored position only", [](RectTransform& r) { r.SetAnchoredPosition(Vector2f(4.0f, 5.0f)); }, {}, {"Root"}},
        {"size delta", [](RectTransform& r) { r.SetSizeDelta(Vector2f(300.0f, 120.0f)); }, {"B", "A", "Root"}, {}},
        // A's pivot moves with Root's rectangle but A keeps its own: the descent stops at A.
        {"pivot", [](RectTransform& r) { r.SetPivot(Vector2f(0.0f, 0.0f)); }, {"Root"}, {"A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform& root = Element("Root");
        RectTransform& a = Element("A", &root);
        Stretch(a);
        RectTransform& b = Element("B", &a);
        Stretch(b);
        RectTransform& cElement = Element("C", &root);
        cElement.SetAnchoredPosition(Vector2f(1.0f, 1.0f));
        RectTransform& d = Element("D", &cElement);
        Stretch(d);
        const Rectf before = d.GetRect();
        TestLayoutRecorder::s_Received.clear();

        c.change(root);
        EXPECT_EQ(c.dimensions, Received("OnRectTransformDimensionsChange"));
        for (const std::string& name : c.moved) {
            SCOPED_TRACE(name);
            EXPECT_EQ(std::vector<int32_t>{kMoved}, ChangedFlags(name));
        }
        // C's rectangle kept its size, so D was not recomputed: it only hears of its
        // ancestors' moves (bit 0x10).
        for (int32_t flags : ChangedFlags("D"))
            EXPECT_NE(0, flags & 0x10);
        ExpectRect(before, d.GetRect());
        DestroyObjectImmediate(&root.GetGameObject());
        m_Roots.clear();
    }
}

TEST_F(RectTransformTest, PositionsSetFromOutsideMoveTheAnchoredPosition)
{
    RectTransform& root = Element("Root");
    root.SetSizeDelta(Vector2f(200.0f, 100.0f));
    RectTransform& child = Element("Child", &root);
    child.SetAnchorMin(Vector2f(0.0f, 0.0f));
    child.SetAnchorMax(Vector2f(0.0f, 0.0f));
    child.SetAnchoredPosition(Vector2f(10.0f, 20.0f));
    const Vector3f pivot = child.GetLocalPosition();
    EXPECT_EQ(Vector3f(-90.0f, -30.0f, 0.0f), pivot);

    child.SetLocalPosition(Vector3f(5.0f, 6.0f, 7.0f));
    EXPECT_EQ(Vector2f(10.0f + 5.0f - pivot.x, 20.0f + 6.0f - pivot.y), child.GetAnchoredPosition());
    EXPECT_EQ(Vector3f(5.0f, 6.0f, 7.0f), child.GetLocalPosition());
    ExpectRect(Rectf(-50.0f, -50.0f, 100.0f, 100.0f), child.GetRect());
}

TEST_F(RectTransformTest, ReparentingKeepsSizeAndWorldPosition)
{
    RectTransform& first = Element("First");
    first.SetSizeDelta(Vector2f(300.0f, 200.0f));
    first.SetLocalPosition(Vector3f(12.0f, -8.0f, 0.0f));
    RectTransform& second = Element("Second");
    second.SetSizeDelta(Vector2f(80.0f, 40.0f));
    second.SetPivot(Vector2f(0.0f, 1.0f));
    second.SetLocalScale(Vector3f(2.0f, 0.5f, 1.0f));
    second.SetLocalPosition(Vector3f(-30.0f, 5.0f, 0.0f));
    GameObject* plain = CreateGameObjectWithTransform("Plain");
    m_Roots.push_back(plain->GetInstanceID());
    plain->GetTransform()->SetLocalPosition(Vector3f(3.0f, 3.0f, 0.0f));

    RectTransform& item = Element("Item", &first);
    item.SetAnchorMin(Vector2f(0.1f, 0.2f));
    item.SetAnchorMax(Vector2f(0.6f, 0.9f));
    item.SetSizeDelta(Vector2f(-20.0f, 10.0f));
    item.SetAnchoredPosition(Vector2f(7.0f, 9.0f));

    for (Transform* parent : {static_cast<Transform*>(&second), plain->GetTransform(), static_cast<Transform*>(nullptr),
                              static_cast<Transform*>(&first)}) {
        SCOPED_TRACE(parent != nullptr ? parent->GetGameObject().GetName() : "no parent");
        const Rectf rect = item.GetRect();
        const Vector3f world = item.GetPosition();
        ASSERT_TRUE(item.SetParent(parent, true));
        EXPECT_NEAR(rect.width, item.GetRect().width, 1e-4);
        EXPECT_NEAR(rect.height, item.GetRect().height, 1e-4);
        EXPECT_NEAR(world.x, item.GetPosition().x, 1e-4);
        EXPECT_NEAR(world.y, item.GetPosition().y, 1e-4);
        EXPECT_NEAR(world.z, item.GetPosition().z, 1e-4);
    }
    if (item.GetParent() == nullptr)
        m_Roots.push_back(item.GetGameObject().GetInstanceID());
}

TEST_F(RectTransformTest, RemovalIsBroadcastToTheSubtree)
{
    RectTransform& root = Element("Root");
    Element("Child", &root);
    Element("Grandchild", root.GetChild(0));
    TestLayoutRecorder::s_Received.clear();
    // What destroying the component on an active GameObject does before the destruction.
    root.Deactivate(1);
    EXPECT_EQ((std::vector<std::string>{"Root", "Child", "Grandchild"}), Received("OnRectTransformRemoved"));
    TestLayoutRecorder::s_Received.clear();
    root.Deactivate(2);
    EXPECT_TRUE(Received("OnRectTransformRemoved").empty());
}

TEST_F(RectTransformTest, QuietAwakeModesRecomputeWithoutMessages)
{
    const struct
    {
        int mode;
        bool notifies;
    } modes[] = {{0x1, false}, {0x4, false}, {0x8, false}, {0x5, false}, {16, true}};
    RectTransform& root = Element("Root");
    root.SetAnchoredPosition(Vector2f(2.0f, 3.0f));
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        root.SetLocalPositionNoNotify(Vector3f(40.0f, 50.0f, 1.0f));
        TestLayoutRecorder::s_Received.clear();
        root.AwakeAfterLoad(m.mode);
        EXPECT_EQ(Vector3f(2.0f, 3.0f, 1.0f), root.GetLocalPosition());
        EXPECT_EQ(m.notifies, !ChangedFlags("Root").empty());
        EXPECT_TRUE(Received("OnRectTransformDimensionsChange").empty());
    }
}

TEST_F(RectTransformTest, ResetFromContextFollowsTheSpriteBeside)
{
    RectTransform& bare = Element("Bare");
    bare.ResetFromContext();
    EXPECT_EQ(Vector2f(100.0f, 100.0f), bare.GetSizeDelta());

    RectTransform& element = Element("Sprite");
    SpriteRenderer* renderer =
        static_cast<SpriteRenderer*>(AddComponent(element.GetGameObject(), SpriteRenderer::kClassID));
    ASSERT_NE(renderer, nullptr);
    element.ResetFromContext();
    EXPECT_EQ(Vector2f(1.0f, 1.0f), element.GetSizeDelta());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), element.GetPivot());

    // 64 x 32 pixels at 32 per unit, pivot a quarter from the left.
    Sprite* sprite =
        static_cast<Sprite*>(CreateObjectByClassID(Sprite::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    sprite->Create(nullptr, Rectf(0.0f, 0.0f, 64.0f, 32.0f), Vector2f(0.25f, 0.5f), 0, kSpriteMeshTypeFullRect,
                   Vector4f(0.0f, 0.0f, 0.0f, 0.0f), false, 32.0f, 0.0f);
    renderer->SetSprite(sprite->GetInstanceID());
    element.ResetFromContext();
    EXPECT_EQ(Vector2f(2.0f, 1.0f), element.GetSizeDelta());
    EXPECT_FLOAT_EQ(0.25f, element.GetPivot().x);
    EXPECT_FLOAT_EQ(0.5f, element.GetPivot().y);
    renderer->SetSprite(0);
    DestroyObjectImmediate(sprite);
}

TEST_F(RectTransformTest, NotANumberPropagatesWithoutHarm)
{
    RectTransform& root = Element("Root");
    RectTransform& child = Element("Child", &root);
    Stretch(child);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    root.SetSizeDelta(Vector2f(nan, 10.0f));
    EXPECT_TRUE(std::isnan(root.GetRect().width));
    EXPECT_TRUE(std::isnan(child.GetRect().width));
    EXPECT_EQ(10.0f, child.GetRect().height);
    // A value stored from it stays not a number: a position set from outside is absorbed
    // against the parent's rectangle.
    child.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(std::isnan(child.GetAnchoredPosition().x));
    root.SetSizeDelta(Vector2f(50.0f, 10.0f));
    EXPECT_EQ(50.0f, child.GetRect().width);
    EXPECT_EQ(10.0f, child.GetRect().height);
}

namespace {
std::vector<int32_t> gReapplied;
void RecordReapply(RectTransform& rect)
{
    gReapplied.push_back(rect.GetInstanceID());
}
} // namespace

TEST_F(RectTransformTest, DrivenPropertiesAreReappliedOnlyWithAScriptingManager)
{
    RectTransform& element = Element("Element");
    UI::SetReapplyDrivenPropertiesFunction(&RecordReapply);
    gReapplied.clear();
    element.AwakeAfterLoad(4);
    element.Deactivate(2);
    EXPECT_TRUE(gReapplied.empty());

    GameObject* manager = CreateGameObjectWithTransform("Stand-in scripting manager");
    m_Roots.push_back(manager->GetInstanceID());
    Object* previous = GetManagerPtrFromContext(ManagerContext::kScriptAssemblyManager);
    SetManagerInContext(ManagerContext::kScriptAssemblyManager, manager);
    element.AwakeAfterLoad(4);
    element.Deactivate(2);
    SetManagerInContext(ManagerContext::kScriptAssemblyManager, previous);
    UI::SetReapplyDrivenPropertiesFunction(nullptr);
    EXPECT_EQ((std::vector<int32_t>{element.GetInstanceID(), element.GetInstanceID()}), gReapplied);
}
