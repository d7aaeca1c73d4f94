#include "Runtime/camera/commandbuffers/RenderingCommandBuffer.h"

#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/shaders/ShaderPassState.h"
#include "Runtime/shaders/materials/SharedMaterialData.h"

namespace {

// The "previous command" a pass reports before its first command.
const uint32_t kNoPreviousCommand = kRenderingCommandCount;

struct RecordLayout
{
    uint8_t align;      // the record starts at the next multiple of this after the id
    uint32_t size;      // fixed part of the record
    int32_t blockSize;  // offset of an int32 property-block size, or -1
    int32_t arrayCount; // offset of an int32 element count, or -1
    uint32_t elementSize;
};

const RecordLayout kLayouts[kRenderingCommandCount] = {
    {8, 40, -1, -1, 0},  {8, 104, 76, -1, 0}, {8, 104, 84, -1, 0}, {8, 104, 84, -1, 0}, {8, 32, -1, -1, 0},
    {8, 272, -1, -1, 0}, {8, 64, -1, -1, 0},  {4, 28, -1, -1, 0},  {8, 40, -1, -1, 0},  {4, 4, -1, -1, 0},
    {4, 8, -1, -1, 0},   {4, 20, -1, -1, 0},  {4, 68, -1, -1, 0},  {8, 24, -1, -1, 0},  {4, 8, -1, 4, 4},
    {4, 8, -1, 4, 16},   {4, 8, -1, 4, 64},   {8, 24, -1, -1, 0},  {8, 16, -1, -1, 0},
};

size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

template <class T> T Read(const uint8_t* data, size_t at)
{
    T value;
    std::memcpy(&value, data + at, sizeof(T));
    return value;
}

} // namespace

bool RenderingCommandReader::Next(RenderingCommandView& command)
{
    if (m_Failed)
        return false;
    const size_t at = AlignUp(m_Position, 4);
    if (at >= m_Size)
        return false;
    if (m_Size - at < sizeof(uint32_t)) {
        m_Failed = true;
        m_FailedID = -1;
        return false;
    }
    const uint32_t id = Read<uint32_t>(m_Data, at);
    m_Failed = true;
    m_FailedID = id;
    if (id >= kRenderingCommandCount)
        return false;
    const RecordLayout& layout = kLayouts[id];
    const size_t record = AlignUp(at + sizeof(uint32_t), layout.align);
    if (record > m_Size || m_Size - record < layout.size)
        return false;
    size_t next = record + layout.size;
    if (layout.blockSize >= 0) {
        const int32_t blockSize = Read<int32_t>(m_Data, record + static_cast<size_t>(layout.blockSize));
        if (blockSize > 0) {
            const size_t block = AlignUp(next, 4);
            const size_t bytes = AlignUp(static_cast<size_t>(blockSize), 4);
            if (block > m_Size || m_Size - block < bytes)
                return false;
            next = block + bytes;
        }
    }
    if (layout.arrayCount >= 0) {
        const int32_t count = Read<int32_t>(m_Data, record + static_cast<size_t>(layout.arrayCount));
        if (count < 0 || static_cast<uint64_t>(count) * layout.elementSize > m_Size - next)
            return false;
        next += static_cast<size_t>(count) * layout.elementSize;
    }
    m_Failed = false;
    command.id = id;
    command.record = record;
    command.next = next;
    m_Position = next;
    return true;
}

RenderingCommandBuffer::RenderingCommandBuffer(const char* name)
    : m_Commands(kMemLabelRenderer), m_RetainedMaterials(kMemLabelRenderer), m_Name(name != nullptr ? name : "")
{
}

RenderingCommandBuffer::~RenderingCommandBuffer()
{
    ReleaseFrameResources();
}

void RenderingCommandBuffer::ReportUnknownCommand(int64_t id, uint32_t previous) const
{
    char text[256];
    std::snprintf(text, sizeof(text), "Unknown RenderingCommandBuffer command: %lld (previous command: %u) in %s",
                  static_cast<long long>(id), previous, m_Name.c_str());
    ReportLogMessageOnce(EngineString(text), kLogModeError, 0);
}

void RenderingCommandBuffer::ApplyGlobalProperty(const RenderingCommandView& command, ShaderPassState& passState) const
{
    const uint8_t* data = m_Commands.data();
    const int32_t property = Read<int32_t>(data, command.record);
    ShaderPropertySheet& sheet = passState.properties;
    switch (command.id) {
    case kCommandSetGlobalFloat:
        sheet.SetFloat(property, 0, Read<float>(data, command.record + 4));
        break;
    case kCommandSetGlobalVector:
        sheet.SetVector(property, Read<Vector4f>(data, command.record + 4), 0);
        break;
    case kCommandSetGlobalMatrix:
        sheet.SetMatrix(property, Read<Matrix4x4f>(data, command.record + 4), 0);
        break;
    case kCommandSetGlobalFloatArray:
    case kCommandSetGlobalVectorArray:
    case kCommandSetGlobalMatrixArray: {
        const int32_t count = Read<int32_t>(data, command.record + 4);
        const ShaderPropertyType type = command.id == kCommandSetGlobalFloatArray    ? kShaderPropFloat
                                        : command.id == kCommandSetGlobalVectorArray ? kShaderPropVector
                                                                                     : kShaderPropMatrix;
        const size_t elementSize = kLayouts[command.id].elementSize;
        sheet.SetArray(property, type, data + command.record + 8, elementSize, count);
        break;
    }
    default:
        break;
    }
}

void RenderingCommandBuffer::Prepare(ShaderPassState&)
{
    if (m_Commands.empty())
        return;
    RenderingCommandReader reader(m_Commands.data(), m_Commands.size());
    RenderingCommandView command;
    uint32_t previous = kNoPreviousCommand;
    while (reader.Next(command))
        previous = command.id;
    if (reader.Failed())
        ReportUnknownCommand(reader.FailedID(), previous);
}

void RenderingCommandBuffer::Execute(ShaderPassState& passState)
{
    if (m_Commands.empty())
        return;
    // Passes applied by the buffer's draws send their own stencil state.
    const bool applyStencilState = passState.applyStencilState;
    passState.applyStencilState = true;
    GfxDevice* device = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    RenderingCommandReader reader(m_Commands.data(), m_Commands.size());
    RenderingCommandView command;
    uint32_t previous = kNoPreviousCommand;
    const uint8_t* data = m_Commands.data();
    while (reader.Next(command)) {
        switch (command.id) {
        case kCommandClearTargets:
            if (device != nullptr) {
                device->Clear(Read<uint32_t>(data, command.record + 16), Read<ColorRGBA>(data, command.record),
                              Read<float>(data, command.record + 20), Read<uint32_t>(data, command.record + 24));
            }
            break;
        case kCommandSetGlobalFloat:
        case kCommandSetGlobalVector:
        case kCommandSetGlobalMatrix:
        case kCommandSetGlobalFloatArray:
        case kCommandSetGlobalVectorArray:
        case kCommandSetGlobalMatrixArray:
            ApplyGlobalProperty(command, passState);
            break;
        case kCommandPluginEvent: {
            GfxPluginRenderEvent callback = Read<GfxPluginRenderEvent>(data, command.record);
            if (device != nullptr && callback != nullptr)
                device->InsertPluginEventCallback(callback, Read<int32_t>(data, command.record + 8));
            break;
        }
        default:
            break;
        }
        previous = command.id;
    }
    if (reader.Failed())
        ReportUnknownCommand(reader.FailedID(), previous);
    passState.applyStencilState = applyStencilState;
}

void RenderingCommandBuffer::ApplyGlobalState(ShaderPassState& passState)
{
    if (m_Commands.empty() || !m_HasGlobalState)
        return;
    RenderingCommandReader reader(m_Commands.data(), m_Commands.size());
    RenderingCommandView command;
    uint32_t previous = kNoPreviousCommand;
    while (reader.Next(command)) {
        ApplyGlobalProperty(command, passState);
        previous = command.id;
    }
    if (reader.Failed())
        ReportUnknownCommand(reader.FailedID(), previous);
}

void RenderingCommandBuffer::ReleaseFrameResources()
{
    for (SharedMaterialData* data : m_RetainedMaterials)
        data->Release();
    m_RetainedMaterials.clear();
}

CommandBufferEventLists::CommandBufferEventLists(int count) : m_Lists(kMemLabelRenderer)
{
    m_Lists.resize(static_cast<size_t>(count > 0 ? count : 0));
}

CommandBufferEventLists::~CommandBufferEventLists()
{
    RemoveAll();
}

void CommandBufferEventLists::AddBuffer(int event, RenderingCommandBuffer& buffer)
{
    if (event < 0 || event >= GetEventCount())
        return;
    buffer.AddRef();
    m_Lists[static_cast<size_t>(event)].push_back(&buffer);
}

void CommandBufferEventLists::RemoveAll()
{
    for (auto& list : m_Lists) {
        for (RenderingCommandBuffer* buffer : list)
            buffer->Release();
        list.clear();
    }
}

void CommandBufferEventLists::Prepare(int event, ShaderPassState& passState)
{
    if (event >= 0 && event < GetEventCount()) {
        for (RenderingCommandBuffer* buffer : m_Lists[static_cast<size_t>(event)])
            buffer->Prepare(passState);
    }
}

void CommandBufferEventLists::Execute(int event, ShaderPassState& passState)
{
    if (event >= 0 && event < GetEventCount()) {
        for (RenderingCommandBuffer* buffer : m_Lists[static_cast<size_t>(event)])
            buffer->Execute(passState);
    }
}

void CommandBufferEventLists::ApplyGlobalState(int event, ShaderPassState& passState)
{
    if (event >= 0 && event < GetEventCount()) {
        for (RenderingCommandBuffer* buffer : m_Lists[static_cast<size_t>(event)])
            buffer->ApplyGlobalState(passState);
    }
}

void CommandBufferEventLists::ReleaseFrameResources()
{
    for (auto& list : m_Lists) {
        for (RenderingCommandBuffer* buffer : list)
            buffer->ReleaseFrameResources();
    }
}

void RunCameraCommandBuffers(Camera& camera, int event)
{
    ShaderPassState* state = GetGlobalShaderPassStatePtr();
    if (state == nullptr)
        return;
    CommandBufferEventLists& lists = camera.GetCommandBuffers();
    lists.Prepare(event, *state);
    lists.Execute(event, *state);
}

namespace {
struct ConnectCameraCommandBuffers
{
    ConnectCameraCommandBuffers() { GetRenderLoopSteps().cameraCommandBuffers = &RunCameraCommandBuffers; }
} s_ConnectCameraCommandBuffers;
} // namespace
