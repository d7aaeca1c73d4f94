// Stage scenery on live scene objects: load areas with renderers, particle systems and area
// objects below them (inactive ones too), their particles started and stopped through the
// particle hooks, the scenery root's set-up against the in-game controller's background
// camera and quality, and scenery layers whose property block is read back from the
// engine's renderers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/stage/SceneryLayer.h"
#include "Game/InGame/stage/StageArea.h"
#include "Game/InGame/stage/StageScenery.h"
#include "Game/InGame/stage/tests/StageTestSupport.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/HxUtility.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Light.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace StageTests {

// An area object that counts what its area tells it.
class CountingAreaObject final : public VorlaEngine::ScriptBehaviour, public virtual Game::InGame::IAreaObject
{
    TARNIC_CLASS_WITH_CTORS(CountingAreaObject, VorlaEngine::ScriptBehaviour)

public:
    CountingAreaObject() = default;
    void Init() override { ++inits; }
    void OnShow() override { ++shows; }
    void OnHide() override { ++hides; }
    void UpdateObject(float dt) override
    {
        ++updates;
        time += dt;
    }
    int32_t inits;
    int32_t shows;
    int32_t hides;
    int32_t updates;
    float time;
};

} // namespace StageTests

TARNIC_DEFINE_CLASS(StageTests::CountingAreaObject, "GameTests", "CountingAreaObject", [](TarnicClassBuilder& b) {
    TarnicAddConstructor<StageTests::CountingAreaObject>(b);
    TARNIC_IMPLEMENTS(b, StageTests::CountingAreaObject, Game::InGame::IAreaObject);
})

namespace {

using Game::InGame::InGameControl;
using Game::InGame::InGameSystem;
using Game::InGame::SceneryLayer;
using Game::InGame::StageArea;
using Game::InGame::StageScenery;
using StageTests::CountingAreaObject;
using StageTests::ExceptionOf;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

int32_t gPlays = 0;
int32_t gStops = 0;
bool CountPlay(Ref<VorlaEngine::Component>)
{
    ++gPlays;
    return true;
}
bool CountStop(Ref<VorlaEngine::Component>)
{
    ++gStops;
    return true;
}

class Scenery : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        m_Control = TarnicNew<InGameControl>();
        m_Control->backgroundCamera = MakeObject("View")->AddComponent<VorlaEngine::Camera>();
        m_Control->backgroundCameraTransform = m_Control->backgroundCamera->get_transform();
        m_Control->stageRoot = MakeObject("Stage Root")->get_transform();
        InGameSystem::GetStatics().control = m_Control;
        HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
        m_SavedPlay = hooks.PlayParticle;
        m_SavedStop = hooks.StopParticle;
        hooks.PlayParticle = TarnicNewStaticDelegate<Game::GameCallback, &CountPlay>();
        hooks.StopParticle = TarnicNewStaticDelegate<Game::GameCallback, &CountStop>();
        gPlays = 0;
        gStops = 0;
    }
    void TearDown() override
    {
        HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
        hooks.PlayParticle = m_SavedPlay;
        hooks.StopParticle = m_SavedStop;
        InGameSystem::GetStatics().control = nullptr;
        m_Control = nullptr;
        LoadedLevelTest::TearDown();
    }
    Ref<GameObject> MakeObject(const char* name, Ref<GameObject> parent = nullptr)
    {
        Ref<GameObject> object = TarnicNew<GameObject>(tarnic_string_new(name));
        if (parent)
            object->get_transform()->SetParent(parent->get_transform(), false);
        else
            m_Roots.push_back(object->GetInstanceID());
        return object;
    }
    Ref<VorlaEngine::Renderer> MakeRenderer(const char* name, Ref<GameObject> parent)
    {
        return MakeObject(name, parent)->AddComponent<VorlaEngine::MeshRenderer>();
    }
    // An area with two counting objects (one on an inactive child), two particle systems
    // (one inactive) and two normal meshes with their broken pair.
    struct AreaParts
    {
        Ref<StageArea> area;
        Ref<CountingAreaObject> a, b;
        Ref<Array<Ref<VorlaEngine::Renderer>>> normal, broken;
    };
    AreaParts MakeArea(const char* name)
    {
        AreaParts parts;
        Ref<GameObject> root = MakeObject(name);
        parts.area = root->AddComponent<StageArea>();
        parts.a = MakeObject("Layer", root)->AddComponent<CountingAreaObject>();
        Ref<GameObject> hidden = MakeObject("Hidden", root);
        hidden->SetActive(false);
        parts.b = hidden->AddComponent<CountingAreaObject>();
        MakeObject("Sparks", root)->AddComponent<VorlaEngine::ParticleSystem>();
        MakeObject("Smoke", hidden)->AddComponent<VorlaEngine::ParticleSystem>();
        parts.normal = Array<Ref<VorlaEngine::Renderer>>::New(2);
        parts.broken = Array<Ref<VorlaEngine::Renderer>>::New(2);
        for (int32_t i = 0; i < 2; ++i) {
            parts.normal[i] = MakeRenderer("Wall", root);
            parts.broken[i] = MakeRenderer("Wall Broken", root);
        }
        parts.area->normalMeshes = parts.normal;
        parts.area->brokenMeshes = parts.broken;
        return parts;
    }
    Ref<StageScenery> MakeScenery(std::initializer_list<Ref<StageArea>> areas)
    {
        Ref<StageScenery> scenery = MakeObject("Scenery")->AddComponent<StageScenery>();
        scenery->mainLight = MakeObject("Sun")->AddComponent<VorlaEngine::Light>();
        scenery->areas = Array<Ref<StageArea>>::New(static_cast<int32_t>(areas.size()));
        int32_t i = 0;
        for (const Ref<StageArea>& area : areas)
            scenery->areas[i++] = area;
        scenery->areaCount = i;
        return scenery;
    }
    static bool Shows(const Ref<Array<Ref<VorlaEngine::Renderer>>>& renderers)
    {
        return renderers[0]->get_enabled() && renderers[1]->get_enabled();
    }
    static bool Hides(const Ref<Array<Ref<VorlaEngine::Renderer>>>& renderers)
    {
        return !renderers[0]->get_enabled() && !renderers[1]->get_enabled();
    }

    Ref<InGameControl> m_Control;
    Ref<Game::GameCallback> m_SavedPlay;
    Ref<Game::GameCallback> m_SavedStop;
};

} // namespace

TEST_F(Scenery, AreasRunTheirCallbacksOncePerChange)
{
    AreaParts parts = MakeArea("Area 0");
    Ref<StageScenery> scenery = MakeScenery({parts.area});
    scenery->Setup();
    Ref<VorlaEngine::GameObject> object = parts.area->get_gameObject();
    struct Counts
    {
        int32_t shows, hides, updates, plays, stops;
        bool active;
    };
    struct Step
    {
        const char* name;
        std::function<void()> run;
        Counts after; // of object a; object b on the inactive child gets the same calls
    };
    const Step steps[] = {
        {"set-up hides: both particle systems stopped", [] {}, {0, 1, 0, 0, 2, false}},
        {"hiding again does nothing", [&] { scenery->HideArea(0); }, {0, 1, 0, 0, 2, false}},
        {"hidden areas are still updated", [&] { scenery->UpdateAreas(0.25f); }, {0, 1, 1, 0, 2, false}},
        {"showing plays both systems", [&] { scenery->ShowArea(0); }, {1, 1, 1, 2, 2, true}},
        {"showing again does nothing", [&] { parts.area->SetVisible(true); }, {1, 1, 1, 2, 2, true}},
        {"effects off and on",
         [&] {
             scenery->SetAreaEffects(0, false);
             scenery->SetAreaEffects(0, true);
         },
         {1, 1, 1, 4, 4, true}},
        {"auto particles off: shown without particles",
         [&] {
             parts.area->autoParticles = false;
             scenery->HideArea(0);
             scenery->ShowAll();
         },
         {2, 2, 1, 4, 6, true}},
        {"release stops and tells the objects, the object stays active",
         [&] { scenery->Release(); },
         {2, 3, 1, 4, 8, true}},
    };
    EXPECT_EQ(1, parts.a->inits);
    EXPECT_EQ(1, parts.b->inits) << "objects on inactive children are collected";
    EXPECT_EQ(2, parts.area->particleCount);
    EXPECT_EQ(2, parts.area->meshCount);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.run();
        for (const Ref<CountingAreaObject>& o : {parts.a, parts.b}) {
            EXPECT_EQ(s.after.shows, o->shows);
            EXPECT_EQ(s.after.hides, o->hides);
            EXPECT_EQ(s.after.updates, o->updates);
        }
        EXPECT_EQ(s.after.plays, gPlays);
        EXPECT_EQ(s.after.stops, gStops);
        EXPECT_EQ(s.after.active, object->get_activeSelf());
        EXPECT_EQ(s.after.active, parts.area->get_Visible());
    }
    EXPECT_FLOAT_EQ(0.25f, parts.a->time);

    // Without bound hooks the particles are left alone.
    HxLib::HxUtility::GetStatics().PlayParticle = nullptr;
    scenery->HideArea(0);
    scenery->SetAreaEffects(0, true);
    EXPECT_EQ(4, gPlays);
}

TEST_F(Scenery, BrokenLookHoldsUntilTheRestart)
{
    AreaParts first = MakeArea("Area 0");
    AreaParts second = MakeArea("Area 1");
    Ref<StageScenery> scenery = MakeScenery({first.area, second.area});
    scenery->Setup();
    scenery->HideAll();
    ASSERT_TRUE(Shows(first.normal) && Hides(first.broken));

    // Broken while hidden: the broken look is what shows next, until HideAll.
    scenery->BreakArea(1);
    EXPECT_FALSE(second.area->get_Visible());
    scenery->ShowAll();
    EXPECT_TRUE(Hides(second.normal) && Shows(second.broken));
    EXPECT_TRUE(Shows(first.normal) && Hides(first.broken)) << "only area 1 broke";
    scenery->HideArea(1);
    scenery->ShowArea(1);
    EXPECT_TRUE(Shows(second.broken)) << "hiding keeps the broken look";
    scenery->HideAll();
    EXPECT_TRUE(Shows(second.normal) && Hides(second.broken));
    EXPECT_FALSE(second.area->get_Visible());

    // Faults stop with the index error: an area index outside the array, a broken list
    // shorter than the normal one.
    for (int32_t bad : {2, -1}) {
        EXPECT_EQ("System.IndexOutOfRangeException", ExceptionOf([&] { scenery->ShowArea(bad); }));
        EXPECT_EQ("System.IndexOutOfRangeException", ExceptionOf([&] { scenery->BreakArea(bad); }));
    }
    first.area->brokenMeshes = Array<Ref<VorlaEngine::Renderer>>::New(1);
    first.area->brokenMeshes[0] = first.broken[0];
    EXPECT_EQ("System.IndexOutOfRangeException", ExceptionOf([&] { scenery->BreakArea(0); }));
}

TEST_F(Scenery, SetupSetsTheLightAndTheBackgroundCamera)
{
    for (bool low : {false, true}) {
        SCOPED_TRACE(low ? "low quality" : "full quality");
        m_Control->lowQuality = low;
        Ref<StageScenery> scenery = MakeScenery({});
        scenery->mainLight->set_shadows(2);
        scenery->nearClip = 55;
        scenery->Setup();
        const ::Light* light = static_cast<::Light*>(Object::IDToPointer(scenery->mainLight->GetInstanceID()));
        ASSERT_NE(nullptr, light);
        EXPECT_FLOAT_EQ(0.9f, light->GetLightData().m_Shadows.m_Strength);
        EXPECT_EQ(low ? 0 : 2, light->GetLightData().m_Shadows.m_Type);
        EXPECT_FLOAT_EQ(55, m_Control->backgroundCamera->get_nearClipPlane());
    }
    Ref<StageScenery> fresh = MakeObject("Defaults")->AddComponent<StageScenery>();
    EXPECT_FLOAT_EQ(350, fresh->speed);
    EXPECT_FLOAT_EQ(1000, fresh->viewDistance);
    EXPECT_FLOAT_EQ(80, fresh->nearClip);
    EXPECT_EQ("System.NullReferenceException", ExceptionOf([&] { fresh->Setup(); })) << "no main light";
}

namespace {

class Layers : public Scenery
{
protected:
    // A layer at a height on a live object under a set-up area, with a renderer on a child.
    struct LayerParts
    {
        Ref<StageArea> area;
        Ref<SceneryLayer> layer;
        Ref<VorlaEngine::Renderer> renderer;
    };
    LayerParts MakeLayer(std::function<void(SceneryLayer&)> configure, float height = 0)
    {
        LayerParts parts;
        Ref<GameObject> root = MakeObject("Area");
        parts.area = root->AddComponent<StageArea>();
        Ref<GameObject> layerObject = MakeObject("Layer Object", root);
        layerObject->get_transform()->set_localPosition(Vector3(0, height, 0));
        parts.layer = layerObject->AddComponent<SceneryLayer>();
        configure(*parts.layer);
        parts.renderer = MakeRenderer("Mesh", layerObject);
        parts.area->Setup();
        return parts;
    }
    static const ShaderPropertySheet* Sheet(const Ref<VorlaEngine::Renderer>& renderer)
    {
        const ::Renderer* native = dynamic_cast<::Renderer*>(Object::IDToPointer(renderer->GetInstanceID()));
        return native ? native->GetCustomProperties() : nullptr;
    }
    // A vector property as the renderer holds it; false when it has none.
    static bool Read(const Ref<VorlaEngine::Renderer>& renderer, const char* property, Vector4f& value)
    {
        const ShaderPropertySheet* sheet = Sheet(renderer);
        if (!sheet)
            return false;
        const int32_t entry =
            sheet->FindEntry(kShaderPropVector, VorlaEngine::Shader::PropertyToID(tarnic_string_new(property)));
        if (entry < 0)
            return false;
        value = sheet->GetVectorValue(entry);
        return true;
    }
    static float Alpha(const Ref<VorlaEngine::Renderer>& renderer)
    {
        Vector4f c;
        return Read(renderer, SceneryLayer::kColourProperty, c) ? c.w : -1.0f;
    }
};

} // namespace

TEST_F(Layers, WithoutScrollFadeOrBlinkThereIsNoBlock)
{
    LayerParts parts = MakeLayer(
        [](SceneryLayer& l) {
            l.billboard = true;
            l.altitudeScaling = true;
            l.groundAltitude = 20;
        },
        120);
    parts.area->SetVisible(true);
    m_Control->stageRoot->set_position(Vector3(0, 120, 50));
    for (int i = 0; i < 3; ++i)
        parts.area->UpdateArea(1.0f / 60);
    EXPECT_FALSE(parts.layer->block);
    EXPECT_EQ(nullptr, Sheet(parts.renderer)) << "the colour is never written";
    // Altitude scaling: (983.8 - (120 - 20)) / 983.8.
    const float s = (SceneryLayer::kAltitudeRange - 100) / SceneryLayer::kAltitudeRange;
    EXPECT_NEAR(s, parts.layer->get_transform()->get_localScale().x, 1e-5f);
    // Billboard: looks at the stage root, then turned half round: its forward points away.
    const Vector3 forward = parts.layer->get_transform()->get_forward();
    EXPECT_NEAR(-1, forward.z, 1e-4f);
}

TEST_F(Layers, BlinkSwingsTheAlphaOncePerSecond)
{
    LayerParts parts = MakeLayer([](SceneryLayer& l) {
        l.blink = true;
        l.baseColor = VorlaEngine::Color(1, 0.5f, 0.25f, 1);
    });
    parts.area->SetVisible(true);
    EXPECT_FLOAT_EQ(1, Alpha(parts.renderer)) << "shown with the base colour";
    float low = 2, high = -1;
    std::vector<float> alphas;
    for (int frame = 0; frame < 120; ++frame) {
        parts.area->UpdateArea(1.0f / 60);
        const float a = Alpha(parts.renderer);
        alphas.push_back(a);
        low = std::min(low, a);
        high = std::max(high, a);
    }
    EXPECT_GE(low, 0.3f - 1e-5f);
    EXPECT_LE(high, 0.8f + 1e-5f);
    EXPECT_NEAR(0.3f, low, 1e-3f);
    EXPECT_NEAR(0.8f, high, 1e-3f);
    for (int frame = 0; frame < 60; ++frame)
        EXPECT_NEAR(alphas[frame], alphas[frame + 60], 1e-3f) << "a one-second period, frame " << frame;
    EXPECT_NEAR(0.55f + 0.25f, alphas[14], 1e-3f) << "a quarter second in: the top";
}

TEST_F(Layers, ApproachFadeFollowsTheCameraHeight)
{
    LayerParts parts = MakeLayer([](SceneryLayer& l) { l.approachFade = true; }, 100);
    m_Control->backgroundCamera->set_nearClipPlane(80);
    parts.area->Setup(); // takes the near clip again
    parts.area->SetVisible(true);
    struct Case
    {
        float cameraY;
        float alpha;
    };
    // d = |y - 100| - 80; alpha = clamp01(d / 300) once d <= 300.
    const Case cases[] = {{600, 1}, {480, 1}, {330, 0.5f}, {255, 0.25f}, {180, 0}, {120, 0}, {-130, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cameraY);
        m_Control->backgroundCameraTransform->set_localPosition(Vector3(0, c.cameraY, 0));
        parts.area->UpdateArea(1.0f / 60);
        EXPECT_NEAR(c.alpha, Alpha(parts.renderer), 1e-5f);
    }
}

TEST_F(Layers, ScrollStaysWithinOneAndWaitsForTheAreaToShow)
{
    LayerParts parts = MakeLayer([](SceneryLayer& l) {
        l.uvScroll = true;
        l.scrollDirection = VorlaEngine::Vector2(3, -4);
        l.scrollSpeed = 0.7f;
    });
    // Hidden: the offset advances, the renderer keeps the block of Init (colour only).
    for (int i = 0; i < 3; ++i)
        parts.area->UpdateArea(0.5f);
    Vector4f offset;
    EXPECT_FALSE(Read(parts.renderer, SceneryLayer::kOffsetProperty, offset));
    EXPECT_FLOAT_EQ(1, Alpha(parts.renderer)) << "the base colour from Init";
    parts.area->SetVisible(true);
    parts.area->UpdateArea(0.5f);
    ASSERT_TRUE(Read(parts.renderer, SceneryLayer::kOffsetProperty, offset));
    // Four steps of 0.35 along (0.6, -0.8): x = fmod(-0.84, 1), y = fmod(1.12, 1).
    EXPECT_NEAR(-0.84f, offset.x, 1e-5f);
    EXPECT_NEAR(0.12f, offset.y, 1e-5f);
    EXPECT_EQ(0, offset.z);
    for (int i = 0; i < 500; ++i) {
        parts.area->UpdateArea(0.37f);
        Read(parts.renderer, SceneryLayer::kOffsetProperty, offset);
        ASSERT_GT(offset.x, -1);
        ASSERT_LT(offset.x, 1);
        ASSERT_GT(offset.y, -1);
        ASSERT_LT(offset.y, 1);
    }
}
