// The UI graphics through the player loop: graphics under an overlay canvas rebuild at the
// will-render event of each frame; tweens run as coroutines of the loop.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/text-and-ui/canvas/CanvasGroup.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Scripting/UI/core/tests/UIFixture.h"
#include "Scripting/UI/graphics/CanvasGraphicRegistry.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/UI/graphics/MeshEffects.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"
#include "Scripting/VorlaEngine/ui/IRaycastLocationFilter.h"

namespace GraphicsTests {

using namespace VorlaEngine;
using namespace VorlaEngine::UI;

std::vector<int32_t> gAsked;

// A raycast filter that records that it was asked and answers `m_Valid`.
class FilterProbe final : public VorlaEngine::ScriptBehaviour, public virtual IRaycastLocationFilter
{
    TARNIC_CLASS(FilterProbe, VorlaEngine::ScriptBehaviour)
    bool IsLocationValid(Vector2, Ref<VorlaEngine::Camera>) override
    {
        gAsked.push_back(m_Id);
        return true;
    }
    int32_t m_Id;
};

// A graphic of `m_Count` vertices (no triangles).
class ManyVertices final : public Graphic
{
    TARNIC_CLASS_WITH_CTORS(ManyVertices, Graphic)
    ManyVertices() = default;
    using Graphic::OnPopulateMesh;
    void OnPopulateMesh(Ref<VertexHelper> helper) override
    {
        helper->Clear();
        for (int32_t i = 0; i < m_Count; ++i)
            helper->AddVert(Vector3(static_cast<float>(i), 0, 0), Color32(255, 255, 255, 255), Vector2::get_zero());
    }
    int32_t m_Count;
};

// A quad at x offset `m_Left` through the vertex helper (not the legacy mesh path), whose
// second triangle's last index is `m_LastIndex` (3 makes a whole quad; 4 or -1 points past
// its vertices, which the mesh refuses).
class QuadWithIndex final : public Graphic
{
    TARNIC_CLASS_WITH_CTORS(QuadWithIndex, Graphic)
    QuadWithIndex() { m_LegacyMeshGeneration = false; }
    using Graphic::OnPopulateMesh;
    void OnPopulateMesh(Ref<VertexHelper> helper) override
    {
        helper->Clear();
        const Color32 white(255, 255, 255, 255);
        helper->AddVert(Vector3(m_Left, 0, 0), white, Vector2::get_zero());
        helper->AddVert(Vector3(m_Left, 1, 0), white, Vector2::get_zero());
        helper->AddVert(Vector3(m_Left + 1, 1, 0), white, Vector2::get_zero());
        helper->AddVert(Vector3(m_Left + 1, 0, 0), white, Vector2::get_zero());
        helper->AddTriangle(0, 1, 2);
        helper->AddTriangle(2, 0, m_LastIndex);
    }
    float m_Left;
    int32_t m_LastIndex;
};

// Runs `m_Pending` on its runner in its next Update (so the tween starts inside a frame).
class TweenStarter final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(TweenStarter, VorlaEngine::ScriptBehaviour)
    void Update()
    {
        if (!m_HasPending)
            return;
        m_HasPending = false;
        m_Runner->Run(m_Pending);
    }
    Ref<TweenRunner<FloatTween>> m_Runner;
    FloatTween m_Pending;
    bool m_HasPending;
};

std::vector<float> gFloats;
std::vector<Color> gColors;
void RecordFloat(float value)
{
    gFloats.push_back(value);
}
void RecordColor(Color value)
{
    gColors.push_back(value);
}

bool SameColor(Color a, Color b)
{
    return std::abs(a.r - b.r) < 1e-5f && std::abs(a.g - b.g) < 1e-5f && std::abs(a.b - b.b) < 1e-5f &&
           std::abs(a.a - b.a) < 1e-5f;
}

UIVertex Vertex(float x, uint8_t alpha)
{
    UIVertex v = UIVertex::simpleVertex();
    v.position = Vector3(x, 0, 0);
    v.color = Color32(255, 255, 255, alpha);
    return v;
}

class Graphics : public UIFixture
{
protected:
    // A loaded level brings the level's managers (the delayed calls that resume coroutines).
    void SetUp() override
    {
        UIFixture::SetUp();
        LoadLevel({}, true);
    }
    ::GameObject* CanvasObject() { return static_cast<::GameObject*>(::Object::IDToPointer(m_Objects[0])); }
    // A UI object of size `size` under parent (the canvas by default) with a canvas renderer
    // and a script T.
    template <class T> Ref<T> MakeGraphic(Vector2 size, ::GameObject* parent = nullptr)
    {
        ::GameObject* object = MakeRect("Graphic", parent != nullptr ? parent : CanvasObject());
        AddComponent(*object, ::UI::CanvasRenderer::kClassID);
        Rect(object)->set_sizeDelta(size);
        m_Last = object;
        return AddScript<T>(object);
    }
    static Ref<VorlaEngine::Canvas> ManagedCanvas(::GameObject* object)
    {
        return Rect(object)->GetComponent<VorlaEngine::Canvas>();
    }
    // The triangle list of the graphic's last rebuild.
    static std::vector<UIVertex> Last(Ref<Graphic> graphic)
    {
        std::vector<UIVertex> out;
        if (Ref<List<UIVertex>> last = graphic->GetLastMesh())
            for (int32_t i = 0; i < last->get_Count(); ++i)
                out.push_back(last->get_Item(i));
        return out;
    }

    ::GameObject* m_Last = nullptr; // the object of the last graphic made
};

TEST_F(Graphics, VertexHelperDefaultsQuadsAndStreams)
{
    Ref<VertexHelper> helper = TarnicNew<VertexHelper>();
    for (int32_t i = 0; i < 3; ++i)
        helper->AddVert(Vector3(static_cast<float>(i), 1, 0), Color32(1, 2, 3, 4), Vector2(0.5f, 0.25f));
    UIVertex v = UIVertex();
    helper->ReadVertex(v, 1);
    EXPECT_EQ(0.0f, v.uv1.x);
    EXPECT_EQ(0.0f, v.uv1.y);
    EXPECT_EQ(-1.0f, v.normal.z);
    EXPECT_EQ(0.0f, v.normal.x);
    EXPECT_EQ(1.0f, v.tangent.x);
    EXPECT_EQ(-1.0f, v.tangent.w);
    EXPECT_EQ(0.25f, v.uv0.y);

    Ref<Array<UIVertex>> quad = Array<UIVertex>::New(4);
    for (int32_t i = 0; i < 4; ++i)
        quad[i] = Vertex(10.0f + static_cast<float>(i), 255);
    helper->AddQuad(quad);
    ASSERT_EQ(7, helper->get_vertexCount());
    ASSERT_EQ(6, helper->get_indexCount());
    const int32_t expected[] = {3, 4, 5, 5, 6, 3};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], helper->m_Indices->get_Item(i)) << i;

    // Read then write at one index changes nothing.
    helper->ReadVertex(v, 4);
    helper->WriteVertex(v, 4);
    UIVertex again = UIVertex();
    helper->ReadVertex(again, 4);
    EXPECT_EQ(0, std::memcmp(&v, &again, sizeof(UIVertex)));

    // Out as a triangle list, cleared, back in: the same triangles.
    Ref<List<UIVertex>> stream = TarnicNew<List<UIVertex>>();
    helper->GetUIVertexStream(stream);
    ASSERT_EQ(6, stream->get_Count());
    helper->Clear();
    EXPECT_EQ(0, helper->get_vertexCount());
    helper->AddUIVertexTriangleStream(stream);
    Ref<List<UIVertex>> back = TarnicNew<List<UIVertex>>();
    helper->GetUIVertexStream(back);
    ASSERT_EQ(6, back->get_Count());
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(stream->get_Item(i).position.x, back->get_Item(i).position.x) << i;
    EXPECT_EQ(10.0f, back->get_Item(0).position.x);
}

// The vertex limit through the graphic pass: the registry logs the failure, the mesh is empty.
TEST_F(Graphics, AMeshOfMoreThan64999VerticesFailsToFill)
{
    Ref<ManyVertices> graphic = MakeGraphic<ManyVertices>(Vector2(10, 10));
    struct
    {
        int32_t count;
        bool fills;
    } cases[] = {{64999, true}, {65000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        graphic->m_Count = c.count;
        graphic->SetVerticesDirty();
        LogCapture log(LogCapture::kConsoleSilenced);
        Frame();
        EXPECT_EQ(!c.fills, log.Contains("VertexHelper: a UI mesh holds at most 64999 vertices"));
        EXPECT_EQ(c.fills ? c.count : 0, Graphic::get_workerMesh()->get_vertexCount());
    }
}

// The inspection list is the mesh the canvas renderer was given: the streams when the mesh
// took them whole, what the mesh holds when it refused the indices, and each graphic's own
// after another graphic rebuilt in the shared helper and worker mesh.
TEST_F(Graphics, TheLastMeshIsTheMeshTheRendererGot)
{
    struct
    {
        int32_t lastIndex;
        size_t records;
    } cases[] = {{3, 6}, {4, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastIndex);
        Ref<QuadWithIndex> first = MakeGraphic<QuadWithIndex>(Vector2(10, 10));
        first->m_Left = 10;
        first->m_LastIndex = c.lastIndex;
        Ref<QuadWithIndex> second = MakeGraphic<QuadWithIndex>(Vector2(10, 10));
        second->m_Left = 20;
        second->m_LastIndex = 3;
        LogCapture log(LogCapture::kConsoleSilenced);
        Frame();
        EXPECT_EQ(c.records == 0, log.Contains("Failed setting triangles"));
        const std::vector<UIVertex> mesh = Last(first);
        ASSERT_EQ(c.records, mesh.size());
        for (const UIVertex& v : mesh)
            EXPECT_LE(10.0f, v.position.x);
        for (const UIVertex& v : mesh)
            EXPECT_GE(11.0f, v.position.x);
        const std::vector<UIVertex> other = Last(second);
        ASSERT_EQ(6u, other.size());
        EXPECT_EQ(20.0f, other[0].position.x);
        EXPECT_EQ(21.0f, other[2].position.x);
    }
}

TEST_F(Graphics, DirtinessOfColourMaterialAndEnabling)
{
    Ref<Graphic> graphic = MakeGraphic<Graphic>(Vector2(10, 10));
    Frame();
    ASSERT_FALSE(graphic->IsVerticesDirty());
    ASSERT_FALSE(graphic->IsMaterialDirty());

    graphic->set_color(graphic->get_color());
    EXPECT_FALSE(graphic->IsVerticesDirty());
    graphic->set_color(Color(1, 0, 0, 1));
    EXPECT_TRUE(graphic->IsVerticesDirty());
    EXPECT_FALSE(graphic->IsMaterialDirty());
    Frame();
    EXPECT_FALSE(graphic->IsVerticesDirty());
    EXPECT_EQ(255, Last(graphic).at(0).color.r);
    EXPECT_EQ(0, Last(graphic).at(0).color.g);

    // A material, then null: the default again, marked once; null again marks nothing.
    Ref<VorlaEngine::Material> standIn = Graphic::get_defaultGraphicMaterial();
    graphic->set_material(standIn);
    Frame();
    graphic->set_material(nullptr);
    EXPECT_TRUE(graphic->IsMaterialDirty());
    EXPECT_EQ(Graphic::get_defaultGraphicMaterial().Get(), graphic->get_material().Get());
    Frame();
    graphic->set_material(nullptr);
    EXPECT_FALSE(graphic->IsMaterialDirty());

    // Disabled and enabled again before the frame: still rebuilt.
    graphic->set_color(Color(0, 1, 0, 1));
    graphic->set_enabled(false);
    graphic->set_enabled(true);
    Frame();
    EXPECT_FALSE(graphic->IsVerticesDirty());
    EXPECT_EQ(255, Last(graphic).at(0).color.g);

    // A culled renderer skips the rebuild and keeps the marks.
    graphic->get_canvasRenderer()->set_cull(true);
    graphic->set_color(Color(0, 0, 1, 1));
    Frame();
    EXPECT_TRUE(graphic->IsVerticesDirty());
    graphic->get_canvasRenderer()->set_cull(false);
    graphic->SetVerticesDirty();
    Frame();
    EXPECT_FALSE(graphic->IsVerticesDirty());
    EXPECT_EQ(255, Last(graphic).at(0).color.b);
}

TEST_F(Graphics, TheDefaultQuadOfAZeroRectAndNothingForANegativeOne)
{
    Ref<Graphic> graphic = MakeGraphic<Graphic>(Vector2(0, 0));
    Frame();
    Ref<VertexHelper> read = TarnicNew<VertexHelper>(Graphic::get_workerMesh());
    ASSERT_EQ(4, read->get_vertexCount());
    const float uvs[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(uvs[i][0], read->m_Uv0S->get_Item(i).x) << i;
        EXPECT_EQ(uvs[i][1], read->m_Uv0S->get_Item(i).y) << i;
    }
    const int32_t triangles[] = {0, 1, 2, 2, 3, 0};
    ASSERT_EQ(6, read->get_indexCount());
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(triangles[i], read->m_Indices->get_Item(i)) << i;
    read->Dispose();

    graphic->get_rectTransform()->set_sizeDelta(Vector2(-4, 10));
    ASSERT_GT(0.0f, graphic->get_rectTransform()->get_rect().width);
    graphic->SetVerticesDirty();
    Frame();
    EXPECT_TRUE(Last(graphic).empty());
    EXPECT_EQ(0, Graphic::get_workerMesh()->get_vertexCount());
}

TEST_F(Graphics, TheCanvasRegistryHoldsEnabledGraphics)
{
    Ref<Graphic> graphic = MakeGraphic<Graphic>(Vector2(10, 10));
    Ref<VorlaEngine::Canvas> canvas = ManagedCanvas(CanvasObject());
    EXPECT_EQ(canvas.Get(), graphic->get_canvas().Get());
    EXPECT_TRUE(CanvasGraphicRegistry::GetGraphicsForCanvas(canvas)->Contains(graphic));
    graphic->set_enabled(false);
    EXPECT_FALSE(CanvasGraphicRegistry::GetGraphicsForCanvas(canvas)->Contains(graphic));

    // Canvases never used share one empty list.
    ::GameObject* other = MakeRect("Unused");
    AddComponent(*other, ::UI::Canvas::kClassID);
    Ref<CanvasGraphicRegistry::GraphicList> empty = CanvasGraphicRegistry::GetGraphicsForCanvas(ManagedCanvas(other));
    EXPECT_EQ(0, empty->get_Count());
    EXPECT_EQ(empty.Get(), CanvasGraphicRegistry::GetGraphicsForCanvas(canvas).Get());
}

TEST_F(Graphics, RaycastAsksNoGroupAboveAnIgnoringOne)
{
    // canvas (probe 0, group blocking rays) > inner (probe 1, group ignoring parents) >
    // graphic (probe 3).
    ::GameObject* root = CanvasObject();
    AddScript<FilterProbe>(root)->m_Id = 0;
    auto* blocking = static_cast<::UI::CanvasGroup*>(AddComponent(*root, ::UI::CanvasGroup::kClassID));
    blocking->SetBlocksRaycasts(false);
    ::GameObject* inner = MakeRect("Inner", root);
    AddScript<FilterProbe>(inner)->m_Id = 1;
    auto* ignoring = static_cast<::UI::CanvasGroup*>(AddComponent(*inner, ::UI::CanvasGroup::kClassID));
    ignoring->SetIgnoreParentGroups(true);
    Ref<Graphic> graphic = MakeGraphic<Graphic>(Vector2(10, 10), inner);
    AddScript<FilterProbe>(m_Last)->m_Id = 3;

    // The other filters above are still asked, nearest first.
    gAsked.clear();
    EXPECT_TRUE(graphic->Raycast(Vector2(5, 5), nullptr));
    EXPECT_EQ((std::vector<int32_t>{3, 1, 0}), gAsked);
    ignoring->SetIgnoreParentGroups(false);
    EXPECT_FALSE(graphic->Raycast(Vector2(5, 5), nullptr));
    graphic->set_enabled(false);
    EXPECT_FALSE(graphic->Raycast(Vector2(5, 5), nullptr));
}

TEST_F(Graphics, RaycastUnderAnOverrideSortingCanvasAsksNoFilterAboveIt)
{
    // canvas (probe 0) > sorted (a canvas of its own sorting, probe 1) > graphic (probe 2).
    ::GameObject* root = CanvasObject();
    AddScript<FilterProbe>(root)->m_Id = 0;
    ::GameObject* sorted = MakeRect("Sorted", root);
    AddComponent(*sorted, ::UI::Canvas::kClassID);
    AddScript<FilterProbe>(sorted)->m_Id = 1;
    Ref<Graphic> graphic = MakeGraphic<Graphic>(Vector2(10, 10), sorted);
    AddScript<FilterProbe>(m_Last)->m_Id = 2;
    Ref<VorlaEngine::Canvas> canvas = ManagedCanvas(sorted);
    canvas->set_overrideSorting(true);
    ASSERT_TRUE(canvas->get_overrideSorting());

    gAsked.clear();
    EXPECT_TRUE(graphic->Raycast(Vector2(5, 5), nullptr));
    EXPECT_EQ((std::vector<int32_t>{2, 1}), gAsked);
    canvas->set_overrideSorting(false);
    gAsked.clear();
    EXPECT_TRUE(graphic->Raycast(Vector2(5, 5), nullptr));
    EXPECT_EQ((std::vector<int32_t>{2, 1, 0}), gAsked);
}

TEST_F(Graphics, TweensDeliverOneValueAFrameAndTheTargetLast)
{
    Ref<Graphic> host = MakeGraphic<Graphic>(Vector2(10, 10));
    Ref<TweenRunner<FloatTween>> runner = TarnicNew<TweenRunner<FloatTween>>();
    auto tween = [](float duration, bool unscaled) {
        FloatTween t = FloatTween();
        t.set_from(2);
        t.set_to(4);
        t.set_duration(duration);
        t.set_unscaledTime(unscaled);
        t.AddListener(TarnicNewStaticDelegate<FloatTween::FloatChangedEvent::Action, &RecordFloat>());
        return t;
    };
    {
        LogCapture log(LogCapture::kConsoleSilenced);
        runner->Run(tween(1, false));
        EXPECT_TRUE(log.Contains("TweenRunner: no host to run the tween on"));
    }
    runner->Bind(host);

    Ref<TweenStarter> starter = AddScript<TweenStarter>(m_Last);
    starter->m_Runner = runner;
    auto startInFrame = [&](FloatTween t) {
        starter->m_Pending = t;
        starter->m_HasPending = true;
    };
    Frame(0.25); // the first frame after the level loaded runs at the fixed step
    gFloats.clear();
    startInFrame(tween(1, false));
    for (int i = 0; i < 5; ++i)
        Frame(0.25);
    EXPECT_EQ((std::vector<float>{2.5f, 3, 3.5f, 4, 4}), gFloats);

    // Duration 0, and a host that is not active: the target at once.
    gFloats.clear();
    runner->Run(tween(0, false));
    EXPECT_EQ(std::vector<float>{4}, gFloats);
    host->get_gameObject()->SetActive(false);
    gFloats.clear();
    runner->Run(tween(1, false));
    EXPECT_EQ(std::vector<float>{4}, gFloats);
    host->get_gameObject()->SetActive(true);

    // At time scale 0 an unscaled tween finishes, a scaled one stalls at its start.
    Time::set_timeScale(0);
    for (bool unscaled : {true, false}) {
        SCOPED_TRACE(unscaled);
        gFloats.clear();
        startInFrame(tween(1, unscaled));
        for (int i = 0; i < 5; ++i)
            Frame(0.25);
        ASSERT_FALSE(gFloats.empty());
        EXPECT_EQ(unscaled ? 4.0f : 2.0f, gFloats.back());
    }
    runner->Stop();
    Time::set_timeScale(1);
}

TEST_F(Graphics, ColourTweenChannels)
{
    struct
    {
        ColorTween::Channels channels;
        Color expected;
    } cases[] = {
        {ColorTween::Channels::AlphaOnly, Color(1, 0, 0, 0.5f)},
        {ColorTween::Channels::ColorOnly, Color(0.5f, 0.5f, 0, 0)},
        {ColorTween::Channels::AllChannels, Color(0.5f, 0.5f, 0, 0.5f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.channels));
        ColorTween t = ColorTween();
        t.set_from(Color(1, 0, 0, 0));
        t.set_to(Color(0, 1, 0, 1));
        t.set_channels(c.channels);
        t.AddListener(TarnicNewStaticDelegate<ColorTween::ColorChangedEvent::Action, &RecordColor>());
        gColors.clear();
        t.ApplyProgress(0.5f);
        ASSERT_EQ(1u, gColors.size());
        EXPECT_TRUE(SameColor(c.expected, gColors[0]));
    }
}

TEST_F(Graphics, CrossFadesMoveTheRendererColourOnly)
{
    Ref<Graphic> graphic = MakeGraphic<Graphic>(Vector2(10, 10));
    Ref<VorlaEngine::CanvasRenderer> renderer = graphic->get_canvasRenderer();
    renderer->SetColor(Color(0.2f, 0.4f, 0.6f, 1));
    // Alpha only, at once: r, g and b stay; the graphic's own colour is untouched.
    graphic->CrossFadeAlpha(0.25f, 0, false);
    EXPECT_TRUE(SameColor(Color(0.2f, 0.4f, 0.6f, 0.25f), renderer->GetColor()));
    EXPECT_TRUE(SameColor(Color(1, 1, 1, 1), graphic->get_color()));

    // A running fade, then one to the colour shown: the fade stops where it was.
    Frame(0.25);
    graphic->CrossFadeColor(Color(0, 0, 0, 1), 1, false, true);
    Frame(0.25);
    const Color part = renderer->GetColor();
    EXPECT_FALSE(SameColor(Color(0.2f, 0.4f, 0.6f, 0.25f), part));
    graphic->CrossFadeColor(part, 1, false, true);
    EXPECT_FALSE(graphic->m_ColorTweenRunner->m_Running);
    for (int i = 0; i < 4; ++i)
        Frame(0.25);
    EXPECT_TRUE(SameColor(part, renderer->GetColor()));

    graphic->CrossFadeColor(Color(1, 0, 0, 1), 0, false, true);
    EXPECT_TRUE(SameColor(Color(1, 0, 0, 1), renderer->GetColor()));
}

TEST_F(Graphics, ShadowAndOutlineCopyTheMeshUnderIt)
{
    struct
    {
        bool outline;
        int32_t records;
    } cases[] = {{false, 12}, {true, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outline);
        Ref<Graphic> graphic = MakeGraphic<Graphic>(Vector2(10, 10));
        ::GameObject* object = m_Last;
        Ref<Shadow> effect = c.outline ? Ref<Shadow>(AddScript<Outline>(object)) : AddScript<Shadow>(object);
        effect->set_effectDistance(Vector2(2, -3));
        Frame();
        const std::vector<UIVertex> mesh = Last(graphic);
        ASSERT_EQ(static_cast<size_t>(c.records), mesh.size());
        // The unshifted quad last (drawn on top), the first copy shifted by the distance.
        const size_t plain = mesh.size() - 6;
        EXPECT_EQ(mesh[plain].position.x + 2, mesh[0].position.x);
        EXPECT_EQ(mesh[plain].position.y - 3, mesh[0].position.y);
        EXPECT_EQ(255, mesh[plain].color.a);
        EXPECT_EQ(127, mesh[0].color.a); // 0.5 of 255 as a byte, times the vertex's 255
        // Disabled, the effect leaves the mesh alone.
        effect->set_enabled(false);
        Frame();
        EXPECT_EQ(6u, Last(graphic).size());
    }
}

TEST_F(Graphics, ShadowSettersAndAlpha)
{
    Ref<Graphic> graphic = MakeGraphic<Graphic>(Vector2(10, 10));
    Ref<Shadow> shadow = AddScript<Shadow>(m_Last);
    Frame();
    shadow->set_effectDistance(Vector2(700, -700));
    EXPECT_EQ(600.0f, shadow->get_effectDistance().x);
    EXPECT_EQ(-600.0f, shadow->get_effectDistance().y);
    Frame();
    shadow->set_effectDistance(Vector2(600, -600));
    EXPECT_FALSE(graphic->IsVerticesDirty());
    shadow->set_effectColor(shadow->get_effectColor());
    EXPECT_TRUE(graphic->IsVerticesDirty());

    // With the graphic's alpha: effect alpha times the vertex's over 255, truncated.
    struct
    {
        uint8_t vertexAlpha;
        uint8_t expected;
    } cases[] = {{255, 128}, {127, 63}};
    for (const auto& c : cases) {
        Ref<List<UIVertex>> verts = TarnicNew<List<UIVertex>>();
        verts->Add(Vertex(1, c.vertexAlpha));
        shadow->ApplyShadowZeroAlloc(verts, Color32(0, 0, 0, 128), 0, 1, 1, 1);
        ASSERT_EQ(2, verts->get_Count());
        EXPECT_EQ(c.expected, verts->get_Item(0).color.a) << int(c.vertexAlpha);
        EXPECT_EQ(c.vertexAlpha, verts->get_Item(1).color.a);
    }
}

TEST_F(Graphics, PositionAsUV1AppliesEvenWhenDisabled)
{
    Ref<Graphic> graphic = MakeGraphic<Graphic>(Vector2(10, 20));
    Ref<PositionAsUV1> effect = AddScript<PositionAsUV1>(m_Last);
    effect->set_enabled(false);
    Frame();
    const std::vector<UIVertex> mesh = Last(graphic);
    ASSERT_EQ(6u, mesh.size());
    for (const UIVertex& v : mesh) {
        EXPECT_EQ(v.position.x, v.uv1.x);
        EXPECT_EQ(v.position.y, v.uv1.y);
    }
    EXPECT_EQ(-5.0f, mesh[0].uv1.x);
    EXPECT_EQ(-10.0f, mesh[0].uv1.y);
}

} // namespace GraphicsTests

TARNIC_DEFINE_CLASS(GraphicsTests::FilterProbe, "GraphicsTests", "FilterProbe", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, GraphicsTests::FilterProbe, VorlaEngine::IRaycastLocationFilter);
    TARNIC_VIRTUAL_METHOD(b, GraphicsTests::FilterProbe, IsLocationValid);
    TARNIC_FIELD(b, GraphicsTests::FilterProbe, m_Id);
})
TARNIC_DEFINE_CLASS(GraphicsTests::TweenStarter, "GraphicsTests", "TweenStarter",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, GraphicsTests::TweenStarter, Update); })
TARNIC_DEFINE_CLASS(GraphicsTests::QuadWithIndex, "GraphicsTests", "QuadWithIndex", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, GraphicsTests::QuadWithIndex, m_Left);
    TARNIC_FIELD(b, GraphicsTests::QuadWithIndex, m_LastIndex);
    b.VirtualMethod<static_cast<void (GraphicsTests::QuadWithIndex::*)(Ref<VorlaEngine::UI::VertexHelper>)>(
        &GraphicsTests::QuadWithIndex::OnPopulateMesh)>("OnPopulateMesh");
})
TARNIC_DEFINE_CLASS(GraphicsTests::ManyVertices, "GraphicsTests", "ManyVertices", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, GraphicsTests::ManyVertices, m_Count);
    b.VirtualMethod<static_cast<void (GraphicsTests::ManyVertices::*)(Ref<VorlaEngine::UI::VertexHelper>)>(
        &GraphicsTests::ManyVertices::OnPopulateMesh)>("OnPopulateMesh");
})
