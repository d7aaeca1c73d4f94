// Buffers, vertex declarations and shader constants of the Metal device.
#include "Runtime/GfxDevice/metal/BuffersMetal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/HalfConversion.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
uint32_t FrameCounter()
{
    return GetMetalBackendState().frameCounter.load();
}

uint32_t CompletedFrame()
{
    return GetMetalBackendState().completedFrameCounter.load(std::memory_order_relaxed);
}

int32_t RoundUp256(int32_t value)
{
    return (value + 255) & ~255;
}

// Engine value types of constants: 0 float, 1 int, 2 bool, 3 half, 4 short.
size_t ValueTypeBytes(int32_t type)
{
    switch (type) {
    case 2:
        return 1;
    case 3:
    case 4:
        return 2;
    default:
        return 4;
    }
}

void ConvertValue(int32_t type, float value, uint8_t* out)
{
    switch (type) {
    case 1: {
        const int32_t v = static_cast<int32_t>(value);
        std::memcpy(out, &v, 4);
        break;
    }
    case 2:
        *out = value != 0.0f ? 1 : 0;
        break;
    case 3: {
        const uint16_t h = FloatToHalfTruncated(value);
        std::memcpy(out, &h, 2);
        break;
    }
    case 4: {
        const int16_t v = static_cast<int16_t>(static_cast<int32_t>(value));
        std::memcpy(out, &v, 2);
        break;
    }
    default:
        std::memcpy(out, &value, 4);
        break;
    }
}

// Bytes of one element of a value in the engine's value stream.
size_t StreamElementBytes(const GpuValueParameter& p)
{
    if (p.flags & kGpuValueMatrix)
        return 64;
    return p.columns == 1 ? 4 : 16;
}
} // namespace

// --- buffers --------------------------------------------------------------------------

void BufferMetalData::ReleaseCopies(int from)
{
    for (int i = from; i < kCopyCount; ++i) {
        if (copies[i].buffer != nullptr)
            copies[i].buffer->Release();
        copies[i] = BufferMetalCopy();
    }
}

template <class Base> void BufferMetalImpl<Base>::Recreate(MTLDevice& device)
{
    BufferMetalCopy& copy = metal.copies[metal.currentCopy];
    MTLBuffer* made = NewMetalBufferChecked(device, nullptr, this->GetSize());
    if (copy.buffer != nullptr)
        copy.buffer->Release();
    copy.buffer = made;
}

template class BufferMetalImpl<IndexBuffer>;
template class BufferMetalImpl<VertexBuffer>;

BufferMetalData& GetBufferMetalData(GfxBuffer& buffer)
{
    if (buffer.GetKind() == kGfxBufferKindIndex)
        return static_cast<BufferMetalImpl<IndexBuffer>&>(buffer).metal;
    return static_cast<BufferMetalImpl<VertexBuffer>&>(buffer).metal;
}

MTLBuffer* NewMetalBufferChecked(MTLDevice& device, const void* bytes, size_t length)
{
    MTLBuffer* buffer =
        bytes != nullptr ? device.NewBufferWithBytes(bytes, length) : device.NewBufferWithLength(length);
    if (buffer == nullptr)
        ErrorFormat("Metal: failed to create a buffer of %zu bytes", length);
    return buffer;
}

IndexBuffer* GfxDeviceMetal::CreateIndexBuffer()
{
    BufferMetalImpl<IndexBuffer>* buffer = VorlaNew<BufferMetalImpl<IndexBuffer>>(kMemLabelGfxDevice);
    RegisterBuffer(buffer);
    return buffer;
}

VertexBuffer* GfxDeviceMetal::CreateVertexBuffer()
{
    BufferMetalImpl<VertexBuffer>* buffer = VorlaNew<BufferMetalImpl<VertexBuffer>>(kMemLabelGfxDevice);
    RegisterBuffer(buffer);
    return buffer;
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    UnregisterBuffer(buffer);
    if (buffer->GetKind() == kGfxBufferKindIndex)
        VorlaDelete(static_cast<BufferMetalImpl<IndexBuffer>*>(buffer), kMemLabelGfxDevice);
    else
        VorlaDelete(static_cast<BufferMetalImpl<VertexBuffer>*>(buffer), kMemLabelGfxDevice);
}

void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, int mode, int label, size_t size, const void* data, uint32_t)
{
    if (buffer == nullptr)
        return;
    BufferMetalData& metal = GetBufferMetalData(*buffer);
    const bool recreate = mode != buffer->GetUsageMode() || (mode != 1 && mode != 2);
    metal.multiCopy = mode != 0;
    const int copies = metal.multiCopy ? BufferMetalData::kCopyCount : 1;
    for (int i = 0; i < copies; ++i) {
        BufferMetalCopy& copy = metal.copies[i];
        if (copy.buffer == nullptr || copy.buffer->GetLength() != size || recreate) {
            MTLBuffer* made = NewMetalBufferChecked(*m_Device, data, size);
            if (copy.buffer != nullptr)
                copy.buffer->Release();
            copy.buffer = made;
        } else if (data != nullptr) {
            copy.mappedOffset = 0;
            copy.mappedSize = static_cast<int64_t>(size);
            std::memcpy(copy.buffer->GetContents(), data, size);
            copy.mappedOffset = copy.mappedSize = -1;
        }
    }
    if (copies == 1) {
        metal.ReleaseCopies(1);
        metal.currentCopy = 0;
    }
    buffer->SetDescription(mode, label, size);
    if (data != nullptr) {
        GfxDeviceStats::Counters& c = m_Stats.counters;
        if (buffer->GetKind() == kGfxBufferKindIndex) {
            ++c.indexBufferUploads;
            c.indexBufferUploadBytes += static_cast<int32_t>(size);
        } else {
            ++c.vertexBufferUploads;
            c.vertexBufferUploadBytes += static_cast<int32_t>(size);
        }
    }
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    BufferMetalData& metal = GetBufferMetalData(*buffer);
    const uint32_t frame = FrameCounter();
    if (metal.multiCopy && metal.lastWriteFrame != frame) {
        metal.lastWriteFrame = frame;
        metal.currentCopy = (metal.currentCopy + 1) % BufferMetalData::kCopyCount;
        BufferMetalCopy& copy = metal.copies[metal.currentCopy];
        if (copy.frameStamp > CompletedFrame() && copy.buffer != nullptr) {
            // The GPU may still read this copy: a new buffer takes its place, starting
            // from the copy's contents.
            MTLBuffer* made = NewMetalBufferChecked(*m_Device, copy.buffer->GetContents(), copy.buffer->GetLength());
            copy.buffer->Release();
            copy.buffer = made;
        }
        copy.frameStamp = frame;
    }
    BufferMetalCopy& copy = metal.copies[metal.currentCopy];
    GfxDeviceStats::Counters& c = m_Stats.counters;
    if (buffer->GetKind() == kGfxBufferKindIndex) {
        ++c.indexBufferUploads;
        c.indexBufferUploadBytes += static_cast<int32_t>(buffer->GetSize());
    } else {
        ++c.vertexBufferUploads;
        c.vertexBufferUploadBytes += static_cast<int32_t>(buffer->GetSize());
    }
    if (copy.buffer == nullptr || offset > copy.buffer->GetLength() || size > copy.buffer->GetLength() - offset)
        return nullptr;
    copy.mappedOffset = static_cast<int64_t>(offset);
    copy.mappedSize = static_cast<int64_t>(size);
    return static_cast<uint8_t*>(copy.buffer->GetContents()) + offset;
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t)
{
    if (buffer == nullptr)
        return;
    BufferMetalCopy& copy = GetBufferMetalData(*buffer).copies[GetBufferMetalData(*buffer).currentCopy];
    copy.mappedOffset = copy.mappedSize = -1;
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (buffer == nullptr || name == nullptr)
        return;
    if (MTLBuffer* current = GetBufferMetalData(*buffer).Current())
        current->SetLabel(name);
}

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO()
{
    return VorlaNew<GenericDynamicVBO>(kMemLabelGfxDevice, *this, GenericDynamicVBO::kModePacked, 4194304u, 65536u);
}

// --- vertex declarations --------------------------------------------------------------

VertexDeclarationMetal::VertexDeclarationMetal(const VertexChannelsInfo& layout)
{
    for (int i = 0; i < kShaderChannelCount; ++i)
        channelWords[i] = MetalChannelWord(layout.channels[i]);
}

VertexDeclarationCacheMetal::~VertexDeclarationCacheMetal()
{
    ClearVertexDeclarations();
}

VertexDeclaration* VertexDeclarationCacheMetal::CreateVertexDeclaration(const VertexChannelsInfo& layout)
{
    return VorlaNew<VertexDeclarationMetal>(kMemLabelGfxDevice, layout);
}

void VertexDeclarationCacheMetal::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    VorlaDelete(static_cast<VertexDeclarationMetal*>(declaration), kMemLabelGfxDevice);
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelsInfo& layout)
{
    return m_VertexDeclarations.GetVertexDeclaration(layout);
}

void GfxDeviceMetal::MergePendingVertexDeclarations()
{
    m_VertexDeclarations.MergePendingVertexDeclarations();
}

// --- constant ring --------------------------------------------------------------------

bool ConstantBufferRingMetal::IsFree(int index) const
{
    return m_Buffers[index] != nullptr && m_Stamps[index] <= CompletedFrame();
}

void ConstantBufferRingMetal::Advance(MTLDevice& device, bool frameStart)
{
    const uint32_t frame = FrameCounter();
    const int index = (m_Current + 1) % m_Length;
    if (!IsFree(index)) {
        // A busy buffer gets a new slot beside it (an empty slot is filled in place); the
        // later slots move up with their stamps.
        if (m_Buffers[index] != nullptr && m_Length < kMaxBuffers) {
            std::memmove(&m_Buffers[index + 1], &m_Buffers[index], sizeof(m_Buffers[0]) * (m_Length - index));
            std::memmove(&m_Stamps[index + 1], &m_Stamps[index], sizeof(m_Stamps[0]) * (m_Length - index));
            m_Buffers[index] = nullptr;
            ++m_Length;
        }
        // A full ring replaces the busy buffer: the command buffer using it keeps it alive.
        MTLBuffer* made = device.NewBufferWithLength(kBufferBytes);
        if (made == nullptr)
            GetMemoryManager().OutOfMemoryError(kBufferBytes, 16, kMemLabelGfxDevice, __LINE__, __FILE__);
        char label[32];
        std::snprintf(label, sizeof(label), "ConstBuffer_%u", frame);
        made->SetLabel(label);
        if (m_Buffers[index] != nullptr)
            m_Buffers[index]->Release();
        m_Buffers[index] = made;
    }
    m_Current = index;
    m_Stamps[index] = frame;
    m_Contents = static_cast<uint8_t*>(m_Buffers[index]->GetContents());
    writePosition = 0;
    if (frameStart) {
        std::memset(blockOffsets, 0, sizeof(blockOffsets));
        blockSize = 0;
    }
}

void ConstantBufferRingMetal::Trim()
{
    int freeCount = 0;
    for (int k = 0; k < m_Length; ++k) {
        if (IsFree((m_Current + k) % m_Length))
            ++freeCount;
    }
    m_SmallestFree = std::min(m_SmallestFree, freeCount);
    if (++m_FramesCounted < 60)
        return;
    if (m_SmallestFree > 1) {
        const int remove = std::max(1, (m_SmallestFree - 1) / 3);
        for (int r = 0; r < remove && m_Length > 1; ++r) {
            const int index = (m_Current + 1) % m_Length;
            if (m_Buffers[index] != nullptr)
                m_Buffers[index]->Release();
            std::memmove(&m_Buffers[index], &m_Buffers[index + 1], sizeof(m_Buffers[0]) * (m_Length - index - 1));
            std::memmove(&m_Stamps[index], &m_Stamps[index + 1], sizeof(m_Stamps[0]) * (m_Length - index - 1));
            --m_Length;
            m_Buffers[m_Length] = nullptr;
            m_Stamps[m_Length] = 0;
            if (index < m_Current)
                --m_Current;
        }
    }
    m_FramesCounted = 0;
    m_SmallestFree = kMaxBuffers;
}

void ConstantBufferRingMetal::ReleaseAll()
{
    for (int i = 0; i < kMaxBuffers; ++i) {
        if (m_Buffers[i] != nullptr)
            m_Buffers[i]->Release();
        m_Buffers[i] = nullptr;
        m_Stamps[i] = 0;
    }
    m_Length = kInitialLength;
    m_Current = 0;
    m_Contents = nullptr;
    m_FramesCounted = 0;
    m_SmallestFree = kMaxBuffers;
    writePosition = blockSize = 0;
    std::memset(blockOffsets, 0, sizeof(blockOffsets));
}

ConstantBufferRingMetal::Block ConstantBufferRingMetal::SaveBlock() const
{
    Block block;
    std::memcpy(block.blockOffsets, blockOffsets, sizeof(blockOffsets));
    block.blockSize = blockSize;
    if (m_Contents != nullptr && blockSize > 0)
        block.bytes.assign(m_Contents + writePosition, m_Contents + writePosition + blockSize);
    return block;
}

void ConstantBufferRingMetal::RestoreBlock(MTLDevice& device, const Block& block)
{
    writePosition += blockSize;
    if (writePosition + block.blockSize > kBufferBytes)
        Advance(device, false);
    std::memcpy(blockOffsets, block.blockOffsets, sizeof(blockOffsets));
    blockSize = block.blockSize;
    if (m_Contents != nullptr && !block.bytes.empty())
        std::memcpy(m_Contents + writePosition, block.bytes.data(), block.bytes.size());
}

// --- programs and constants -----------------------------------------------------------

void GfxDeviceMetal::SetShadersThreadable(GpuProgram* const* programs, const GfxStageParameters* parameters,
                                          const uint8_t* const* values)
{
    EnsureRenderPass();
    ConstantBufferRingMetal& ring = m_Ring;
    ring.writePosition += ring.blockSize;
    ring.blockSize = 0;
    std::memset(ring.blockOffsets, 0, sizeof(ring.blockOffsets));
    for (int stage = 0; stage < kShaderStageCount - 1; ++stage) {
        m_Programs[stage] = programs != nullptr ? programs[stage] : nullptr;
        m_Parameters[stage] =
            parameters != nullptr ? static_cast<const GpuProgramParameters*>(parameters[stage].parameters) : nullptr;
        const GpuProgramParameters* p = m_Parameters[stage];
        if (m_Programs[stage] != nullptr && p != nullptr && !p->GetConstantBuffers().empty()) {
            ring.blockOffsets[stage + 1] = ring.blockSize;
            ring.blockSize = RoundUp256(ring.blockSize + p->GetConstantBuffers()[0].size);
        }
    }
    ring.blockSize = RoundUp256(ring.blockSize);
    if (ring.writePosition + ring.blockSize > ConstantBufferRingMetal::kBufferBytes)
        ring.Advance(*m_Device, false);
    if (values == nullptr)
        return;
    for (int stage = 0; stage < kShaderStageCount - 1; ++stage) {
        if (m_Programs[stage] != nullptr && m_Parameters[stage] != nullptr && values[stage] != nullptr)
            WriteStageValues(stage, *m_Parameters[stage], values[stage]);
    }
}

void GfxDeviceMetal::SetShaders(const ShaderPassState& state)
{
    if (state.properties.GetPropertyCount() == 0)
        return;
    EnsureRenderPass();
    dynamic_array<uint8_t> values(kMemLabelTempAlloc);
    for (int stage = 0; stage < kShaderStageCount - 1; ++stage) {
        if (m_Programs[stage] == nullptr || m_Parameters[stage] == nullptr)
            continue;
        values.clear();
        // Only what the sheet changes: the values the pass applied stay.
        m_Parameters[stage]->PrepareFoundValues(state.properties, &m_BuiltinParamValues, values);
        WriteStageValues(stage, *m_Parameters[stage], values.data());
    }
}

bool GfxDeviceMetal::IsShaderStageActive(ShaderStage stage) const
{
    return stage >= 0 && stage < kShaderStageCount && m_Programs[stage] != nullptr;
}

void GfxDeviceMetal::WriteStageValues(int stage, const GpuProgramParameters& parameters, const uint8_t* values)
{
    ConstantBufferRingMetal& ring = m_Ring;
    const dynamic_array<GpuConstantBuffer>& buffers = parameters.GetConstantBuffers();
    const uint8_t* at = values;
    // A list: entries of (count << 16 | index) and the elements, up to the end word.
    auto walkList = [&](const GpuValueParameterArray& list, const GpuConstantBuffer* target) {
        for (;;) {
            uint32_t word;
            std::memcpy(&word, at, 4);
            at += 4;
            if ((word & 0xFFFF) == kGpuValuesEnd)
                return;
            const uint32_t index = word & 0xFFFF;
            const int32_t count = static_cast<int32_t>(word >> 16);
            if (index >= list.size())
                return; // a stream that does not match its parameters: stop reading it
            const GpuValueParameter& p = list[index];
            const size_t elementBytes = StreamElementBytes(p);
            const float* source = reinterpret_cast<const float*>(at);
            at += static_cast<size_t>(count) * elementBytes;
            if (target == nullptr || ring.Contents() == nullptr)
                continue;
            // Matrices 16 values per element, one-column values 1, two-column 2, others 4.
            const int perElement = (p.flags & kGpuValueMatrix) ? 16 : p.columns == 1 ? 1 : p.columns == 2 ? 2 : 4;
            const int sourcePerElement = static_cast<int>(elementBytes / 4);
            const size_t typeBytes = ValueTypeBytes(p.type);
            const size_t bytes = static_cast<size_t>(count) * perElement * typeBytes;
            if (p.index < 0 || static_cast<size_t>(p.index) + bytes > static_cast<size_t>(target->size))
                continue;
            const size_t offset = static_cast<size_t>(ring.writePosition) + ring.blockOffsets[stage + 1] + p.index;
            if (offset + bytes > static_cast<size_t>(ConstantBufferRingMetal::kBufferBytes))
                continue;
            // Converted on the stack, or in temporary memory for large values.
            uint8_t stack[2000];
            uint8_t* scratch =
                bytes + 15 > 1999 ? static_cast<uint8_t*>(VORLA_MALLOC(kMemLabelTempAlloc, bytes)) : stack;
            uint8_t* out = scratch;
            for (int32_t e = 0; e < count; ++e) {
                for (int v = 0; v < perElement; ++v) {
                    float value;
                    std::memcpy(&value, source + e * sourcePerElement + v, 4);
                    ConvertValue(p.type, value, out);
                    out += typeBytes;
                }
            }
            std::memcpy(ring.Contents() + offset, scratch, bytes);
            if (scratch != stack)
                VORLA_FREE(kMemLabelTempAlloc, scratch);
        }
    };
    walkList(parameters.GetValueParams(), nullptr);
    for (size_t b = 0; b < buffers.size(); ++b)
        walkList(buffers[b].values, b == 0 ? &buffers[0] : nullptr);
    SetTexturesFromValues(at, *this, stage);
}

void GfxDeviceMetal::BindStageConstants(int stage)
{
    if (m_Encoder == nullptr || m_Ring.Current() == nullptr)
        return;
    const size_t offset = static_cast<size_t>(m_Ring.writePosition) + m_Ring.blockOffsets[stage + 1];
    if (stage == kShaderStageVertex)
        m_Encoder->SetVertexBuffer(m_Ring.Current(), offset, 0);
    else if (stage == kShaderStageFragment)
        m_Encoder->SetFragmentBuffer(m_Ring.Current(), offset, 0);
}

void GfxDeviceMetal::UploadConstantBuffers()
{
    if (m_MatrixDirty & 3) {
        GetWorldViewMatrix();
        m_MatrixDirty &= ~3u;
    }
    EnsureRenderPass();
    ConstantBufferRingMetal& ring = m_Ring;
    const Matrix4x4f& worldView = GetWorldViewMatrix();
    for (int stage = 0; stage < kShaderStageCount - 1; ++stage) {
        if (m_Programs[stage] == nullptr)
            continue;
        const GpuProgramParameters* p = m_Parameters[stage];
        if (p != nullptr && ring.Contents() != nullptr) {
            const size_t block = static_cast<size_t>(ring.writePosition) + ring.blockOffsets[stage + 1];
            for (int slot = 0; slot < kGpuBuiltinMatrixSlotCount; ++slot) {
                const int32_t location = p->GetBuiltinMatrixSlot(slot).location;
                if (location < 0 || block + location + 64 > static_cast<size_t>(ConstantBufferRingMetal::kBufferBytes))
                    continue;
                Matrix4x4f m;
                switch (slot) {
                case 0:
                    m = GetDeviceProjectionMatrix() * worldView;
                    break;
                case 1:
                    m = worldView;
                    break;
                case 2:
                    m = m_WorldMatrix;
                    break;
                case 3:
                    if (!m_WorldMatrix.InvertAffineMatrix3D(m))
                        m.SetIdentity();
                    break;
                case 4:
                    m = worldView;
                    m.Transpose();
                    break;
                default:
                    if (!worldView.InvertAffineMatrix3D(m))
                        m.SetIdentity();
                    m.Transpose();
                    break;
                }
                std::memcpy(ring.Contents() + block + location, m.m_Data, 64);
            }
        }
        BindStageConstants(stage);
    }
    // The next draw starts from a copy of these constants; the GPU keeps this block.
    if (ring.blockSize > 0 && ring.Contents() != nullptr) {
        MTLRef<MTLBuffer> oldBuffer(ring.Current());
        const int32_t oldPosition = ring.writePosition;
        ring.writePosition += ring.blockSize;
        if (ring.writePosition + ring.blockSize > ConstantBufferRingMetal::kBufferBytes)
            ring.Advance(*m_Device, false);
        std::memcpy(ring.Contents() + ring.writePosition, static_cast<uint8_t*>(oldBuffer->GetContents()) + oldPosition,
                    static_cast<size_t>(ring.blockSize));
    }
}
