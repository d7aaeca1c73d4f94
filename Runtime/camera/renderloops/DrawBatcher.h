// DrawBatcher: every render loop chunk draws through one. The loop applies a shader pass,
// then hands the batcher one (node, subset) item per draw. Consecutive items of one node
// type that the pass lets batch are collected and handed, at the next state change, to the
// type's batched draw; other items are drawn at once through the node's own draw. Per-draw
// built-in values set since the last draw wait in the batcher's sheet and go out with the
// next draw. One batcher per chunk and thread; nothing is shared.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/foundation/containers/dynamic_array.h"

class GfxDevice;
class Shader;
class SharedMaterialData;
struct ChannelAssigns;
namespace ShaderDesc {
class Pass;
}

enum DrawBatcherFlags : uint8_t
{
    kDrawBatcherPassBatches = 1,
    kDrawBatcherMultiPass = 2,
};

// Bit 0 of a node's typeFlags: its draws may be batched.
constexpr uint32_t kRenderNodeTypeBatchable = 1;
// Bit 32 of DrawDirect's flags word: draw the node's motion vectors when it can.
constexpr uint64_t kDrawDirectMotionVectors = uint64_t(1) << 32;

class DrawBatcher
{
public:
    DrawBatcher(GfxDevice& device, const RenderNodeQueue& queue, bool dynamicBatching);
    ~DrawBatcher();
    DrawBatcher(const DrawBatcher&) = delete;
    DrawBatcher& operator=(const DrawBatcher&) = delete;

    // Applies the material's pass (its keywords joined to the state's for the call) and
    // keeps the result; false when the pass gives nothing to draw with.
    bool ApplyPass(ShaderPassState& state, const SharedMaterialData& material, const Shader* shader,
                   ShaderDesc::Pass& pass, int passIndex, bool multiPass, void* grabs);
    // Takes an applied pass as the current one (null: nothing to draw with).
    void SetAppliedPass(const ChannelAssigns* applied, const ShaderPassState* state, bool allowsBatching,
                        bool multiPass);
    void Add(uint32_t nodeIndex, int32_t subsetIndex);
    // Draws the pending items and empties the list.
    void Flush();
    // Applies the pass and draws the node at once (its motion-vector draw when flag bit 32
    // is set and it has one); nothing when the pass gives nothing.
    void DrawDirect(ShaderPassState& state, const SharedMaterialData& material, const Shader* shader,
                    ShaderDesc::Pass& pass, int passIndex, void* grabs, uint32_t nodeIndex, uint64_t flags);
    // The current programs again with the pending values, which are then cleared.
    void SendPendingValues();

    // Per-draw built-in values waiting for the next draw.
    ShaderPropertySheet& GetPendingValues() { return m_Pending.properties; }
    bool HasPendingValues() const { return m_Pending.properties.GetPropertyCount() > 0; }
    int GetPendingItemCount() const { return static_cast<int>(m_Items.size()); }
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }

private:
    void DrawSingle(uint32_t nodeIndex, int32_t subsetIndex);

    GfxDevice& m_Device;
    ShaderPassState m_Pending;
    dynamic_array<RenderNodeBatchEntry> m_Items;
    bool m_DynamicBatching;
    const RenderNodeQueue& m_Queue;
    const RenderNode* m_Nodes;
    RenderNodeDrawCallback m_DrawCallback = nullptr;
    RenderNodeDrawBatchedCallback m_DrawBatchedCallback = nullptr;
    const ChannelAssigns* m_Applied = nullptr;
    const ShaderPassState* m_AppliedState = nullptr;
    uint8_t m_Flags = 0;
    uint32_t m_PropertiesHash = 0;
};

// The w component of "vorla_WorldTransformParams" in the device's built-in values: -1 for
// an odd negative scale, else 1.
void SetOddNegativeScaleSign(GfxDevice& device, bool oddNegativeScale);
