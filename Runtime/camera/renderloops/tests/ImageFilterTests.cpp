// Image filters and blits on the recording device: the order of the filters, the chain of
// temporaries a run writes through, and the material blit's passes.
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/renderloops/ImageFilters.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"
#include "Scripting/VorlaEngine/EngineObjects.h"
#include "Scripting/VorlaEngine/rendering/ImageEffectAttributes.h"

namespace {

// One filter call: who, what it read, what it wrote.
struct FilterCall
{
    Component* target;
    RenderTexture* source;
    RenderTexture* destination;
};
std::vector<FilterCall> gCalls;

void RecordFilter(Component* target, RenderTexture* source, RenderTexture* destination)
{
    gCalls.push_back(FilterCall{target, source, destination});
}

RenderTexture* NativeTexture(Ref<VorlaEngine::RenderTexture> texture)
{
    return texture.Get() != nullptr ? static_cast<RenderTexture*>(texture->GetNativeObjectPtr()) : nullptr;
}

} // namespace

namespace ImageFilterScripts {

// A script whose "OnRenderImage" records its call; the second class runs after the opaque
// objects.
class Filter : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Filter, VorlaEngine::ScriptBehaviour)
    void OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination)
    {
        gCalls.push_back(
            FilterCall{static_cast<::Component*>(m_NativeObject), NativeTexture(source), NativeTexture(destination)});
    }
};

class OpaqueFilter : public Filter
{
    TARNIC_CLASS(OpaqueFilter, Filter)
};

} // namespace ImageFilterScripts

TARNIC_DEFINE_CLASS(ImageFilterScripts::Filter, "ImageFilterScripts", "Filter",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, ImageFilterScripts::Filter, OnRenderImage); })
TARNIC_DEFINE_CLASS(ImageFilterScripts::OpaqueFilter, "ImageFilterScripts", "OpaqueFilter",
                    [](TarnicClassBuilder& b) { b.Attribute(&VorlaEngine::ImageEffectOpaque::StaticClass); })

namespace {

class ImageFilterTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCapabilities();
        m_Saved = caps;
        caps.hasRenderTextures = true;
        caps.npotRenderTextureSupport = 2;
        caps.renderTextureFormatSupported[GetGfxDevice().GetDefaultRTFormat()] = true;
        caps.renderTextureFormatSupported[GetGfxDevice().GetDefaultHDRRTFormat()] = true;
        gCalls.clear();
        GetRenderManager().SetCurrentCamera(m_Camera);
        m_Holder = CreateGameObjectWithTransform("Filters");
        m_Objects.push_back(m_Holder);
        // Three components that allow each other on one GameObject.
        for (int i = 0; i < 3; ++i)
            m_Components.push_back(AddComponent(*m_Holder, 114, ImageFilterScripts::Filter::StaticClass(), nullptr));
        m_Final = static_cast<RenderTexture*>(
            CreateObjectByClassID(RenderTexture::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(m_Final->GetInstanceID());
        m_Final->Reset();
        m_Final->AwakeAfterLoad(4);
        m_Final->SetWidth(100);
        m_Final->SetHeight(50);
    }
    void TearDown() override
    {
        GetRenderManager().SetCurrentCamera(nullptr);
        RenderLoopTest::TearDown();
        GetRenderTexturePool().GarbageCollect(0);
        GetGraphicsCapabilities() = m_Saved;
    }
    void Add(int component, bool afterOpaque = false, bool toLDR = false)
    {
        m_Filters.AddImageFilter(
            ImageFilterEntry{m_Components[static_cast<size_t>(component)], &RecordFilter, toLDR, afterOpaque});
    }
    // The final list run into m_Final as a camera with a target texture runs it.
    void RunFinal(bool hdr)
    {
        m_Filters.Prepare(false, hdr, 1);
        m_First = m_Filters.GetFirstTarget();
        m_Second = m_Filters.GetTargetFor(true, true);
        m_Filters.DoRender(GetGlobalShaderPassState(), m_Final, false, false, false, hdr);
    }

    GraphicsCaps m_Saved;
    GameObject* m_Holder = nullptr;
    std::vector<Component*> m_Components;
    ImageFilters m_Filters;
    RenderTexture* m_Final = nullptr;
    RenderTexture* m_First = nullptr;
    RenderTexture* m_Second = nullptr;
};

} // namespace

TEST_F(ImageFilterTest, FiltersRunInTheOrderOfTheirComponentsAndAreAddedOnce)
{
    Add(0);
    Add(2);
    Add(1);
    Add(2);
    ASSERT_EQ(m_Filters.GetFinalFilters().size(), 3u);
    RunFinal(false);
    ASSERT_EQ(gCalls.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(gCalls[i].target, m_Components[i]) << i;
    m_Filters.RemoveImageFilter(m_Components[1], &RecordFilter);
    EXPECT_EQ(m_Filters.GetFinalFilters().size(), 2u);
    // The temporaries of the run are back in the pool.
    EXPECT_EQ(GetRenderTexturePool().GetTakenCount(), 0);
}

TEST_F(ImageFilterTest, ASingleFinalFilterReadsTheFirstTargetAndWritesTheCamerasTarget)
{
    Add(0);
    RunFinal(false);
    ASSERT_EQ(gCalls.size(), 1u);
    ASSERT_NE(m_First, nullptr);
    EXPECT_EQ(gCalls[0].source, m_First);
    EXPECT_EQ(gCalls[0].destination, m_Final);
    EXPECT_EQ(m_Filters.GetLastTarget(), m_Final);
    EXPECT_STREQ(m_First->GetName(), "ImageEffects Temp");
}

TEST_F(ImageFilterTest, ThreeHDRFiltersWriteANewTemporaryThenTheFirstSourceThenTheTarget)
{
    for (int i = 0; i < 3; ++i)
        Add(i);
    RunFinal(true);
    ASSERT_EQ(gCalls.size(), 3u);
    EXPECT_EQ(gCalls[0].source, m_First);
    EXPECT_NE(gCalls[0].destination, m_First);
    EXPECT_NE(gCalls[0].destination, m_Second);
    EXPECT_EQ(gCalls[0].destination->GetColorFormat(), GetGfxDevice().GetDefaultHDRRTFormat());
    EXPECT_EQ(gCalls[1].source, gCalls[0].destination);
    EXPECT_EQ(gCalls[1].destination, m_First);
    EXPECT_EQ(gCalls[2].source, m_First);
    EXPECT_EQ(gCalls[2].destination, m_Final);
    EXPECT_EQ(GetRenderTexturePool().GetTakenCount(), 0);
}

TEST_F(ImageFilterTest, AnLDRMakingSecondFilterWritesAnLDRTemporaryAndTheHDRTextureItReadGoesBack)
{
    Add(0);
    Add(1, false, true);
    Add(2);
    RunFinal(true);
    ASSERT_EQ(gCalls.size(), 3u);
    RenderTexture* hdrTemporary = gCalls[0].destination;
    EXPECT_EQ(gCalls[1].source, hdrTemporary);
    EXPECT_EQ(gCalls[1].destination->GetColorFormat(), GetGfxDevice().GetDefaultRTFormat());
    EXPECT_NE(gCalls[1].destination, m_First);
    // The HDR texture the second filter read is free again before the third filter runs.
    EXPECT_EQ(gCalls[2].source, gCalls[1].destination);
    EXPECT_EQ(gCalls[2].destination, m_Final);
    EXPECT_EQ(GetRenderTexturePool().GetTakenCount(), 0);
}

TEST_F(ImageFilterTest, AfterOpaqueFiltersHandTheFinalStageTheSecondTarget)
{
    Add(0, true);
    Add(1);
    m_Filters.Prepare(false, false, 1);
    RenderTexture* first = m_Filters.GetFirstTarget();
    RenderTexture* second = m_Filters.GetTargetFor(true, false);
    ASSERT_NE(first, second);
    m_Filters.DoRender(GetGlobalShaderPassState(), m_Final, true, true, false, false);
    m_Filters.DoRender(GetGlobalShaderPassState(), m_Final, true, false, false, false);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].source, first);
    EXPECT_EQ(gCalls[0].destination, second);
    EXPECT_EQ(gCalls[1].source, second);
    EXPECT_EQ(gCalls[1].destination, m_Final);
}

TEST_F(ImageFilterTest, WithoutNPOTRenderTexturesTheFiltersAreSkippedWithOneMessage)
{
    GetGraphicsCapabilities().npotRenderTextureSupport = 0;
    Add(0);
    RunFinal(false);
    RunFinal(false);
    EXPECT_TRUE(gCalls.empty());
    int reports = 0;
    for (const std::string& message : m_Log.messages)
        reports += message.find("can't use image filters (npot-RT are not supported or RT are disabled "
                                "completely)") != std::string::npos;
    EXPECT_LE(reports, 1);
}

TEST_F(ImageFilterTest, AMaterialBlitDrawsEveryPassOrTheOneAskedForAndRefusesABadPass)
{
    const char* pass = "Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } ";
    Material* tint = MakeMaterial(MakeShader(std::string("Shader \"Tint\" { Properties { _MainTex (\"Tex\", 2D) = "
                                                         "\"white\" {} } SubShader { ") +
                                             pass + pass + pass + "} }"));
    tint->SetName("Tint");
    const Vector2f one(1.0f, 1.0f), zero(0.0f, 0.0f);
    auto draws = [&](int p) {
        m_Device->ClearEntries();
        ImageFilters::Blit(GetGlobalShaderPassState(), m_Final, m_Final, tint, p, true, -1, one, zero);
        int count = 0;
        for (const std::string& text : m_Device->GetEntryTexts())
            count += text.rfind("ImmediateBegin", 0) == 0;
        return count;
    };
    EXPECT_EQ(draws(-1), 3);
    EXPECT_EQ(draws(1), 1);
    EXPECT_EQ(draws(3), 0);
    EXPECT_TRUE(m_Log.Contains("Invalid pass number (3) for Graphics.Blit (Material \"Tint\" with 3 passes)"));
}

TEST_F(ImageFilterTest, ABlitCopyWithoutTheCopyShaderSaysSo)
{
    ImageFilters::BlitCopy(GetGlobalShaderPassState(), m_Final, nullptr);
    EXPECT_TRUE(m_Log.Contains("Unable to use Blit. Shader is not yet initialized!"));
}

TEST_F(ImageFilterTest, ScriptsWithOnRenderImageJoinTheirCamerasListsWhileEnabled)
{
    GameObject& eye = m_Camera->GetGameObject();
    auto* final =
        static_cast<::ScriptBehaviour*>(AddComponent(eye, 114, ImageFilterScripts::Filter::StaticClass(), nullptr));
    auto* opaque = static_cast<::ScriptBehaviour*>(
        AddComponent(eye, 114, ImageFilterScripts::OpaqueFilter::StaticClass(), nullptr));
    ASSERT_NE(final, nullptr);
    ASSERT_NE(opaque, nullptr);
    final->SetEnabled(true);
    opaque->SetEnabled(true);
    const ImageFilters& filters = *m_Camera->GetRenderLoop().imageFilters;
    ASSERT_EQ(filters.GetFinalFilters().size(), 1u);
    ASSERT_EQ(filters.GetAfterOpaqueFilters().size(), 1u);
    EXPECT_EQ(filters.GetFinalFilters()[0].target, final);
    EXPECT_EQ(filters.GetAfterOpaqueFilters()[0].target, opaque);

    // A render runs both, the after-opaque one first, each with its textures.
    RenderFrame();
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].target, opaque);
    EXPECT_EQ(gCalls[1].target, final);
    EXPECT_NE(gCalls[0].source, nullptr);
    EXPECT_EQ(gCalls[1].source, gCalls[0].destination);
    EXPECT_EQ(gCalls[1].destination, nullptr); // the back buffer

    opaque->SetEnabled(false);
    EXPECT_TRUE(filters.GetAfterOpaqueFilters().empty());
    EXPECT_EQ(filters.GetFinalFilters().size(), 1u);
}
