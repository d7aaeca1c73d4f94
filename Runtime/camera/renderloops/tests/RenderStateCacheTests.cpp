// The per-chunk caches send a value only when it changes, and flush the batcher first.
#include <cstring>
#include <utility>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderloops/DrawBatcher.h"
#include "Runtime/camera/renderloops/RenderStateCaches.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"

namespace {

int gCacheDraws = 0;
void CountDraw(const RenderNodeQueue&, uint32_t, const ShaderPassState&, int32_t)
{
    ++gCacheDraws;
}

class RenderStateCacheTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        gCacheDraws = 0;
        m_Queue.GetNodeArray().resize(1);
        RenderNode& node = m_Queue.GetNodeArray()[0];
        node = RenderNode{};
        node.drawCallback = &CountDraw;
        node.typeFlags = kRenderNodeTypeBatchable;
        m_Batcher = std::make_unique<DrawBatcher>(*m_Device, m_Queue, false);
        m_Batcher->SetAppliedPass(&m_Channels, &m_State, true, false);
    }
    void TearDown() override
    {
        m_Batcher.reset();
        RenderLoopTest::TearDown();
    }
    // One pending draw; true when a send flushed it.
    void Pend() { m_Batcher->Add(0, 0); }
    // The values sent since the last call (pending in the batcher), cleared.
    int TakeSent()
    {
        const int count = m_Batcher->GetPendingValues().GetPropertyCount();
        m_Batcher->GetPendingValues().Clear(true);
        return count;
    }
    Vector4f Block(const char* name)
    {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return m_Device->GetBuiltinParamValues().GetVectorParam(static_cast<BuiltinShaderVectorParam>(index));
    }

    ShaderPassState m_State;
    RenderNodeQueue m_Queue;
    ChannelAssigns m_Channels;
    std::unique_ptr<DrawBatcher> m_Batcher;
};

} // namespace

TEST_F(RenderStateCacheTest, LODFadeSendsOnlyAcrossSixteenthsOrSigns)
{
    struct Case
    {
        float first, second;
        int sends;
    };
    const Case cases[] = {
        {0.50f, 0.55f, 1}, {0.50f, 0.57f, 2}, {-0.5f, -0.5000005f, 1}, {0.0f, -0.0f, 0}, {0.5f, -0.5f, 2}};
    for (const Case& c : cases) {
        LODFadeCache cache;
        cache.Init(*m_Device, *m_Batcher);
        int sends = 0;
        for (const float fade : {c.first, c.second}) {
            cache.Apply(fade);
            sends += TakeSent() > 0 ? 1 : 0;
        }
        EXPECT_EQ(sends, c.sends) << c.first << " then " << c.second;
    }
    LODFadeCache cache;
    cache.Init(*m_Device, *m_Batcher);
    cache.Apply(1.0f);
    EXPECT_EQ(Block("vorla_LODFade").x, 1.0f);
    EXPECT_EQ(Block("vorla_LODFade").y, 0.9375f);
    cache.Apply(-0.3f);
    EXPECT_EQ(Block("vorla_LODFade").x, 0.3f);
    EXPECT_EQ(Block("vorla_LODFade").y, 0.25f);
}

TEST_F(RenderStateCacheTest, LightmappedNodesResendWithAFlushAndStaticBatchesGetIdentity)
{
    LightmapSTCache cache;
    cache.Init(*m_Device, *m_Batcher);
    RenderNode lit{};
    lit.lightmapIndex = 2;
    lit.lightmapIndexDynamic = kLightmapIndexNone;
    lit.lightmapST = Vector4f(0.5f, 0.5f, 0.25f, 0.0f);
    lit.lightmapSTDynamic = Vector4f(2, 2, 0, 0);
    for (int i = 0; i < 2; ++i) {
        Pend();
        cache.Apply(lit);
        EXPECT_EQ(gCacheDraws, i + 1) << "the pending draw went out before the new values";
        EXPECT_EQ(TakeSent(), 2);
        EXPECT_EQ(Block("vorla_LightmapST").x, 0.5f);
        EXPECT_EQ(Block("vorla_DynamicLightmapST").x, 2.0f);
    }
    RenderNode batched = lit;
    batched.staticBatchIndex = 3;
    cache.Apply(batched);
    EXPECT_EQ(TakeSent(), 2);
    EXPECT_EQ(Block("vorla_LightmapST").x, 1.0f);
    EXPECT_EQ(Block("vorla_LightmapST").z, 0.0f);
    // Identity again: nothing to send, nothing flushed.
    RenderNode plain{};
    plain.lightmapIndex = plain.lightmapIndexDynamic = kLightmapIndexNone;
    Pend();
    cache.Apply(plain);
    EXPECT_EQ(TakeSent(), 0);
    EXPECT_EQ(m_Batcher->GetPendingItemCount(), 1);
    m_Batcher->Flush();
}

TEST_F(RenderStateCacheTest, ProbeVolumeSizeInverseAndParams)
{
    ProbeVolumeCache cache;
    cache.Init(*m_Device, *m_Batcher);
    EXPECT_EQ(cache.LastIndex(), 0xFFFF);
    EXPECT_EQ(Block("vorla_ProbeVolumeSizeInv").x, 1.0f);
    EXPECT_EQ(Block("vorla_ProbeVolumeParams").x, 0.0f);

    LightProbeProxyVolumeRecord records[2] = {LightProbeProxyVolumeRecord::Default(),
                                              LightProbeProxyVolumeRecord::Default()};
    records[0].extents = Vector3f(0, 0, 0);
    records[1].center = Vector3f(1, 1, 1);
    records[1].extents = Vector3f(2, 4, 0.5f);
    FetchProbeVolumeRecord(records, 2, 0, cache.CurrentRecord());
    cache.Apply(0);
    EXPECT_EQ(Block("vorla_ProbeVolumeSizeInv").x, 1.0f) << "zero extents: size inverse (1, 1, 1)";
    EXPECT_EQ(Block("vorla_ProbeVolumeSizeInv").z, 1.0f);
    EXPECT_EQ(Block("vorla_ProbeVolumeParams").x, 1.0f);
    FetchProbeVolumeRecord(records, 2, 1, cache.CurrentRecord());
    cache.Apply(1);
    EXPECT_EQ(Block("vorla_ProbeVolumeSizeInv").x, 0.25f);
    EXPECT_EQ(Block("vorla_ProbeVolumeSizeInv").y, 0.125f);
    EXPECT_EQ(Block("vorla_ProbeVolumeSizeInv").z, 1.0f);
    EXPECT_EQ(Block("vorla_ProbeVolumeMin").x, -1.0f);
    // Index -1 keeps the record; an index out of range too.
    FetchProbeVolumeRecord(records, 2, -1, cache.CurrentRecord());
    FetchProbeVolumeRecord(records, 2, 7, cache.CurrentRecord());
    EXPECT_EQ(cache.CurrentRecord().extents.y, 4.0f);
}

TEST_F(RenderStateCacheTest, SHConstantsGoOutOnlyWhenTheyChange)
{
    SHConstantCache cache;
    cache.Init(*m_Device, *m_Batcher);
    float sh[27] = {};
    cache.Apply(sh);
    EXPECT_EQ(TakeSent(), 0);
    sh[0] = 1.0f; // red constant term
    Pend();
    cache.Apply(sh);
    EXPECT_EQ(gCacheDraws, 1);
    EXPECT_EQ(TakeSent(), 7);
    EXPECT_EQ(Block("vorla_SHAr").w, 1.0f);
    cache.Apply(sh);
    EXPECT_EQ(TakeSent(), 0);
}

TEST_F(RenderStateCacheTest, ReflectionProbesGoOutWhenTheStateChangesWithTheBlendInTheFirstBoxMinimum)
{
    ReflectionProbeCache cache;
    cache.Init(*m_Device, *m_Batcher);
    EXPECT_EQ(TakeSent(), 0);
    EXPECT_EQ(Block("vorla_SpecCube0_BoxMax"), Vector4f(0, 0, 0, 1));
    RendererReflectionProbeData data;
    std::memset(static_cast<void*>(&data), 0, sizeof(data));
    cache.Apply(data);
    EXPECT_EQ(TakeSent(), 0) << "the all-zero state is already there";

    data.probes[0].center = Vector3f(1, 2, 3);
    data.probes[0].extents = Vector3f(1, 1, 2);
    data.probes[0].decodeValues = Vector4f(2, 1, 0, 0);
    data.probes[0].position = Vector3f(1, 2, 4);
    data.probes[0].boxProjection = 1.0f;
    data.probes[0].deviceTexture = 7;
    data.probes[1].center = Vector3f(-5, 0, 0);
    data.probes[1].extents = Vector3f(1, 1, 1);
    data.probes[1].deviceTexture = 9;
    data.blend = 0.25f;
    Pend();
    cache.Apply(data);
    EXPECT_EQ(gCacheDraws, 1) << "the batched draw keeps the values it was collected with";
    EXPECT_EQ(TakeSent(), 10);
    EXPECT_EQ(Block("vorla_SpecCube0_HDR"), Vector4f(2, 1, 0, 0));
    EXPECT_EQ(Block("vorla_SpecCube0_BoxMax"), Vector4f(2, 3, 5, 1));
    EXPECT_EQ(Block("vorla_SpecCube0_BoxMin"), Vector4f(0, 1, 1, 0.25f));
    EXPECT_EQ(Block("vorla_SpecCube0_ProbePosition"), Vector4f(1, 2, 4, 1));
    EXPECT_EQ(Block("vorla_SpecCube1_BoxMax"), Vector4f(-4, 1, 1, 1));
    EXPECT_EQ(Block("vorla_SpecCube1_BoxMin"), Vector4f(-6, -1, -1, 1));
    for (const auto& [name, texture] : {std::pair<const char*, int>{"vorla_SpecCube0", 7}, {"vorla_SpecCube1", 9}}) {
        int32_t slot = -1;
        ASSERT_TRUE(FindBuiltinTexEnvParam(name, &slot)) << name;
        const BuiltinTexEnvParam& bound = m_Device->GetBuiltinParamValues().AccessTexEnvParam(slot);
        EXPECT_EQ(bound.textureID, texture) << name;
        EXPECT_EQ(bound.dimension, 4) << name << " is a cube";
    }
    cache.Apply(data);
    EXPECT_EQ(TakeSent(), 0);
    data.blend = 0.5f;
    cache.Apply(data);
    EXPECT_EQ(TakeSent(), 10);
}
