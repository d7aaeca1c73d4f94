// Material values, keywords and shared data on the null device.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/shaders/materials/tests/MaterialTestSupport.h"
#include "Runtime/textures/Texture2D.h"

namespace {
float SheetFloat(const SharedMaterialData& data, const char* name)
{
    const int32_t entry = data.properties.FindEntry(kShaderPropFloat, Id(name));
    return entry >= 0 ? data.properties.GetFloatValue(entry) : -1.0f;
}

int32_t MaterialLabelAllocations()
{
    return GetMemoryManager().GetAllocator(kMemLabelMaterial)->GetNumberOfAllocations();
}
} // namespace

TEST_F(MaterialTest, ValuesKeywordsAndTextures)
{
    Texture2D* texture =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Made.push_back(texture->GetInstanceID());

    struct Case
    {
        const char* what;
        std::function<void(Material&)> check;
    };
    const Case cases[] = {
        {"a set float survives a change to a shader declaring it; the new shader's other defaults arrive",
         [&](Material& m) {
             EXPECT_FLOAT_EQ(0.5f, m.GetFloat(Id("_Value")));
             m.SetFloat(Id("_Value"), 0.8f);
             m.SetShader(m_B);
             EXPECT_FLOAT_EQ(0.8f, m.GetFloat(Id("_Value")));
             EXPECT_FLOAT_EQ(7.0f, m.GetFloat(Id("_Extra")));
             const ColorRGBA tint = m.GetColor(Id("_Tint"));
             EXPECT_FLOAT_EQ(0.25f, tint.g);
             EXPECT_FALSE(m.HasProperty(Id("_Other")));
         }},
        {"an undeclared float reads back until the shader changes and is never saved",
         [&](Material& m) {
             m.SetFloat(Id("_Undeclared"), 3.0f);
             EXPECT_FLOAT_EQ(3.0f, m.GetFloat(Id("_Undeclared")));
             EXPECT_EQ(0u, m.GetSavedProperties().m_Floats.count(Id("_Undeclared")));
             m.SetShader(m_A);
             EXPECT_FLOAT_EQ(0.0f, m.GetFloat(Id("_Undeclared")));
             EXPECT_EQ(0u, m.GetSavedProperties().m_Floats.count(Id("_Undeclared")));
         }},
        {"a shader change drops a custom queue of 3000",
         [&](Material& m) {
             m.SetCustomRenderQueue(3000);
             EXPECT_EQ(3000, m.GetActualRenderQueue());
             m.SetShader(m_B);
             EXPECT_EQ(-1, m.GetCustomRenderQueue());
             EXPECT_EQ(3000, m.GetActualRenderQueue()); // the shader's Transparent
         }},
        {"keywords are kept sorted; enabling one again changes nothing",
         [&](Material& m) {
             m.EnableKeyword("FOG_EXP");
             m.EnableKeyword("DIRECTIONAL");
             EXPECT_STREQ("DIRECTIONAL FOG_EXP", m.GetShaderKeywords().c_str());
             SharedMaterialData* data = m.AcquireSharedMaterialData();
             data->Release();
             const char* text = m.GetShaderKeywords().c_str();
             m.EnableKeyword("FOG_EXP");
             EXPECT_EQ(text, m.GetShaderKeywords().c_str());
             EXPECT_FALSE(m.GetSharedMaterialData()->IsDirty());
             m.DisableKeyword("FOG_EXP");
             EXPECT_STREQ("DIRECTIONAL", m.GetShaderKeywords().c_str());
             EXPECT_TRUE(m.GetSharedMaterialData()->IsDirty());
         }},
        {"a texture default without companion vector has scale (1, 1), offset (0, 0), no texture",
         [&](Material& m) {
             const auto it = m.GetSavedProperties().m_TexEnvs.find(Id("_MainTex"));
             ASSERT_NE(m.GetSavedProperties().m_TexEnvs.end(), it);
             EXPECT_EQ(1.0f, it->second.m_Scale.x);
             EXPECT_EQ(1.0f, it->second.m_Scale.y);
             EXPECT_EQ(0.0f, it->second.m_Offset.x);
             EXPECT_EQ(0.0f, it->second.m_Offset.y);
             EXPECT_TRUE(it->second.m_Texture.IsNull());
             EXPECT_EQ(nullptr, m.GetTexture(Id("_MainTex")));
         }},
        {"a texture set only in the runtime sheet is not returned; a saved one is",
         [&](Material& m) {
             m.SetTexture(Id("_RuntimeOnly"), texture);
             EXPECT_TRUE(m.HasProperty(Id("_RuntimeOnly")));
             EXPECT_EQ(nullptr, m.GetTexture(Id("_RuntimeOnly")));
             m.SetTexture(Id("_MainTex"), texture);
             EXPECT_EQ(texture, m.GetTexture(Id("_MainTex")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Material* material = MakeMaterial(m_A);
        c.check(*material);
    }
}

TEST_F(MaterialTest, CopyOnWriteLeavesAJobsDataAlone)
{
    Material* material = MakeMaterial(m_A);
    SharedMaterialData* job = material->AcquireSharedMaterialData();
    EXPECT_EQ(2, job->GetRefCount());
    material->SetFloat(Id("_Other"), 4.0f);
    const SharedMaterialData* own = material->GetSharedMaterialData();
    EXPECT_NE(job, own);
    EXPECT_EQ(1, own->GetRefCount());
    EXPECT_EQ(1, job->GetRefCount());
    EXPECT_FLOAT_EQ(2.0f, SheetFloat(*job, "_Other"));
    EXPECT_FLOAT_EQ(4.0f, SheetFloat(*own, "_Other"));
    job->Release();

    // A float feeding only constants needs no new hash; one bound to Blend does.
    EXPECT_FALSE(material->GetSharedMaterialData()->IsDirty());
    material->SetFloat(Id("_SrcBlend"), 0.0f);
    EXPECT_TRUE(material->GetSharedMaterialData()->IsDirty());

    // A job gets nothing from dirty data; the main thread rehashes.
    EXPECT_EQ(nullptr, material->TryAcquireSharedMaterialData());
    SharedMaterialData* ready = material->AcquireSharedMaterialData();
    EXPECT_FALSE(ready->IsDirty());
    ready->Release();
    SharedMaterialData* jobRef = material->TryAcquireSharedMaterialData();
    ASSERT_NE(nullptr, jobRef);
    jobRef->Release();
    material->EnableKeyword("FOG_EXP");
    EXPECT_EQ(nullptr, material->TryAcquireSharedMaterialData());
    ready = material->AcquireSharedMaterialData();
    EXPECT_FALSE(ready->IsDirty());
    ready->Release();
}

TEST_F(MaterialTest, AJobsLastReleaseAfterTheMaterialWentFreesTheData)
{
    Material* material = MakeMaterial(m_A);
    SharedMaterialData* job = material->AcquireSharedMaterialData();
    DestroySingleObject(material);
    EXPECT_FALSE(job->IsBuilt()); // the material cleared it on the way out
    EXPECT_EQ(1, job->GetRefCount());
    const int32_t held = MaterialLabelAllocations();
    job->Release();
    EXPECT_LT(MaterialLabelAllocations(), held);
}

TEST_F(MaterialTest, SetPassRestoresKeywordsAndRefusesBadIndices)
{
    CreateGlobalShaderPassState();
    Material* material = MakeMaterial(m_A);
    material->EnableKeyword("FOG_EXP");
    ShaderPassState state;
    state.keywords.Enable(kShaderKeywordSpot);
    const ShaderKeywordSet before = state.keywords;
    EXPECT_EQ(1, material->GetPassCount());
    material->SetPass(0, state, 0);
    EXPECT_TRUE(state.keywords == before);
    EXPECT_EQ(nullptr, material->SetPass(7, state, 0));
    EXPECT_EQ(nullptr, material->SetPass(0, state, 3));
    EXPECT_EQ(nullptr, material->SetPass(-1, state, 0));
    EXPECT_TRUE(state.keywords == before);
    DestroyGlobalShaderPassState();
}

TEST_F(MaterialTest, DestroyedShadersLeaveMaterialsOnTheErrorShader)
{
    Shader* doomed = MakeShader(ShaderA());
    Material* material = MakeMaterial(doomed);
    EXPECT_EQ(doomed, material->GetSharedMaterialData()->GetLiveShader());
    EXPECT_TRUE(material->GetSharedMaterialData()->RefersTo(doomed));
    // A frame's render node holds the data while a script destroys the shader.
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    DestroySingleObject(doomed);
    // No error shader was loaded from the built-in resources: the cached shader is dropped.
    EXPECT_EQ(nullptr, material->GetSharedMaterialData()->GetLiveShader());
    EXPECT_FALSE(material->GetSharedMaterialData()->IsShaderDestroyed());
    // The held data is not changed under its reader, but tells it the shader is gone.
    EXPECT_NE(held, material->GetSharedMaterialData());
    EXPECT_EQ(nullptr, held->GetLiveShader());
    EXPECT_TRUE(held->IsShaderDestroyed());
    // A render job reads the same through the data's reference on the shader's lifetime.
    Shader* seenByJob = doomed;
    std::thread job([&] { seenByJob = held->GetLiveShader(); });
    job.join();
    EXPECT_EQ(nullptr, seenByJob);
    // Its copies keep telling so.
    SharedMaterialData copy(*held);
    EXPECT_TRUE(copy.IsShaderDestroyed());
    held->Release();
}

// Scene-node jobs take and drop references from several threads while the main thread
// leaves the material alone; the change after the jobs copies the data they still hold.
TEST_F(MaterialTest, JobsShareTheDataWhileTheMaterialDoesNotChange)
{
    Material* material = MakeMaterial(m_A);
    SharedMaterialData* ready = material->AcquireSharedMaterialData();
    ready->Release();
    const int kThreads = 4;
    const int kRounds = 2000;
    std::vector<SharedMaterialData*> kept(kThreads, nullptr);
    std::vector<std::thread> jobs;
    for (int t = 0; t < kThreads; ++t) {
        jobs.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                SharedMaterialData* data = material->TryAcquireSharedMaterialData();
                ASSERT_NE(nullptr, data);
                if (i + 1 < kRounds)
                    data->Release();
                else
                    kept[static_cast<size_t>(t)] = data;
            }
        });
    }
    for (std::thread& job : jobs)
        job.join();
    EXPECT_EQ(1 + kThreads, material->GetSharedMaterialData()->GetRefCount());
    material->SetFloat(Id("_Other"), 9.0f);
    EXPECT_EQ(1, material->GetSharedMaterialData()->GetRefCount());
    for (SharedMaterialData* data : kept) {
        EXPECT_FLOAT_EQ(2.0f, SheetFloat(*data, "_Other"));
        data->Release();
    }
}
