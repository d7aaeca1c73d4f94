// Compute programs, compute buffers with their shared atomic-counter table, random-write
// targets and the image and storage-buffer bindings of the OpenGL ES device.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/ComputeProgramResources.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
const int kUsageConstant = 8;
const int kUsageCompute = 9;
const int kUsageCounterTable = 10;
const int kGLESShaderCompute = 5;

enum BarrierKind
{
    kBarrierTextureFetch = 3,
    kBarrierImage = 4,
    kBarrierCommand = 5,
    kBarrierBufferUpdate = 8,
    kBarrierAtomicCounter = 11,
    kBarrierStorage = 12,
};

bool HasCompute()
{
    return GetGraphicsCapabilities().hasComputeShaders;
}

DataBufferGLES* AcquireZeroed(int size, int usage)
{
    DataBufferGLES* buffer = BufferManagerGLES::Get().AcquireBuffer(size, usage, true);
    buffer->EnsureSize(size);
    return buffer;
}
} // namespace

ComputeBufferGLES* GfxDeviceGLES::FindComputeBuffer(ComputeBufferID id) const
{
    auto found = m_ComputeBuffers.find(static_cast<uint32_t>(id));
    return found != m_ComputeBuffers.end() ? found->second : nullptr;
}

void GfxDeviceGLES::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    if (!HasCompute() || id == 0 || FindComputeBuffer(id) != nullptr)
        return;
    if (count == 0 || stride == 0 || count > static_cast<size_t>(INT_MAX) / stride) {
        ErrorFormat("Compute buffer of %zu elements of %zu bytes cannot be made", count, stride);
        return;
    }
    ComputeBufferGLES* buffer = VorlaNew<ComputeBufferGLES>(kMemLabelGfxDevice);
    buffer->count = count;
    buffer->stride = stride;
    buffer->flags = flags;
    buffer->buffer = AcquireZeroed(static_cast<int>(count * stride), kUsageCompute);
    if (flags & (kComputeBufferAppend | kComputeBufferCounter))
        buffer->counterBuffer = AcquireZeroed(4, kUsageCompute);
    m_ComputeBuffers[static_cast<uint32_t>(id)] = buffer;
}

void GfxDeviceGLES::DestroyComputeBuffer(ComputeBufferID id)
{
    auto found = m_ComputeBuffers.find(static_cast<uint32_t>(id));
    if (found == m_ComputeBuffers.end())
        return;
    ComputeBufferGLES* buffer = found->second;
    if (buffer->counterSlot >= 0 && m_CounterOwner[buffer->counterSlot] == buffer)
        m_CounterOwner[buffer->counterSlot] = nullptr;
    if (buffer->buffer != nullptr)
        buffer->buffer->Release();
    if (buffer->counterBuffer != nullptr)
        buffer->counterBuffer->Release();
    VorlaDelete(buffer, kMemLabelGfxDevice);
    m_ComputeBuffers.erase(found);
}

void GfxDeviceGLES::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
    ComputeBufferGLES* buffer = FindComputeBuffer(id);
    if (buffer == nullptr || data == nullptr || size == 0 || size > static_cast<size_t>(INT_MAX))
        return;
    const int bytes = static_cast<int>(size);
    if (buffer->buffer == nullptr || buffer->buffer->IsInFlight() || buffer->buffer->GetSize() < bytes) {
        if (buffer->buffer != nullptr)
            buffer->buffer->Release();
        buffer->buffer = BufferManagerGLES::Get().AcquireBuffer(bytes, kUsageCompute, false);
        buffer->buffer->EnsureSize(bytes);
    } else {
        IssueBarrierIfNeeded(buffer->lastWrite, kBarrierBufferUpdate);
    }
    buffer->buffer->Update(0, bytes, data);
    buffer->lastWrite = m_Barriers.barrierCount;
    if (m_Barriers.lastBarrier[kBarrierBufferUpdate] < buffer->lastWrite)
        m_Barriers.pendingBarriers |= GLESTables::GetMemoryBarrierBits(kBarrierBufferUpdate);
}

void GfxDeviceGLES::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size)
{
    ComputeBufferGLES* buffer = FindComputeBuffer(id);
    if (buffer == nullptr || buffer->buffer == nullptr || destination == nullptr || size == 0)
        return;
    IssueBarrierIfNeeded(buffer->lastWrite, kBarrierBufferUpdate);
    const int bytes = static_cast<int>(std::min<size_t>(size, static_cast<size_t>(buffer->buffer->GetSize())));
    const void* mapped = buffer->buffer->Map(0, bytes, GL_MAP_READ_BIT);
    if (mapped == nullptr)
        return;
    std::memcpy(destination, mapped, static_cast<size_t>(bytes));
    buffer->buffer->Unmap();
}

void GfxDeviceGLES::SetComputeBufferCounterValue(ComputeBufferID id, uint32_t value)
{
    ComputeBufferGLES* buffer = FindComputeBuffer(id);
    if (buffer == nullptr)
        return;
    if (buffer->counterBuffer != nullptr)
        buffer->counterBuffer->Update(0, 4, &value);
    if (m_CounterTable != nullptr && buffer->counterSlot >= 0 && m_CounterOwner[buffer->counterSlot] == buffer)
        m_CounterTable->Update(buffer->counterSlot * 4, 4, &value);
}

void GfxDeviceGLES::CopyComputeBufferCount(ComputeBufferID sourceID, ComputeBufferID destinationID, uint32_t offset)
{
    ComputeBufferGLES* source = FindComputeBuffer(sourceID);
    ComputeBufferGLES* destination = FindComputeBuffer(destinationID);
    if (source == nullptr || destination == nullptr || destination->buffer == nullptr || m_CounterTable == nullptr ||
        source->counterBinding < 0)
        return;
    if (static_cast<uint64_t>(offset) + 4 > static_cast<uint64_t>(destination->buffer->GetSize())) {
        ErrorFormat("Compute buffer count offset %u lies outside the destination buffer", offset);
        return;
    }
    IssueBarrierIfNeeded(source->lastWrite, kBarrierBufferUpdate);
    IssueBarrierIfNeeded(source->counterLastWrite, kBarrierAtomicCounter);
    IssueBarrierIfNeeded(destination->lastWrite, kBarrierBufferUpdate);
    const bool ownsSlot = source->counterSlot >= 0 && m_CounterOwner[source->counterSlot] == source;
    if (ownsSlot)
        destination->buffer->CopyFrom(*m_CounterTable, source->counterOffset, static_cast<int>(offset), 4);
    else if (source->counterBuffer != nullptr)
        destination->buffer->CopyFrom(*source->counterBuffer, 0, static_cast<int>(offset), 4);
}

void GfxDeviceGLES::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    if (index < 0 || index >= kRandomWriteTargetCount) {
        WarningString("Random write target index out of bounds");
        return;
    }
    m_RWTextures[index] = texture;
    m_RWBuffers[index] = 0;
    m_RWMaxIndex = std::max(m_RWMaxIndex, index);
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    if (index < 0 || index >= kRandomWriteTargetCount) {
        WarningString("Random write target index out of bounds");
        return;
    }
    m_RWBuffers[index] = buffer;
    m_RWTextures[index] = 0;
    m_RWMaxIndex = std::max(m_RWMaxIndex, index);
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    for (int i = 0; i <= m_RWMaxIndex; ++i)
        m_RWTextures[i] = m_RWBuffers[i] = 0;
    m_RWMaxIndex = -1;
}

bool GfxDeviceGLES::HasActiveRandomWriteTarget() const
{
    return m_RWMaxIndex != -1;
}

ComputeProgramHandle GfxDeviceGLES::CreateComputeProgram(const uint8_t* code, size_t size)
{
    if (!HasCompute() || code == nullptr || size == 0)
        return nullptr;
    const std::string source(reinterpret_cast<const char*>(code), size);
    GLESName shader = m_Api.CreateShader(kGLESShaderCompute, source.c_str());
    if (!m_Api.CheckShader(shader)) {
        if (shader != 0)
            m_Api.DeleteShader(shader);
        return nullptr;
    }
    GLESName program = m_Api.CreateComputeProgram(shader);
    m_Api.DeleteShader(shader);
    if (!m_Api.CheckProgram(program)) {
        ErrorString("ERROR: Unable to link compute shader!");
        if (program != 0)
            m_Api.DeleteProgram(program);
        return nullptr;
    }
    ComputeProgramGLES* handle = VorlaNew<ComputeProgramGLES>(kMemLabelGfxDevice);
    handle->program = program;
    return handle;
}

void GfxDeviceGLES::DestroyComputeProgram(ComputeProgramHandle& program)
{
    if (program == nullptr)
        return;
    ComputeProgramGLES* handle = static_cast<ComputeProgramGLES*>(program);
    if (handle->program != 0)
        m_Api.DeleteProgram(handle->program);
    VorlaDelete(handle, kMemLabelGfxDevice);
    program = nullptr;
}

namespace {
// Replaces a list with the reflected entries, or with the update flag refreshes the binding
// points of the entries it has by name id, keeping their order.
void ResolveList(dynamic_array<ComputeResourceDesc>& list, const dynamic_array<ComputeResourceDesc>& found, bool update)
{
    if (!update) {
        list = found;
        return;
    }
    for (ComputeResourceDesc& entry : list) {
        for (const ComputeResourceDesc& reflected : found) {
            if (reflected.nameID == entry.nameID) {
                entry.bindPoint = reflected.bindPoint;
                break;
            }
        }
    }
}
} // namespace

void GfxDeviceGLES::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeKernelDesc* kernel,
                                                   ComputeConstantBufferDescs* constantBuffers,
                                                   ComputeProgramResources* resources, bool alreadyResolved)
{
    if (program == nullptr || !HasCompute())
        return;
    const GLESName name = static_cast<ComputeProgramGLES*>(program)->program;
    SetComputeProgram(program);
    GpuProgramParameters reflected;
    ReflectProgramGLES(m_Api, name, reflected, nullptr);

    if (kernel != nullptr) {
        GLint size[3] = {0, 0, 0};
        m_Api.gl.glGetProgramiv(name, GL_COMPUTE_WORK_GROUP_SIZE, size);
        for (int i = 0; i < 3; ++i)
            kernel->threadGroupSize[i] = size[i];
        if (!alreadyResolved)
            kernel->uniforms = reflected.GetValueParams();
    }
    if (constantBuffers != nullptr) {
        const dynamic_array<GpuConstantBuffer>& blocks = reflected.GetConstantBuffers();
        if (!alreadyResolved) {
            constantBuffers->clear();
            for (const GpuConstantBuffer& block : blocks) {
                ComputeConstantBufferDesc& desc = constantBuffers->emplace_back();
                desc.nameID = block.nameID;
                desc.byteSize = block.size;
                desc.bindPoint = block.bindIndex;
                desc.members = block.values;
            }
        } else {
            for (ComputeConstantBufferDesc& desc : *constantBuffers) {
                for (const GpuConstantBuffer& block : blocks) {
                    if (block.nameID == desc.nameID) {
                        desc.bindPoint = block.bindIndex;
                        break;
                    }
                }
            }
        }
    }
    if (resources == nullptr)
        return;
    ComputeProgramResources found;
    for (const GpuTextureParameter& texture : reflected.GetTextureParams()) {
        found.textures.push_back(ComputeResourceDesc{texture.nameID, texture.index, texture.dimension, 0});
        found.samplers.push_back(ComputeResourceDesc{texture.nameID, texture.samplerIndex, 0, 0});
    }
    for (const GpuTextureParameter& image : reflected.GetImageParams())
        found.images.push_back(ComputeResourceDesc{image.nameID, image.index, image.dimension, 0});
    for (const GpuBufferParameter& buffer : reflected.GetBufferParams())
        found.buffers.push_back(
            ComputeResourceDesc{buffer.nameID, buffer.index, buffer.counterIndex, buffer.counterOffset});
    ResolveList(resources->textures, found.textures, alreadyResolved);
    ResolveList(resources->samplers, found.samplers, alreadyResolved);
    ResolveList(resources->images, found.images, alreadyResolved);
    ResolveList(resources->buffers, found.buffers, alreadyResolved);
}

void GfxDeviceGLES::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ConstantBufferHandle* handles)
{
    for (int i = 0; i < count; ++i) {
        handles[i] = nullptr;
        if (!HasCompute() || sizes[i] == 0 || sizes[i] > static_cast<uint32_t>(INT_MAX))
            continue;
        const uint32_t handle = m_NextConstantBufferHandle++;
        DataBufferGLES* buffer =
            BufferManagerGLES::Get().AcquireBuffer(static_cast<int>(sizes[i]), kUsageConstant, false);
        buffer->EnsureSize(static_cast<int>(sizes[i]));
        m_ComputeConstantBuffers[handle] = buffer;
        handles[i] = reinterpret_cast<ConstantBufferHandle>(static_cast<uintptr_t>(handle));
    }
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(int count, ConstantBufferHandle* handles)
{
    for (int i = 0; i < count; ++i) {
        auto found = m_ComputeConstantBuffers.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handles[i])));
        if (found != m_ComputeConstantBuffers.end()) {
            found->second->Release();
            m_ComputeConstantBuffers.erase(found);
        }
        handles[i] = nullptr;
    }
}

void GfxDeviceGLES::UpdateComputeConstantBuffers(int count, ConstantBufferHandle* handles, uint32_t dirtyMask,
                                                 size_t dataSize, const uint8_t* data, const uint32_t* sizes,
                                                 const uint32_t* offsets, const int* bindPoints)
{
    for (int i = 0; i < count; ++i) {
        if (bindPoints[i] < 0)
            continue;
        auto found = m_ComputeConstantBuffers.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handles[i])));
        if (found == m_ComputeConstantBuffers.end())
            continue;
        DataBufferGLES*& buffer = found->second;
        if (i < 32 && (dirtyMask & (1u << i)) && data != nullptr &&
            static_cast<uint64_t>(offsets[i]) + sizes[i] <= dataSize) {
            const int bytes = static_cast<int>(sizes[i]);
            if (buffer->IsInFlight() || buffer->GetSize() < bytes) {
                buffer->Release();
                buffer = BufferManagerGLES::Get().AcquireBuffer(bytes, kUsageConstant, false);
                buffer->EnsureSize(bytes);
            }
            buffer->Update(0, bytes, data + offsets[i]);
        }
        m_Api.BindUniformBuffer(bindPoints[i], buffer->GetName());
    }
}

void GfxDeviceGLES::SetComputeUniform(ComputeProgramHandle program, const void* parameter, size_t byteCount,
                                      const void* data)
{
    if (program == nullptr || parameter == nullptr || data == nullptr)
        return;
    const GpuValueParameter& value = *static_cast<const GpuValueParameter*>(parameter);
    const GLESName name = static_cast<ComputeProgramGLES*>(program)->program;
    const int elements = std::max(value.arraySize, 1);
    const int expected = value.columns * value.rows * elements;
    const int given = static_cast<int>(byteCount / 4);
    if (given > expected) {
        WarningFormat("ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. The "
                      "excess data is being discarded.",
                      given, expected);
    } else if (given < expected) {
        ErrorFormat("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could not set "
                    "uniform.",
                    given, expected);
        return;
    }
    GLESFunctionTable& gl = m_Api.gl;
    const GLint location = value.index;
    const float* f = static_cast<const float*>(data);
    const GLint* n = static_cast<const GLint*>(data);
    const GLuint* u = static_cast<const GLuint*>(data);
    if (value.rows == 1) {
        const int columns = value.columns;
        if (value.type == kGpuValueInt || value.type == kGpuValueBool) {
            auto calls = {gl.glProgramUniform1iv, gl.glProgramUniform2iv, gl.glProgramUniform3iv,
                          gl.glProgramUniform4iv};
            if (columns >= 1 && columns <= 4 && calls.begin()[columns - 1] != nullptr)
                calls.begin()[columns - 1](name, location, elements, n);
        } else if (value.type == kGpuValueUInt) {
            auto calls = {gl.glProgramUniform1uiv, gl.glProgramUniform2uiv, gl.glProgramUniform3uiv,
                          gl.glProgramUniform4uiv};
            if (columns >= 1 && columns <= 4 && calls.begin()[columns - 1] != nullptr)
                calls.begin()[columns - 1](name, location, elements, u);
        } else {
            auto calls = {gl.glProgramUniform1fv, gl.glProgramUniform2fv, gl.glProgramUniform3fv,
                          gl.glProgramUniform4fv};
            if (columns >= 1 && columns <= 4 && calls.begin()[columns - 1] != nullptr)
                calls.begin()[columns - 1](name, location, elements, f);
        }
        return;
    }
    if (value.type != kGpuValueFloat)
        return;
    // Matrices by (columns, rows).
    typedef void (*MatrixCall)(GLuint, GLint, GLsizei, GLboolean, const GLfloat*);
    MatrixCall call = nullptr;
    const int c = value.columns, r = value.rows;
    if (c == 2 && r == 2)
        call = gl.glProgramUniformMatrix2fv;
    else if (c == 3 && r == 3)
        call = gl.glProgramUniformMatrix3fv;
    else if (c == 4 && r == 4)
        call = gl.glProgramUniformMatrix4fv;
    else if (c == 2 && r == 3)
        call = gl.glProgramUniformMatrix2x3fv;
    else if (c == 2 && r == 4)
        call = gl.glProgramUniformMatrix2x4fv;
    else if (c == 3 && r == 2)
        call = gl.glProgramUniformMatrix3x2fv;
    else if (c == 3 && r == 4)
        call = gl.glProgramUniformMatrix3x4fv;
    else if (c == 4 && r == 2)
        call = gl.glProgramUniformMatrix4x2fv;
    else if (c == 4 && r == 3)
        call = gl.glProgramUniformMatrix4x3fv;
    if (call != nullptr)
        call(name, location, elements, GL_FALSE, f);
}

void GfxDeviceGLES::UpdateComputeResources(int textureCount, const void* textures, int bufferCount, const void* buffers,
                                           int targetCount, const void* targets)
{
    const auto* t = static_cast<const ComputeTextureBindingGLES*>(textures);
    for (int i = 0; i < textureCount && t != nullptr; ++i) {
        const TextureGLES* record = FindTextureGLES(t[i].texture);
        if (record != nullptr && record->lastWrite > m_Barriers.lastBarrier[kBarrierTextureFetch])
            m_Barriers.pendingBarriers |= GLESTables::GetMemoryBarrierBits(kBarrierTextureFetch);
        m_State.SetTexture(record != nullptr ? record->name : 0, t[i].dimension, t[i].unit, t[i].sampler);
    }
    const auto* b = static_cast<const ComputeBufferBindingGLES*>(buffers);
    for (int i = 0; i < bufferCount && b != nullptr; ++i)
        BindStorageBuffer(b[i].buffer, b[i].binding, b[i].counterBinding, b[i].counterOffset, true, false);
    const auto* w = static_cast<const ComputeTargetBindingGLES*>(targets);
    for (int i = 0; i < targetCount && w != nullptr; ++i) {
        if (w[i].binding < 0)
            BindImageTexture(w[i].binding & 0x7FFFFFFF, w[i].id);
        else
            BindStorageBuffer(w[i].id, w[i].binding, w[i].counterBinding, w[i].counterOffset, true, true);
    }
}

void GfxDeviceGLES::SetComputeProgram(ComputeProgramHandle program)
{
    if (program != nullptr)
        m_State.SetProgram(static_cast<ComputeProgramGLES*>(program)->program, false, 0);
}

void GfxDeviceGLES::DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z)
{
    if (program == nullptr || m_Api.gl.glDispatchCompute == nullptr)
        return;
    SetComputeProgram(program);
    m_Barriers.barrierMask = 0x382C;
    FlushBarriers();
    m_Api.gl.glDispatchCompute(static_cast<GLuint>(x), static_cast<GLuint>(y), static_cast<GLuint>(z));
}

void GfxDeviceGLES::DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID arguments,
                                                   uint32_t offset)
{
    ComputeBufferGLES* buffer = FindComputeBuffer(arguments);
    if (program == nullptr || buffer == nullptr || buffer->buffer == nullptr ||
        m_Api.gl.glDispatchComputeIndirect == nullptr)
        return;
    SetComputeProgram(program);
    m_Barriers.barrierMask = 0x382C;
    if (buffer->lastWrite > m_Barriers.lastBarrier[kBarrierCommand])
        m_Barriers.pendingBarriers |= GLESTables::GetMemoryBarrierBits(kBarrierCommand);
    FlushBarriers();
    m_Api.BindDispatchIndirectBuffer(buffer->buffer->GetName());
    m_Api.gl.glDispatchComputeIndirect(static_cast<GLintptr>(offset));
}

void GfxDeviceGLES::BindImageTexture(int index, TextureID texture)
{
    TextureGLES* record = FindTextureGLES(texture);
    if (record == nullptr || record->name == 0 || m_Api.gl.glBindImageTexture == nullptr)
        return;
    if (record->lastWrite > m_Barriers.lastBarrier[kBarrierImage])
        m_Barriers.pendingBarriers |= GLESTables::GetMemoryBarrierBits(kBarrierImage);
    record->lastWrite = m_Barriers.barrierCount + 1;
    m_Api.gl.glBindImageTexture(static_cast<GLuint>(index), record->name, 0, GL_TRUE, 0, GL_WRITE_ONLY,
                                record->internalFormat);
}

void GfxDeviceGLES::BindStorageBuffer(ComputeBufferID id, int binding, int counterBinding, int counterOffset,
                                      bool markUsed, bool markWritten)
{
    ComputeBufferGLES* buffer = FindComputeBuffer(id);
    if (buffer == nullptr || buffer->buffer == nullptr)
        return;
    if (binding >= 0) {
        m_Api.BindShaderStorageBuffer(binding, buffer->buffer->GetName());
        if (markUsed)
            buffer->buffer->MarkUsed();
        if (buffer->lastWrite > m_Barriers.lastBarrier[kBarrierStorage])
            m_Barriers.pendingBarriers |= GLESTables::GetMemoryBarrierBits(kBarrierStorage);
        if ((buffer->flags & (kComputeBufferAppend | kComputeBufferCounter)) &&
            buffer->lastWrite > m_Barriers.lastBarrier[kBarrierCommand])
            m_Barriers.pendingBarriers |= GLESTables::GetMemoryBarrierBits(kBarrierCommand);
        if (markWritten) {
            buffer->lastWrite = m_Barriers.barrierCount + 1;
            buffer->buffer->MarkWritten();
        }
    }
    if (counterBinding >= 0 && counterOffset >= 0)
        ClaimCounterSlot(*buffer, counterBinding, counterOffset);
}

bool GfxDeviceGLES::ClaimCounterSlot(ComputeBufferGLES& buffer, int counterBinding, int counterOffset)
{
    // Offsets come from reflected shaders, that is from asset files: check them.
    if (counterOffset % 4 != 0 || counterOffset + 4 > kComputeCounterTableBytes) {
        ErrorFormat("Compute buffer counter offset %d lies outside the %d-byte counter table or is not a multiple of 4",
                    counterOffset, kComputeCounterTableBytes);
        return false;
    }
    buffer.counterBinding = counterBinding;
    buffer.counterOffset = counterOffset;
    if (m_CounterTable == nullptr)
        m_CounterTable = AcquireZeroed(kComputeCounterTableBytes, kUsageCounterTable);
    const int slot = counterOffset / 4;
    ComputeBufferGLES* owner = m_CounterOwner[slot];
    if (owner != nullptr && owner != &buffer) {
        // The previous owner takes its counter back before the slot changes hands.
        IssueBarrierIfNeeded(owner->counterLastWrite, kBarrierAtomicCounter);
        if (owner->counterBuffer != nullptr)
            owner->counterBuffer->CopyFrom(*m_CounterTable, counterOffset, 0, 4);
        owner->counterSlot = -1;
        m_CounterOwner[slot] = nullptr;
    }
    if (owner != &buffer) {
        IssueBarrierIfNeeded(buffer.counterLastWrite, kBarrierAtomicCounter);
        if (buffer.counterSlot >= 0 && m_CounterOwner[buffer.counterSlot] == &buffer)
            m_CounterTable->CopyFrom(*m_CounterTable, buffer.counterSlot * 4, counterOffset, 4);
        else if (buffer.counterBuffer != nullptr)
            m_CounterTable->CopyFrom(*buffer.counterBuffer, 0, counterOffset, 4);
    } else if (buffer.counterLastWrite > m_Barriers.lastBarrier[kBarrierAtomicCounter]) {
        m_Barriers.pendingBarriers |= GLESTables::GetMemoryBarrierBits(kBarrierAtomicCounter);
    }
    buffer.counterLastWrite = m_Barriers.barrierCount;
    if (buffer.counterSlot >= 0 && buffer.counterSlot != slot && m_CounterOwner[buffer.counterSlot] == &buffer)
        m_CounterOwner[buffer.counterSlot] = nullptr;
    m_CounterOwner[slot] = &buffer;
    buffer.counterSlot = slot;
    m_Api.BindAtomicCounterBuffer(counterBinding, m_CounterTable->GetName());
    return true;
}

void GfxDeviceGLES::ReleaseComputeResources()
{
    while (!m_ComputeBuffers.empty())
        DestroyComputeBuffer(static_cast<ComputeBufferID>(m_ComputeBuffers.begin()->first));
    for (auto& entry : m_ComputeConstantBuffers)
        entry.second->Release();
    m_ComputeConstantBuffers.clear();
    if (m_CounterTable != nullptr)
        m_CounterTable->Release();
    m_CounterTable = nullptr;
    for (ComputeBufferGLES*& owner : m_CounterOwner)
        owner = nullptr;
}
