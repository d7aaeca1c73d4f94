// The managed Canvas and CanvasGroup from a script's Update in the player loop: settings
// read on the root or the overriding ancestor, the 16-bit sorting order, the null receiver,
// the group's flags and raycast filter, and the will-render event the canvas manager raises
// once per frame before batching (what a handler changes is in that frame's batches; a
// throwing handler is logged and batching goes on); the renderer's vertex-stream
// conversions between UI vertices and attribute lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/text-and-ui/RectTransform.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/CanvasGroup.h"
#include "Runtime/text-and-ui/canvas/CanvasManager.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"
#include "Scripting/VorlaEngine/ui/RectTransformUtility.h"

namespace CanvasLevelScripts {

// On its first dimension message it destroys its own game object, or its parent's.
bool gDestroyParent = false;
int gDimensionMessages = 0;
class DimensionsDestroyer : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(DimensionsDestroyer, VorlaEngine::ScriptBehaviour)
    void OnRectTransformDimensionsChange()
    {
        ++gDimensionMessages;
        Ref<VorlaEngine::Transform> transform = get_transform();
        VorlaEngine::Object::DestroyImmediate(gDestroyParent ? transform->get_parent()->get_gameObject()
                                                             : get_gameObject());
    }
};

} // namespace CanvasLevelScripts

TARNIC_DEFINE_CLASS(CanvasLevelScripts::DimensionsDestroyer, "CanvasLevelScripts", "DimensionsDestroyer",
                    [](TarnicClassBuilder& b) {
                        TARNIC_METHOD(b, CanvasLevelScripts::DimensionsDestroyer, OnRectTransformDimensionsChange);
                    })

namespace VorlaEngine::canvas_level_tests {
using EngineApiObjects::Probe;
using EngineApiObjects::Thrown;

namespace {

int gWillRender = 0;
void CountWillRender()
{
    ++gWillRender;
}
void ThrowOnWillRender()
{
    tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "the handler failed");
}
// Shows or hides the element by its alpha, as the frame's handler asks.
UI::CanvasRenderer* gToggled = nullptr;
bool gShow = false;
void ToggleOnWillRender()
{
    gToggled->SetColor(ColorRGBA(1.0f, 1.0f, 1.0f, gShow ? 1.0f : 0.0f));
}

class ScriptCanvas : public ProbeLevelTest
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        ProbeLevelTest::SetUp();
        gWillRender = 0;
        LoadProbes();
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (::Object* object = ::Object::IDToPointer(*it))
                DestroyObjectImmediate(static_cast<::GameObject*>(object));
        Canvas::GetStatics().willRenderCanvases = nullptr;
        ProbeLevelTest::TearDown();
        SetGfxDevice(m_Previous);
    }
    UI::Canvas& MakeCanvas(const char* name, ::GameObject* parent = nullptr)
    {
        ::GameObject* gameObject = CreateGameObject(name, "RectTransform", nullptr);
        if (parent != nullptr)
            gameObject->GetTransform()->SetParent(parent->GetTransform(), false);
        else
            m_Objects.push_back(gameObject->GetInstanceID());
        auto* canvas = static_cast<UI::Canvas*>(AddComponent(*gameObject, UI::Canvas::kClassID));
        canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
        return *canvas;
    }
    template <class T> static T* Managed(::Object& object) { return static_cast<T*>(GetManagedWrapper(&object)); }

    GfxDeviceRecording m_Device;
    GfxDevice* m_Previous = nullptr;
    std::vector<int32_t> m_Objects;
};

} // namespace

TEST_F(ScriptCanvas, NestedCanvasesReadTheRootOrTheOverridingAncestor)
{
    UI::Canvas& root = MakeCanvas("Root");
    UI::Canvas& middle = MakeCanvas("Middle", root.GetGameObjectPtr());
    UI::Canvas& leaf = MakeCanvas("Leaf", middle.GetGameObjectPtr());
    Frame();
    InUpdate([&](Probe&) {
        Canvas* managedRoot = Managed<Canvas>(root);
        Canvas* managedMiddle = Managed<Canvas>(middle);
        Canvas* managedLeaf = Managed<Canvas>(leaf);
        ASSERT_NE(managedLeaf, nullptr);
        EXPECT_TRUE(managedRoot->get_isRootCanvas());
        EXPECT_FALSE(managedLeaf->get_isRootCanvas());
        EXPECT_EQ(managedLeaf->get_rootCanvas().Get(), managedRoot);

        managedRoot->set_scaleFactor(2.0f);
        EXPECT_FLOAT_EQ(managedLeaf->get_scaleFactor(), 2.0f) << "the root's";
        managedLeaf->set_scaleFactor(5.0f);
        EXPECT_FLOAT_EQ(managedRoot->get_scaleFactor(), 5.0f) << "set on the root";

        managedRoot->set_sortingOrder(70000);
        EXPECT_EQ(managedRoot->get_sortingOrder(), 4464) << "cut to 16 bits";
        managedRoot->set_sortingOrder(-1);
        EXPECT_EQ(managedRoot->get_sortingOrder(), -1);
        EXPECT_EQ(managedLeaf->get_sortingOrder(), -1) << "no override: the root's";
        managedMiddle->set_overrideSorting(true);
        managedMiddle->set_sortingOrder(7);
        EXPECT_TRUE(managedMiddle->get_overrideSorting());
        EXPECT_EQ(managedLeaf->get_sortingOrder(), 7) << "the overriding ancestor's";
        managedLeaf->set_sortingOrder(9);
        EXPECT_EQ(managedLeaf->get_sortingOrder(), 7) << "ignored without override";

        EXPECT_EQ(managedRoot->get_worldCamera().Get(), nullptr);
        managedRoot->set_worldCamera(nullptr);
    });

    // A wrapper whose canvas is gone throws the null-reference exception from the binding.
    UI::Canvas& gone = MakeCanvas("Gone");
    InUpdate([&](Probe&) {
        Ref<Canvas> wrapper = Managed<Canvas>(gone);
        DestroyObjectImmediate(gone.GetGameObjectPtr());
        EXPECT_EQ(Thrown([&] { wrapper->get_renderMode(); }), "System.NullReferenceException: ");
        EXPECT_EQ(Thrown([&] { wrapper->set_sortingOrder(1); }), "System.NullReferenceException: ");
    });
}

TEST_F(ScriptCanvas, TheGroupAnswersItsOwnFlagsAndItsRaycastFilterBlocks)
{
    UI::Canvas& root = MakeCanvas("Root");
    auto* group = static_cast<UI::CanvasGroup*>(AddComponent(root.GetGameObject(), UI::CanvasGroup::kClassID));
    ASSERT_NE(group, nullptr);
    InUpdate([&](Probe&) {
        CanvasGroup* managed = Managed<CanvasGroup>(*group);
        ASSERT_NE(managed, nullptr);
        managed->set_alpha(0.25f);
        EXPECT_FLOAT_EQ(group->GetAlpha(), 0.25f);
        EXPECT_FLOAT_EQ(managed->get_alpha(), 0.25f);
        EXPECT_EQ(managed->get_interactable(), group->GetInteractable());
        EXPECT_EQ(managed->get_ignoreParentGroups(), group->GetIgnoreParentGroups());
        EXPECT_EQ(managed->RaycastFilter(Vector2(), nullptr), group->GetBlocksRaycasts());
    });
}

TEST_F(ScriptCanvas, WillRenderCanvasesRunsOncePerFrameAndAThrowingHandlerIsLogged)
{
    MakeCanvas("Root");
    Frame();
    EXPECT_EQ(gWillRender, 0) << "no handler";
    Canvas::add_willRenderCanvases(TarnicNewStaticDelegate<Canvas::WillRenderCanvases, &CountWillRender>());
    Frame();
    Frame();
    EXPECT_EQ(gWillRender, 2);

    // A throwing first handler stops the later ones for that frame; the frame goes on.
    Canvas::GetStatics().willRenderCanvases = nullptr;
    Canvas::add_willRenderCanvases(TarnicNewStaticDelegate<Canvas::WillRenderCanvases, &ThrowOnWillRender>());
    Canvas::add_willRenderCanvases(TarnicNewStaticDelegate<Canvas::WillRenderCanvases, &CountWillRender>());
    LogCapture log;
    Frame();
    EXPECT_EQ(gWillRender, 2);
    EXPECT_TRUE(log.Contains("the handler failed"));
    InUpdate([](Probe&) {});
}

TEST_F(ScriptCanvas, ForceUpdateCanvasesRunsTheWillRenderHandlersOncePerCall)
{
    MakeCanvas("Root");
    Canvas::add_willRenderCanvases(TarnicNewStaticDelegate<Canvas::WillRenderCanvases, &CountWillRender>());
    Frame();
    const int perFrame = gWillRender;
    EXPECT_EQ(perFrame, 1);
    InUpdate([](Probe&) {
        const int before = gWillRender;
        Canvas::ForceUpdateCanvases();
        EXPECT_EQ(gWillRender, before + 1);
        Canvas::ForceUpdateCanvases();
        EXPECT_EQ(gWillRender, before + 2);
    });
    // The frame of the calls ran the handlers once more, itself.
    EXPECT_EQ(gWillRender, perFrame + 3);
}

TEST_F(ScriptCanvas, ADimensionHandlerThatDestroysItsParentOrItsCanvasEndsTheWalk)
{
    using CanvasLevelScripts::gDestroyParent;
    using CanvasLevelScripts::gDimensionMessages;
    ScriptingClassPtr destroyer = CanvasLevelScripts::DimensionsDestroyer::StaticClass();
    const int32_t width = GetScreenManager().GetWidth(), height = GetScreenManager().GetHeight();
    for (int repeat = 0; repeat < 20; ++repeat) {
        SCOPED_TRACE(repeat);
        // A stretched child destroys its parent when the parent's size delta changes.
        ::GameObject* parent = CreateGameObject("Parent", "RectTransform", nullptr);
        ::GameObject* child = CreateGameObject("Child", "RectTransform", nullptr);
        child->GetTransform()->SetParent(parent->GetTransform(), false);
        auto& childRect = *static_cast<UI::RectTransform*>(child->GetTransform());
        childRect.SetAnchorMin(Vector2f(0.0f, 0.0f));
        childRect.SetAnchorMax(Vector2f(1.0f, 1.0f));
        EngineString error;
        ASSERT_NE(nullptr, AddComponent(*child, 114, destroyer, &error)) << error.c_str();
        const int32_t parentID = parent->GetInstanceID(), childID = child->GetInstanceID();
        gDestroyParent = true;
        gDimensionMessages = 0;
        InUpdate([&](Probe&) {
            Managed<RectTransform>(*parent->GetTransform())->set_sizeDelta(Vector2(300.0f + repeat, 40.0f));
        });
        EXPECT_EQ(gDimensionMessages, 1);
        EXPECT_EQ(nullptr, ::Object::IDToPointer(parentID));
        EXPECT_EQ(nullptr, ::Object::IDToPointer(childID));

        // A root overlay canvas destroys itself when the screen size changes.
        UI::Canvas& canvas = MakeCanvas("Overlay");
        Frame();
        ASSERT_NE(nullptr, AddComponent(*canvas.GetGameObjectPtr(), 114, destroyer, &error)) << error.c_str();
        const int32_t canvasID = canvas.GetInstanceID();
        gDestroyParent = false;
        gDimensionMessages = 0;
        GetScreenManager().SetResolutionImmediate(640 + repeat, 480 - repeat, false, 0);
        Frame();
        EXPECT_EQ(gDimensionMessages, 1);
        EXPECT_EQ(nullptr, ::Object::IDToPointer(canvasID));
        EXPECT_EQ(0u, UI::GetCanvasManagerPtr()->GetRootCanvases().size());
        Frame();
    }
    GetScreenManager().SetResolutionImmediate(width, height, false, 0);
}

TEST_F(ScriptCanvas, WillRenderCanvasesRunsBeforeTheFramesBatchingWhichGoesOnAfterAThrow)
{
    UI::Canvas& root = MakeCanvas("Root");
    ::GameObject* element = CreateGameObject("Element", "RectTransform", "CanvasRenderer", nullptr);
    element->GetTransform()->SetParent(root.GetTransformPtr(), false);
    gToggled = static_cast<UI::CanvasRenderer*>(element->FindComponentOfType(UI::CanvasRenderer::kClassID));
    ::Mesh* mesh =
        static_cast<::Mesh*>(CreateObjectByClassID(::Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(10, 10, 0), Vector3f(0, 10, 0)};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(corners, 4);
    mesh->SetTriangles(indices, 6, 0, 0, ::Mesh::kIndices16Bit);
    mesh->RecalculateBounds();
    ::Material* material = ::Material::CreateMaterial(nullptr, 0);
    gToggled->SetMesh(mesh);
    gToggled->SetMaterialCount(1);
    gToggled->SetMaterial(material, 0);
    const auto drawCalls = [&] {
        root.WaitForBatchJobs();
        return root.GetBatchSet().drawCalls.size();
    };
    Frame();
    ASSERT_EQ(drawCalls(), 1u);

    // What the handler changes is in the same frame's batches.
    Canvas::add_willRenderCanvases(TarnicNewStaticDelegate<Canvas::WillRenderCanvases, &ToggleOnWillRender>());
    for (const bool show : {false, true, false}) {
        gShow = show;
        Frame();
        EXPECT_EQ(drawCalls(), show ? 1u : 0u) << "shown " << show;
    }

    // A throwing handler: the change made before the frame is batched all the same.
    Canvas::GetStatics().willRenderCanvases = nullptr;
    Canvas::add_willRenderCanvases(TarnicNewStaticDelegate<Canvas::WillRenderCanvases, &ThrowOnWillRender>());
    gToggled->SetColor(ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f));
    LogCapture log;
    Frame();
    EXPECT_TRUE(log.Contains("the handler failed"));
    EXPECT_EQ(drawCalls(), 1u);
    InUpdate([](Probe&) {});
    gToggled = nullptr;
    DestroySingleObject(material);
    DestroySingleObject(mesh);
}

TEST_F(ScriptCanvas, TheRendererForwardsToTheEngineAndSetMaterialKeepsItsSlots)
{
    UI::Canvas& root = MakeCanvas("Root");
    ::GameObject* element = CreateGameObject("Element", "RectTransform", "CanvasRenderer", nullptr);
    element->GetTransform()->SetParent(root.GetTransformPtr(), false);
    ::GameObject* loose = CreateGameObject("Loose", "RectTransform", "CanvasRenderer", nullptr);
    m_Objects.push_back(loose->GetInstanceID());
    auto* native = static_cast<UI::CanvasRenderer*>(element->FindComponentOfType(UI::CanvasRenderer::kClassID));
    auto* looseNative = static_cast<UI::CanvasRenderer*>(loose->FindComponentOfType(UI::CanvasRenderer::kClassID));
    ASSERT_NE(native, nullptr);
    ::Material* first = ::Material::CreateMaterial(nullptr, 0);
    ::Material* second = ::Material::CreateMaterial(nullptr, 0);
    InUpdate([&](Probe&) {
        CanvasRenderer* renderer = Managed<CanvasRenderer>(*native);
        renderer->set_materialCount(3);
        renderer->SetMaterial(Managed<Material>(*first), 2);
        renderer->SetMaterial(Managed<Material>(*second), Ref<Texture>(nullptr));
        EXPECT_EQ(renderer->get_materialCount(), 3);
        renderer->SetColor(Color(0.25f, 0.5f, 0.75f, 1.0f));
        EXPECT_FLOAT_EQ(renderer->GetColor().g, 0.5f);
        EXPECT_FLOAT_EQ(native->GetColor().b, 0.75f);
        renderer->set_cull(true);
        EXPECT_TRUE(renderer->get_cull());
        renderer->EnableRectClipping(Rect(1, 2, 3, 4));
        renderer->DisableRectClipping();
        EXPECT_EQ(Managed<CanvasRenderer>(*looseNative)->get_absoluteDepth(), -1) << "not under a canvas";
        // An empty renderer gets one slot.
        Managed<CanvasRenderer>(*looseNative)->SetMaterial(Managed<Material>(*first), Ref<Texture>(nullptr));
        EXPECT_EQ(looseNative->GetMaterialCount(), 1);
    });
    DestroySingleObject(first);
    DestroySingleObject(second);
}

namespace {

template <class T> using List = System::Collections::Generic::List<T>;

// Vertex i has every attribute derived from i, so that a copy shows where it came from.
UIVertex NumberedVertex(int i)
{
    UIVertex v;
    const float f = static_cast<float>(i);
    v.position = Vector3(f, f + 0.1f, f + 0.2f);
    v.normal = Vector3(-f, 0.0f, -1.0f);
    v.color = Color32(static_cast<uint8_t>(10 + i), static_cast<uint8_t>(20 + i), 30, 255);
    v.uv0 = Vector2(f * 0.5f, 1.0f);
    v.uv1 = Vector2(2.0f, f * 0.25f);
    v.tangent = Vector4(1.0f, f, 0.0f, -1.0f);
    return v;
}

bool SameVertex(const UIVertex& a, const UIVertex& b)
{
    return std::memcmp(&a, &b, sizeof(UIVertex)) == 0;
}

struct Streams
{
    Ref<List<UIVertex>> verts = TarnicNew<List<UIVertex>>();
    Ref<List<Vector3>> positions = TarnicNew<List<Vector3>>();
    Ref<List<Color32>> colors = TarnicNew<List<Color32>>();
    Ref<List<Vector2>> uv0S = TarnicNew<List<Vector2>>();
    Ref<List<Vector2>> uv1S = TarnicNew<List<Vector2>>();
    Ref<List<Vector3>> normals = TarnicNew<List<Vector3>>();
    Ref<List<Vector4>> tangents = TarnicNew<List<Vector4>>();
    Ref<List<int32_t>> indices = TarnicNew<List<int32_t>>();

    void Split()
    {
        CanvasRenderer::SplitUIVertexStreams(verts, positions, colors, uv0S, uv1S, normals, tangents, indices);
    }
    void Create()
    {
        CanvasRenderer::CreateUIVertexStream(verts, positions, colors, uv0S, uv1S, normals, tangents, indices);
    }
};

} // namespace

TEST_F(ScriptCanvas, VertexStreamsSplitIntoAttributeListsAndBuildBackFromIndices)
{
    InUpdate([&](Probe&) {
        Streams s;
        for (int i = 0; i < 3; ++i)
            s.verts->Add(NumberedVertex(i));
        // Longer lists are cut to the vertex count and keep their arrays.
        for (int i = 0; i < 5; ++i)
            s.indices->Add(9);
        s.positions->set_Capacity(64);
        s.Split();
        ASSERT_EQ(s.indices->get_Count(), 3);
        for (int i = 0; i < 3; ++i) {
            const UIVertex v = NumberedVertex(i);
            EXPECT_EQ(s.indices->get_Item(i), i);
            EXPECT_FLOAT_EQ(s.positions->get_Item(i).z, v.position.z);
            EXPECT_FLOAT_EQ(s.normals->get_Item(i).x, v.normal.x);
            EXPECT_EQ(s.colors->get_Item(i).r, v.color.r);
            EXPECT_FLOAT_EQ(s.uv0S->get_Item(i).x, v.uv0.x);
            EXPECT_FLOAT_EQ(s.uv1S->get_Item(i).y, v.uv1.y);
            EXPECT_FLOAT_EQ(s.tangents->get_Item(i).y, v.tangent.y);
        }
        for (auto count : {s.positions->get_Count(), s.colors->get_Count(), s.uv0S->get_Count(), s.uv1S->get_Count(),
                           s.normals->get_Count(), s.tangents->get_Count()})
            EXPECT_EQ(count, 3);
        EXPECT_EQ(s.positions->get_Capacity(), 64) << "the array was long enough";

        // Indices [2, 2] give two copies of vertex 2; the split's own indices give the vertices back.
        s.indices->Clear();
        s.indices->Add(2);
        s.indices->Add(2);
        s.Create();
        ASSERT_EQ(s.verts->get_Count(), 2);
        EXPECT_TRUE(SameVertex(s.verts->get_Item(0), NumberedVertex(2)));
        EXPECT_TRUE(SameVertex(s.verts->get_Item(1), NumberedVertex(2)));
        s.indices->Clear();
        for (int i = 0; i < 3; ++i)
            s.indices->Add(i);
        s.Create();
        ASSERT_EQ(s.verts->get_Count(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(SameVertex(s.verts->get_Item(i), NumberedVertex(i))) << "vertex " << i;

        // An empty vertex list empties every list.
        s.verts->Clear();
        s.Split();
        EXPECT_EQ(s.positions->get_Count(), 0);
        EXPECT_EQ(s.indices->get_Count(), 0);
    });
}

TEST_F(ScriptCanvas, AddUIVertexStreamSplitsTheVerticesIntoTheSixListsAndLeavesTheIndices)
{
    InUpdate([&](Probe&) {
        Streams s;
        for (int i = 0; i < 4; ++i)
            s.verts->Add(NumberedVertex(i));
        s.indices->Add(7);
        CanvasRenderer::AddUIVertexStream(s.verts, s.positions, s.colors, s.uv0S, s.uv1S, s.normals, s.tangents);
        for (auto count : {s.positions->get_Count(), s.colors->get_Count(), s.uv0S->get_Count(), s.uv1S->get_Count(),
                           s.normals->get_Count(), s.tangents->get_Count()})
            EXPECT_EQ(count, 4);
        for (int i = 0; i < 4; ++i) {
            const UIVertex v = NumberedVertex(i);
            EXPECT_FLOAT_EQ(s.positions->get_Item(i).x, v.position.x);
            EXPECT_FLOAT_EQ(s.normals->get_Item(i).x, v.normal.x);
            EXPECT_EQ(s.colors->get_Item(i).g, v.color.g);
            EXPECT_FLOAT_EQ(s.uv0S->get_Item(i).x, v.uv0.x);
            EXPECT_FLOAT_EQ(s.uv1S->get_Item(i).y, v.uv1.y);
            EXPECT_FLOAT_EQ(s.tangents->get_Item(i).y, v.tangent.y);
        }
        ASSERT_EQ(s.indices->get_Count(), 1) << "no index list is written";
        EXPECT_EQ(s.indices->get_Item(0), 7);
    });
}

TEST_F(ScriptCanvas, VertexStreamConversionsRefuseMissingListsAndBadIndicesBeforeWriting)
{
    InUpdate([&](Probe&) {
        auto starts = [](const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; };
        Streams s;
        for (int i = 0; i < 3; ++i)
            s.verts->Add(NumberedVertex(i));
        s.Split();

        // A null list: nothing written to the lists before it either.
        Streams other;
        other.verts->Add(NumberedVertex(7));
        EXPECT_TRUE(starts(Thrown([&] {
                               CanvasRenderer::SplitUIVertexStreams(other.verts, other.positions, other.colors,
                                                                    other.uv0S, other.uv1S, other.normals, nullptr,
                                                                    other.indices);
                           }),
                           "System.ArgumentNullException"));
        EXPECT_EQ(other.positions->get_Count(), 0);
        EXPECT_TRUE(starts(Thrown([&] {
                               CanvasRenderer::SplitUIVertexStreamsWithoutIndices(
                                   nullptr, s.positions, s.colors, s.uv0S, s.uv1S, s.normals, s.tangents);
                           }),
                           "System.ArgumentNullException"));
        EXPECT_TRUE(starts(Thrown([&] {
                               CanvasRenderer::CreateUIVertexStream(s.verts, s.positions, s.colors, s.uv0S, s.uv1S,
                                                                    s.normals, s.tangents, nullptr);
                           }),
                           "System.ArgumentNullException"));

        // Indices outside a list, or a list shorter than the others: refused, the output untouched.
        struct Case
        {
            int32_t index;
            bool shortTangents;
        };
        for (const Case c : {Case{3, false}, Case{-1, false}, Case{2, true}}) {
            Streams t;
            for (int i = 0; i < 3; ++i)
                t.verts->Add(NumberedVertex(i));
            t.Split();
            if (c.shortTangents)
                t.tangents->RemoveAt(2);
            t.indices->Clear();
            t.indices->Add(0);
            t.indices->Add(c.index);
            EXPECT_TRUE(starts(Thrown([&] { t.Create(); }), "System.ArgumentOutOfRangeException")) << c.index;
            ASSERT_EQ(t.verts->get_Count(), 3);
            EXPECT_TRUE(SameVertex(t.verts->get_Item(2), NumberedVertex(2)));
        }

        // A list of another element type is refused rather than written with the wrong layout.
        Ref<List<Vector3>> wrong = TarnicNew<List<Vector3>>();
        EXPECT_TRUE(starts(Thrown([&] {
                               CanvasRenderer::SplitUIVertexStreamsInternal(s.verts, s.positions, wrong, s.uv0S, s.uv1S,
                                                                            s.normals, s.tangents);
                           }),
                           "System.ArgumentException"));
    });
}

TEST_F(ScriptCanvas, RectTransformUtilitySnapsAndTestsPointsThroughTheEngine)
{
    UI::Canvas& root = MakeCanvas("Root");
    root.SetScaleFactor(2.0f);
    ::GameObject* element = CreateGameObject("Element", "RectTransform", nullptr);
    element->GetTransform()->SetParent(root.GetTransformPtr(), false);
    Frame();
    InUpdate([&](Probe&) {
        Ref<Transform> transform = Managed<Transform>(*element->GetTransform());
        Ref<RectTransform> rect = Managed<RectTransform>(*element->GetTransform());
        ASSERT_TRUE(rect);
        const Vector2 snapped =
            RectTransformUtility::PixelAdjustPoint(Vector2(10.3f, 4.6f), transform, Managed<Canvas>(root));
        EXPECT_FLOAT_EQ(snapped.x, 10.5f);
        EXPECT_FLOAT_EQ(snapped.y, 4.5f);
        const Vector2 unchanged = RectTransformUtility::PixelAdjustPoint(Vector2(10.3f, 4.6f), transform, nullptr);
        EXPECT_FLOAT_EQ(unchanged.x, 10.3f);
        const Rect none = RectTransformUtility::PixelAdjustRect(nullptr, Managed<Canvas>(root));
        EXPECT_EQ(none.width, 0.0f);
        EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(nullptr, Vector2(1, 1)));
        // The element's rect (100 x 100 around the screen centre) holds the centre.
        const float cx = static_cast<float>(GetScreenManager().GetWidth()) * 0.5f;
        const float cy = static_cast<float>(GetScreenManager().GetHeight()) * 0.5f;
        EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rect, Vector2(cx, cy)));
        EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rect, Vector2(cx + 200.0f, cy)));
    });

    // Setting parent of a RectTransform warns and still re-parents; a plain Transform does not warn.
    ::GameObject* plain = CreateGameObjectWithTransform("Plain");
    m_Objects.push_back(plain->GetInstanceID());
    LogCapture log;
    InUpdate([&](Probe&) {
        Managed<Transform>(*element->GetTransform())->set_parent(nullptr);
        Managed<Transform>(*plain->GetTransform())->set_parent(Managed<Transform>(*root.GetTransformPtr()));
    });
    m_Objects.push_back(element->GetInstanceID());
    EXPECT_EQ(element->GetTransform()->GetParent(), nullptr);
    EXPECT_EQ(plain->GetTransform()->GetParent(), root.GetTransformPtr());
    int warnings = 0;
    for (const std::string& message : log.messages)
        warnings += message.find("SetParent(parent, false)") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}

} // namespace VorlaEngine::canvas_level_tests
