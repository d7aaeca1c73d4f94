#include "Runtime/camera/renderloops/DrawBatcher.h"

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/DrawPathSection.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderloops/RenderNodeSetup.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/SharedMaterialData.h"

namespace {
const size_t kReservedItems = 128;
} // namespace

DrawBatcher::DrawBatcher(GfxDevice& device, const RenderNodeQueue& queue, bool dynamicBatching)
    : m_Device(device), m_Pending(kMemLabelTempAlloc), m_Items(kMemLabelTempAlloc), m_DynamicBatching(dynamicBatching),
      m_Queue(queue), m_Nodes(queue.GetNodes())
{
    m_Items.Reserve(kReservedItems);
}

DrawBatcher::~DrawBatcher() = default;

bool DrawBatcher::ApplyPass(ShaderPassState& state, const SharedMaterialData& material, const Shader* shader,
                            ShaderDesc::Pass& pass, int passIndex, bool multiPass, void* grabs)
{
    const ChannelAssigns* applied =
        ApplySharedMaterialPass(material, state, shader, pass, passIndex, false, grabs, nullptr);
    const bool batches = shader == nullptr || !shader->IsBatchingDisabled(false);
    SetAppliedPass(applied, &state, batches, multiPass);
    return applied != nullptr;
}

void DrawBatcher::SetAppliedPass(const ChannelAssigns* applied, const ShaderPassState* state, bool allowsBatching,
                                 bool multiPass)
{
    m_Applied = applied;
    m_AppliedState = state;
    m_Flags =
        static_cast<uint8_t>((allowsBatching ? kDrawBatcherPassBatches : 0) | (multiPass ? kDrawBatcherMultiPass : 0));
}

void DrawBatcher::SendPendingValues()
{
    m_Device.SetShaders(m_Pending);
    m_Pending.properties.Clear(true);
}

VORLA_DRAW_PATH void DrawBatcher::DrawSingle(uint32_t nodeIndex, int32_t subsetIndex)
{
    const RenderNode& node = m_Nodes[nodeIndex];
    SetObjectMatrix(node.worldMatrix, node.transformType);
    if (node.drawCallback != nullptr)
        node.drawCallback(m_Queue, nodeIndex, *m_AppliedState, subsetIndex);
}

VORLA_DRAW_PATH void DrawBatcher::Add(uint32_t nodeIndex, int32_t subsetIndex)
{
    if (m_Applied == nullptr) {
        // The pass gave nothing: values set for this draw go with it.
        m_Pending.properties.Clear(true);
        return;
    }
    if (HasPendingValues())
        SendPendingValues();
    const RenderNode& node = m_Nodes[nodeIndex];
    if (node.drawCallback != m_DrawCallback || node.drawBatchedCallback != m_DrawBatchedCallback) {
        Flush();
        m_DrawCallback = node.drawCallback;
        m_DrawBatchedCallback = node.drawBatchedCallback;
    }
    if ((m_Flags & kDrawBatcherPassBatches) != 0 && (node.typeFlags & kRenderNodeTypeBatchable) != 0) {
        if (m_Items.empty())
            m_PropertiesHash = node.propertiesHash;
        m_Items.push_back(RenderNodeBatchEntry{nodeIndex, subsetIndex});
        return;
    }
    Flush();
    DrawSingle(nodeIndex, subsetIndex);
    m_PropertiesHash = node.propertiesHash;
}

VORLA_DRAW_PATH void DrawBatcher::Flush()
{
    if (m_Items.empty())
        return;
    if (m_Items.size() == 1) {
        DrawSingle(m_Items[0].nodeIndex, m_Items[0].subsetIndex);
    } else {
        const RenderNode& first = m_Nodes[m_Items[0].nodeIndex];
        RenderNodeBatchDescriptor batch;
        batch.entries = m_Items.data();
        batch.count = static_cast<int32_t>(m_Items.size());
        batch.mergeGeometry = m_DynamicBatching && (m_Flags & kDrawBatcherMultiPass) == 0;
        batch.reserved = 0;
        if (first.drawBatchedCallback != nullptr)
            first.drawBatchedCallback(m_Queue, batch, *m_AppliedState);
    }
    m_Items.clear();
}

void DrawBatcher::DrawDirect(ShaderPassState& state, const SharedMaterialData& material, const Shader* shader,
                             ShaderDesc::Pass& pass, int passIndex, void* grabs, uint32_t nodeIndex, uint64_t flags)
{
    if (!ApplyPass(state, material, shader, pass, passIndex, false, grabs))
        return;
    if (HasPendingValues())
        SendPendingValues();
    const RenderNode& node = m_Nodes[nodeIndex];
    SetObjectMatrix(node.worldMatrix, node.transformType);
    const int32_t subset = static_cast<int32_t>(flags & 0xFFFFFFFFu);
    RenderNodeDrawCallback draw = node.drawCallback;
    if ((flags & kDrawDirectMotionVectors) != 0 && node.drawMotionVectorsCallback != nullptr)
        draw = node.drawMotionVectorsCallback;
    if (draw != nullptr)
        draw(m_Queue, nodeIndex, state, subset);
}

void SetOddNegativeScaleSign(GfxDevice& device, bool oddNegativeScale)
{
    static const int32_t s_Index = [] {
        int32_t index = -1;
        FindBuiltinVectorParam("vorla_WorldTransformParams", &index);
        return index;
    }();
    if (s_Index < 0)
        return;
    device.GetBuiltinParamValues().AccessVectorParam(static_cast<BuiltinShaderVectorParam>(s_Index)).w =
        oddNegativeScale ? -1.0f : 1.0f;
}
