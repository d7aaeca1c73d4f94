// Recorded rendering command lists that run at numbered events of a camera's frame. The
// stream format is fixed: each command is a uint32 id at a 4-byte boundary followed by
// its argument record (at the next 4- or 8-byte boundary). Streams are built in-process by
// native code only; the reader still checks every record against the stream's length and
// ends a buffer's pass on a record that does not fit.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"

class Camera;
class Material;
class RenderNodeQueue;
class RenderTexture;
class ShaderPassState;
class SharedMaterialData;
class Texture;

// A camera's events 0-22; a light's 0-3.
const int kCameraCommandBufferEventCount = 23;
const int kLightCommandBufferEventCount = 4;
// Built-in render texture types a target identifier can name: 0 a temporary target of the
// buffer (property id -1: the texture of the instance id), 1 the active render texture, 2
// the camera's target, 3-15 the render loop's texture table.
const int kBuiltinRenderTextureTypeCount = 16;

enum RenderingCommand : uint32_t
{
    kCommandDrawRenderer = 0,
    kCommandDrawMesh = 1,
    kCommandDrawProcedural = 2,
    kCommandDrawProceduralIndirect = 3,
    kCommandSetRenderTarget = 4,
    kCommandSetRenderTargetMulti = 5,
    kCommandBlit = 6,
    kCommandClearTargets = 7,
    kCommandAcquireTemporaryTarget = 8,
    kCommandReleaseTemporaryTarget = 9,
    kCommandSetGlobalFloat = 10,
    kCommandSetGlobalVector = 11,
    kCommandSetGlobalMatrix = 12,
    kCommandSetGlobalTexture = 13,
    kCommandSetGlobalFloatArray = 14,
    kCommandSetGlobalVectorArray = 15,
    kCommandSetGlobalMatrixArray = 16,
    kCommandSetShadowMapSampling = 17,
    kCommandPluginEvent = 18,
    kRenderingCommandCount = 19,
};

// One command of a stream: its id and where its record starts and ends (the end includes
// a following property block or array).
struct RenderingCommandView
{
    uint32_t id = 0;
    size_t record = 0;
    size_t next = 0;
};

// Walks a stream. Next gives false at the end of the stream and on a command that is
// unknown or does not fit (then failed() is set and id is the command's id, or -1 when
// not even the id fits).
class RenderingCommandReader
{
public:
    RenderingCommandReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Next(RenderingCommandView& command);
    bool Failed() const { return m_Failed; }
    int64_t FailedID() const { return m_FailedID; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
    bool m_Failed = false;
    int64_t m_FailedID = -1;
};

class RenderingCommandBuffer : public ThreadSharedObject
{
public:
    explicit RenderingCommandBuffer(const char* name);
    ~RenderingCommandBuffer() override;

    // The command stream and the counts a recorder sets.
    dynamic_array<uint8_t>& GetCommands() { return m_Commands; }
    const dynamic_array<uint8_t>& GetCommands() const { return m_Commands; }
    void SetRenderNodeCount(uint32_t count) { m_RenderNodeCount = count; }
    void SetHasGlobalState(bool has) { m_HasGlobalState = has; }
    const EngineString& GetName() const { return m_Name; }

    // Resolves the references of the stream for the frame into the records' prepare
    // slots, reserves the draws' nodes in the queue and acquires the temporary targets.
    void Prepare(ShaderPassState& passState, RenderNodeQueue& queue);
    // Issues the stream's work to the device; the record is only read.
    void Execute(ShaderPassState& passState, RenderNodeQueue& queue);
    // Only the global shader properties of the stream, into the pass state.
    void ApplyGlobalState(ShaderPassState& passState);
    // Temporary targets back to the pool, retained material data released.
    void ReleaseFrameResources();

    // The target an identifier names; `texture` enters holding the texture resolved from
    // its instance id. False (with a warning, logged once) when it names nothing.
    bool ResolveTarget(int32_t type, int32_t property, const char* context, Texture*& texture) const;
    bool ResolveTarget(int32_t type, int32_t property, const char* context, RenderTexture*& texture) const;
    // The material's shared data with one reference the buffer keeps until the frame's
    // release; null for a null material.
    SharedMaterialData* RetainMaterial(Material* material);

    int GetTemporaryTargetCount() const { return static_cast<int>(m_TempTargets.size()); }

private:
    struct TemporaryTarget
    {
        int32_t property;
        RenderTexture* texture;
    };

    void ReportUnknownCommand(int64_t id, uint32_t previous) const;
    // Commands 10-12 and 14-16 into the pass state's sheet.
    void ApplyGlobalProperty(const RenderingCommandView& command, ShaderPassState& passState) const;
    // Binds an acquired temporary (command 8) or a texture (command 13) as a global texture.
    void ApplyGlobalTexture(const RenderingCommandView& command, ShaderPassState& passState) const;
    void PrepareDraw(const RenderingCommandView& command, RenderNodeQueue& queue, uint32_t& nextNode, uint32_t endNode,
                     struct PageBuffer& pages);
    void PrepareBlit(const RenderingCommandView& command);
    void PrepareTemporary(const RenderingCommandView& command);
    void ExecuteDraw(const RenderingCommandView& command, ShaderPassState& passState, RenderNodeQueue& queue) const;
    bool ExecuteSetRenderTargetMulti(const RenderingCommandView& command) const;
    bool ExecuteBlit(const RenderingCommandView& command, ShaderPassState& passState) const;

    dynamic_array<uint8_t> m_Commands;
    uint32_t m_RenderNodeCount = 0;
    bool m_HasGlobalState = false;
    dynamic_array<TemporaryTarget> m_TempTargets;
    dynamic_array<SharedMaterialData*> m_RetainedMaterials;
    RenderTexture* m_BuiltinTargets[kBuiltinRenderTextureTypeCount] = {};
    EngineString m_Name;
};

// The buffers of each event of a camera (23 events) or a light (4), run in list order.
class CommandBufferEventLists
{
public:
    explicit CommandBufferEventLists(int count);
    ~CommandBufferEventLists();
    CommandBufferEventLists(const CommandBufferEventLists&) = delete;
    CommandBufferEventLists& operator=(const CommandBufferEventLists&) = delete;

    int GetEventCount() const { return static_cast<int>(m_Lists.size()); }
    // Takes one reference.
    void AddBuffer(int event, RenderingCommandBuffer& buffer);
    // Every buffer of every list released, the lists emptied.
    void RemoveAll();
    // Appends the other lists' buffers, event by event, one reference each.
    void AddBuffersOf(const CommandBufferEventLists& other);

    bool HasBuffers(int event) const;
    void Prepare(int event, ShaderPassState& passState, RenderNodeQueue& queue);
    void Execute(int event, ShaderPassState& passState, RenderNodeQueue& queue);
    void ApplyGlobalState(int event, ShaderPassState& passState);
    // Every buffer's frame resources, and the nodes of the own queue.
    void ReleaseFrameResources();

    // The node queue of events that run while no render-loop context exists (the depth
    // textures' events 0-3): made on first use, emptied at the frame's release.
    RenderNodeQueue& GetOwnNodeQueue();

private:
    dynamic_array<dynamic_array<RenderingCommandBuffer*>> m_Lists;
    RenderNodeQueue* m_OwnNodeQueue = nullptr;
};

// One event of a camera: the prepare pass, then the execute pass of its buffers with the
// global pass state (the render loops' command-buffer step). Their draws go into the render
// scene's secondary node queue, which nothing else reads or grows while they run.
void RunCameraCommandBuffers(Camera& camera, int event);
