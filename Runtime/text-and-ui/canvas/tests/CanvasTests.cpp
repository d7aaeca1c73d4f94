// Canvases through the player loop over the recording device: defaults, the root list's
// order, the fit of root canvases to their screen or camera (hooks 6, 30 and 39), group
// alphas and the overlay pass of each display (hook 43).
#include <cmath>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/text-and-ui/canvas/tests/CanvasTestSupport.h"

using UI::Canvas;
using UI::CanvasGroup;

namespace {

float GUIZTestMode()
{
    const FastPropertyName name("vorla_GUIZTestMode");
    const ShaderPropertySheet& sheet = GetGlobalShaderPassState().properties;
    const int32_t entry = sheet.FindEntry(kShaderPropFloat, name.GetIndex());
    return entry >= 0 ? sheet.GetFloatValue(entry) : -1.0f;
}

} // namespace

TEST_F(CanvasTest, ANewCanvasHasItsDefaults)
{
    GameObject& gameObject = MakeUIObject("Canvas", nullptr);
    Canvas& canvas = *static_cast<Canvas*>(AddComponent(gameObject, Canvas::kClassID));
    EXPECT_EQ(canvas.GetStoredRenderMode(), Canvas::kWorldSpace);
    EXPECT_EQ(canvas.GetRenderMode(), Canvas::kWorldSpace);
    EXPECT_EQ(canvas.GetPlaneDistance(), 100.0f);
    EXPECT_EQ(canvas.GetScaleFactor(), 1.0f);
    EXPECT_EQ(canvas.GetReferencePixelsPerUnit(), 100.0f);
    EXPECT_TRUE(canvas.GetReceivesEvents());
    EXPECT_FALSE(canvas.GetOverrideSorting());
    EXPECT_TRUE(canvas.IsRootCanvas());
    EXPECT_EQ(RootNames(), std::vector<std::string>{"Canvas"});
    EXPECT_EQ(canvas.GetRenderOrder(), 0);
}

TEST_F(CanvasTest, TheConsistencyCheckFloorsTheScaleAndGivesARectTransform)
{
    GameObject* gameObject = CreateGameObjectWithTransform("Plain");
    m_Objects.push_back(gameObject->GetInstanceID());
    // Without the relation checks, as a damaged file may hold it: a canvas on a plain transform.
    Canvas& canvas = *static_cast<Canvas*>(AddComponentUnchecked(*gameObject, Canvas::kClassID, nullptr, nullptr));
    canvas.SetScaleFactor(0.0f);
    ASSERT_EQ(canvas.GetScaleFactor(), 0.0001f);
    ASSERT_EQ(gameObject->FindComponentOfType(UI::RectTransform::kClassID), nullptr);

    canvas.CheckConsistency();
    EXPECT_EQ(canvas.GetScaleFactor(), 0.001f);
    Component* rect = gameObject->FindComponentOfType(UI::RectTransform::kClassID);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(canvas.GetTransformPtr(), rect);
    int transforms = 0;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        if (IsDerivedFrom(gameObject->GetComponentAtIndex(i), Transform::kClassID))
            ++transforms;
    EXPECT_EQ(transforms, 1);
    EXPECT_TRUE(canvas.IsRootCanvas());
    EXPECT_EQ(RootNames(), std::vector<std::string>{"Plain"});

    // A second check changes nothing more.
    canvas.CheckConsistency();
    EXPECT_EQ(gameObject->FindComponentOfType(UI::RectTransform::kClassID), rect);
}

TEST_F(CanvasTest, RootCanvasesDrawInModeOrderThenByTheirKeys)
{
    struct Root
    {
        const char* name;
        int mode;
        int order;
        float planeDistance;
        bool camera;
    };
    // Run-time instance ids count down: a later canvas has the lower id.
    const struct
    {
        const char* what;
        std::vector<Root> canvases;
        std::vector<std::string> expected;
    } cases[] = {
        {"overlay orders", {{"A", 0, 5, 100, false}, {"B", 0, -2, 100, false}}, {"B", "A"}},
        {"equal overlay orders", {{"A", 0, 1, 100, false}, {"B", 0, 1, 100, false}}, {"B", "A"}},
        {"camera mode without a camera is overlay",
         {{"World", 2, 0, 100, false}, {"NoCamera", 1, 3, 100, false}, {"Overlay", 0, 1, 100, false}},
         {"Overlay", "NoCamera", "World"}},
        {"plane distances",
         {{"Near", 1, 0, 10, true}, {"Far", 1, 0, 100, true}, {"Top", 0, 0, 100, false}},
         {"Top", "Far", "Near"}},
        {"world space by id", {{"W1", 2, 9, 100, false}, {"W2", 2, -9, 100, false}}, {"W2", "W1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Root& root : c.canvases) {
            Canvas& canvas = MakeCanvas(root.name, root.mode);
            if (root.camera)
                canvas.SetWorldCamera(&MakeCamera("Camera"));
            canvas.SetPlaneDistance(root.planeDistance);
            canvas.SetSortingOrder(root.order);
        }
        UI::GetCanvasManagerPtr()->SortRootCanvases();
        PlayerLoop();
        EXPECT_EQ(RootNames(), c.expected);
        TearDown();
        SetUp();
    }
}

TEST_F(CanvasTest, NestedCanvasesJoinTheRootListWithOverrideSorting)
{
    Canvas& root = MakeCanvas("Root", Canvas::kScreenSpaceOverlay);
    root.SetSortingOrder(2);
    Canvas& other = MakeCanvas("Other", Canvas::kScreenSpaceOverlay);
    other.SetSortingOrder(4);
    Canvas& nested = MakeCanvas("Nested", Canvas::kWorldSpace, root.GetGameObjectPtr());
    PlayerLoop();
    EXPECT_EQ(nested.GetParentCanvas(), &root);
    EXPECT_EQ(root.GetNestedCanvases().size(), 1u);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Root", "Other"}));
    // The root's mode and order count for the nested canvas.
    EXPECT_EQ(nested.GetRenderMode(), Canvas::kScreenSpaceOverlay);
    EXPECT_EQ(nested.GetSortingOrder(), 2);
    EXPECT_EQ(nested.GetRenderOrder(), 2);

    // Without override sorting the order is not the nested canvas's to set.
    nested.SetSortingOrder(9);
    EXPECT_EQ(nested.GetSortingOrder(), 2);

    nested.SetOverrideSorting(true);
    nested.SetSortingOrder(9);
    PlayerLoop();
    EXPECT_TRUE(root.GetNestedCanvases().empty());
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Root", "Other", "Nested"}));
    EXPECT_EQ(nested.GetParentCanvas(), &root);
    nested.SetSortingOrder(3);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Root", "Nested", "Other"}));

    // Turned off again: back in the parent's list.
    nested.SetOverrideSorting(false);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Root", "Other"}));
    EXPECT_EQ(root.GetNestedCanvases().size(), 1u);

    // A disabled canvas leaves every list; enabled again it finds its parent.
    nested.SetEnabled(false);
    EXPECT_TRUE(root.GetNestedCanvases().empty());
    EXPECT_EQ(nested.GetParentCanvas(), nullptr);
    nested.SetEnabled(true);
    EXPECT_EQ(nested.GetParentCanvas(), &root);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Root", "Other"}));

    // Destroying the parent canvas's component makes the child a root.
    DestroyObjectImmediate(&root);
    EXPECT_EQ(nested.GetParentCanvas(), nullptr);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Other", "Nested"}));
}

TEST_F(CanvasTest, ACanvasAddedOrMovedUnderACanvasFindsItsParentAtOnce)
{
    // Scripts add a canvas under another, or move one there, and set its sorting in the same
    // frame: the parent must be known before the next loop, or the setter is dropped.
    Canvas& root = MakeCanvas("Root", Canvas::kScreenSpaceOverlay);
    PlayerLoop();
    GameObject& added = MakeUIObject("Added", root.GetGameObjectPtr());
    Canvas& nested = *static_cast<Canvas*>(AddComponent(added, Canvas::kClassID));
    EXPECT_EQ(nested.GetParentCanvas(), &root);
    EXPECT_EQ(root.GetNestedCanvases().size(), 1u);
    EXPECT_EQ(RootNames(), std::vector<std::string>{"Root"});
    nested.SetOverrideSorting(true);
    EXPECT_TRUE(nested.GetOverrideSorting());
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Root", "Added"}));

    // A root canvas moved under the nested one finds it; moved back out it is a root again.
    Canvas& moved = MakeCanvas("Moved", Canvas::kScreenSpaceOverlay);
    PlayerLoop();
    moved.GetTransformPtr()->SetParent(nested.GetTransformPtr(), false);
    EXPECT_EQ(moved.GetParentCanvas(), &nested);
    EXPECT_EQ(nested.GetNestedCanvases().size(), 1u);
    moved.SetOverrideSorting(true);
    EXPECT_TRUE(moved.GetOverrideSorting());
    moved.GetTransformPtr()->SetParent(nullptr, false);
    EXPECT_EQ(moved.GetParentCanvas(), nullptr);
    EXPECT_TRUE(nested.GetNestedCanvases().empty());
    PlayerLoop();
}

TEST_F(CanvasTest, AnOverlayRootFitsTheScreenThroughTheLoop)
{
    Canvas& canvas = MakeCanvas("Overlay", Canvas::kScreenSpaceOverlay);
    UI::RectTransform& rect = Rect(canvas);
    rect.SetLocalPositionNoNotify(Vector3f(1.0f, 2.0f, 7.0f));
    rect.SetAnchorMin(Vector2f(0.2f, 0.2f));
    canvas.SetScaleFactor(2.0f);
    // Disturbed after the setter's refit: hook 6 or 30 puts it back.
    rect.SetSizeDelta(Vector2f(5.0f, 5.0f));
    rect.SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    PlayerLoop();
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(320.0f, 568.0f));
    EXPECT_EQ(rect.GetLocalScale(), Vector3f(2.0f, 2.0f, 1.0f));
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(320.0f, 568.0f));
    EXPECT_EQ(rect.GetPivot(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(rect.GetAnchorMin(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(rect.GetAnchorMax(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(rect.GetLocalPosition().z, 0.0f);

    // The scale factor's floor; NaN changes nothing.
    canvas.SetScaleFactor(0.0f);
    EXPECT_EQ(canvas.GetScaleFactor(), 0.0001f);
    canvas.SetScaleFactor(NAN);
    EXPECT_EQ(canvas.GetScaleFactor(), 0.0001f);
    canvas.SetScaleFactor(1.0f);

    // A second display's size counts for a canvas targeting it; display 0 keeps the screen.
    const int widths[] = {100, 800};
    const int heights[] = {100, 600};
    SetPlatformDisplays(2, widths, heights);
    PlayerLoop();
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(640.0f, 1136.0f));
    canvas.SetTargetDisplay(1);
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(800.0f, 600.0f));
    // Beyond the displays: the screen's size, never an index.
    canvas.SetTargetDisplay(5);
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(640.0f, 1136.0f));
}

TEST_F(CanvasTest, ACameraRootFitsItsCameraAndStandsInFrontOfIt)
{
    Camera& camera = MakeCamera("Camera");
    camera.SetFieldOfView(60.0f);
    camera.GetTransformPtr()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Canvas& canvas = MakeCanvas("CameraCanvas", Canvas::kScreenSpaceCamera);
    canvas.SetWorldCamera(&camera);
    EXPECT_EQ(canvas.GetRenderMode(), Canvas::kScreenSpaceCamera);
    PlayerLoop();
    UI::RectTransform& rect = Rect(canvas);
    const float unitsPerPixel = 2.0f * 100.0f * std::tan(60.0f * 0.5f / 360.0f * 2.0f * 3.1415927f) / 1136.0f;
    EXPECT_FLOAT_EQ(unitsPerPixel, 200.0f * std::tan(3.1415927f / 6.0f) / 1136.0f);
    for (float component : {rect.GetLocalScale().x, rect.GetLocalScale().y, rect.GetLocalScale().z})
        EXPECT_FLOAT_EQ(component, unitsPerPixel);
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(640.0f, 1136.0f));
    // Hook 39 keeps it at plane distance in front of the camera.
    camera.GetTransformPtr()->SetPosition(Vector3f(-4.0f, 0.0f, 10.0f));
    PlayerLoop();
    EXPECT_EQ(rect.GetPosition(), Vector3f(-4.0f, 0.0f, 110.0f));

    // An orthographic camera: 2 * size world units over the viewport's height.
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5.0f);
    canvas.SetScaleFactor(2.0f);
    EXPECT_EQ(rect.GetLocalScale().x, 10.0f / 1136.0f * 2.0f);
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(320.0f, 568.0f));
}

TEST_F(CanvasTest, ACameraBelowItsCanvasIsNotFollowed)
{
    Canvas& canvas = MakeCanvas("CameraCanvas", Canvas::kScreenSpaceCamera);
    Camera& camera = MakeCamera("Camera", canvas.GetGameObjectPtr());
    canvas.SetWorldCamera(&camera);
    Rect(canvas).SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    camera.GetTransformPtr()->SetLocalPosition(Vector3f(0.0f, 0.0f, -10.0f));
    const Vector3f before = Rect(canvas).GetPosition();
    PlayerLoop();
    EXPECT_EQ(Rect(canvas).GetPosition(), before);
    EXPECT_EQ(canvas.AlignToCamera(), 0u);
}

TEST_F(CanvasTest, GroupAlphasMultiplyUpToTheCanvas)
{
    Canvas& canvas = MakeCanvas("Canvas", Canvas::kScreenSpaceOverlay);
    GameObject& outer = MakeUIObject("Outer", canvas.GetGameObjectPtr());
    GameObject& inner = MakeUIObject("Inner", &outer);
    GameObject& leaf = MakeUIObject("Leaf", &inner);
    CanvasGroup& outerGroup = AddGroup(outer, 0.5f);
    CanvasGroup& innerGroup = AddGroup(inner, 0.5f);
    Transform* stop = canvas.GetTransformPtr();
    EXPECT_EQ(UI::ComputeGroupAlpha(leaf.GetTransform(), stop, 1.0f), 0.25f);

    // A disabled group contributes nothing, also on an active GameObject.
    innerGroup.SetEnabled(false);
    EXPECT_EQ(UI::ComputeGroupAlpha(leaf.GetTransform(), stop, 1.0f), 0.5f);
    innerGroup.SetEnabled(true);

    // Groups on the canvas's own GameObject count in the canvas alpha only; ignoring the
    // parent groups cuts off the groups and the canvas alpha above.
    CanvasGroup& canvasGroup = AddGroup(*canvas.GetGameObjectPtr(), 0.8f);
    EXPECT_EQ(UI::ComputeGroupAlpha(leaf.GetTransform(), stop, 1.0f), 0.25f);
    EXPECT_EQ(canvas.GetCanvasAlpha(), 0.8f);
    Canvas& nested = MakeCanvas("Nested", Canvas::kWorldSpace, &leaf);
    EXPECT_EQ(nested.GetParentCanvas(), &canvas);
    EXPECT_FLOAT_EQ(nested.GetCanvasAlpha(), 0.25f * 0.8f);
    innerGroup.SetIgnoreParentGroups(true);
    EXPECT_EQ(nested.GetCanvasAlpha(), 0.5f);
    EXPECT_EQ(UI::ComputeGroupAlpha(leaf.GetTransform(), stop, 1.0f), 0.5f);
    (void)outerGroup;
    (void)canvasGroup;
}

TEST_F(CanvasTest, GroupAlphaIsClampedAndTold)
{
    Canvas& canvas = MakeCanvas("Canvas", Canvas::kScreenSpaceOverlay);
    GameObject& panel = MakeUIObject("Panel", canvas.GetGameObjectPtr());
    GameObject& child = MakeUIObject("Child", &panel);
    AddComponent(child, TestCanvasMessageRecorder::kClassID);
    CanvasGroup& group = AddGroup(panel, 1.0f);
    TestCanvasMessageRecorder::s_Received.clear();

    group.SetAlpha(1.5f);
    EXPECT_EQ(group.GetAlpha(), 1.0f);
    EXPECT_EQ(TestCanvasMessageRecorder::s_Received, std::vector<std::string>{"OnCanvasGroupChanged Child"});
    // Equal to the stored value: nothing.
    group.SetAlpha(1.0f);
    group.SetAlpha(-3.0f);
    EXPECT_EQ(group.GetAlpha(), 0.0f);
    EXPECT_EQ(TestCanvasMessageRecorder::s_Received.size(), 2u);

    // An inactive group sends nothing.
    TestCanvasMessageRecorder::s_Received.clear();
    panel.SetActive(false);
    group.SetAlpha(0.5f);
    EXPECT_EQ(group.GetAlpha(), 0.5f);
    EXPECT_TRUE(TestCanvasMessageRecorder::s_Received.empty());
}

TEST_F(CanvasTest, TheOverlayPassClearsStencilAndDrawsEachDisplaysCanvases)
{
    Canvas& first = MakeCanvas("First", Canvas::kScreenSpaceOverlay);
    Canvas& second = MakeCanvas("Second", Canvas::kScreenSpaceOverlay);
    second.SetSortingOrder(-1);
    Canvas& onDisplay1 = MakeCanvas("OnDisplay1", Canvas::kScreenSpaceOverlay);
    onDisplay1.SetTargetDisplay(1);
    Canvas& nowhere = MakeCanvas("Nowhere", Canvas::kScreenSpaceOverlay);
    nowhere.SetTargetDisplay(7);
    MakeCanvas("World", Canvas::kWorldSpace);

    const auto visits = [] {
        std::vector<std::pair<int, int32_t>> out;
        for (const auto& visit : UI::GetCanvasManagerPtr()->GetOverlayVisits())
            out.emplace_back(visit.display, visit.canvasInstanceID);
        return out;
    };

    m_Device->ClearEntries();
    PlayerLoop();
    const int clear = FindEntry("Clear(4, (0, 0, 0, 0), 1, 0)");
    ASSERT_GE(clear, 0);
    EXPECT_EQ(FindEntry("SetViewport(", clear), FindEntry("SetViewport(0, 0, 640, 1136)", clear));
    EXPECT_EQ(GUIZTestMode(), 8.0f);
    // One display: display 1's canvas and the one beyond the displays draw nowhere.
    EXPECT_EQ(visits(),
              (std::vector<std::pair<int, int32_t>>{{0, second.GetInstanceID()}, {0, first.GetInstanceID()}}));

    const int widths[] = {100, 800};
    const int heights[] = {100, 600};
    SetPlatformDisplays(2, widths, heights);
    m_Device->ClearEntries();
    PlayerLoop();
    const int clear0 = FindEntry("Clear(4, (0, 0, 0, 0), 1, 0)");
    ASSERT_GE(clear0, 0);
    // Display 0 keeps the screen's size, display 1 its own.
    EXPECT_EQ(FindEntry("SetViewport(", clear0), FindEntry("SetViewport(0, 0, 640, 1136)", clear0));
    const int clear1 = FindEntry("Clear(4, (0, 0, 0, 0), 1, 0)", clear0 + 1);
    ASSERT_GT(clear1, clear0);
    EXPECT_EQ(FindEntry("SetViewport(", clear1), FindEntry("SetViewport(0, 0, 800, 600)", clear1));
    EXPECT_EQ(visits(), (std::vector<std::pair<int, int32_t>>{
                            {0, second.GetInstanceID()}, {0, first.GetInstanceID()}, {1, onDisplay1.GetInstanceID()}}));
    EXPECT_EQ(GUIZTestMode(), 8.0f);
}

TEST_F(CanvasTest, StandaloneCameraRendersRunTheCanvasHooks)
{
    // The manager fills the stand-alone hooks and the loop's canvas slots.
    const PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    for (int slot : {6, 30, 39, 40, 41, 42})
        EXPECT_NE(loop.slots[slot], nullptr) << slot;
    EXPECT_NE(loop.displayHook, nullptr);
    EXPECT_NE(loop.standaloneCameraFirst, nullptr);
    EXPECT_NE(loop.standaloneCameraSecond, nullptr);

    Camera& camera = MakeCamera("Camera");
    camera.GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, -5.0f));
    Canvas& canvas = MakeCanvas("CameraCanvas", Canvas::kScreenSpaceCamera);
    canvas.SetWorldCamera(&camera);
    camera.GetTransformPtr()->SetPosition(Vector3f(0.0f, 3.0f, 0.0f));
    camera.StandaloneRender(0, nullptr, nullptr);
    EXPECT_EQ(Rect(canvas).GetPosition(), Vector3f(0.0f, 3.0f, 100.0f));
    EXPECT_EQ(GUIZTestMode(), 4.0f);
}

TEST_F(CanvasTest, TheDefaultMaterialsAreMadeOnce)
{
    const struct
    {
        Material* (*get)();
        const char* name;
    } cases[] = {{&Canvas::GetDefaultCanvasMaterial, "Default UI Material"},
                 {&Canvas::GetETC1SupportedCanvasMaterial, "ETC1 Supported UI Material"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Material* material = c.get();
        ASSERT_NE(material, nullptr);
        EXPECT_STREQ(material->GetName(), c.name);
        EXPECT_EQ(material->GetHideFlags(), 61);
        EXPECT_EQ(c.get(), material);
    }
    EXPECT_NE(Canvas::GetDefaultCanvasMaterial(), Canvas::GetETC1SupportedCanvasMaterial());

    // A destroyed kept material is made again on the next request; the test leaves none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DestroySingleObject(c.get());
        Material* again = c.get();
        ASSERT_NE(again, nullptr);
        EXPECT_STREQ(again->GetName(), c.name);
        DestroySingleObject(again);
    }
}
