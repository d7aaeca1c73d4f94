// The client's compute operations and procedural draws. Compute programs and constant
// buffers are cells made here on the main thread; the engine holds their addresses, the
// worker (or, not serializing, the client at once) stores the real handles in them. A call
// with more constant buffers than the worker's arrays hold is refused whole, so the worker
// never sees one.
#include <cstdio>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedAuxiliaryRecords.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
ClientDeviceComputeProgram* ProgramCell(ComputeProgramHandle program)
{
    return static_cast<ClientDeviceComputeProgram*>(program);
}

ClientDeviceConstantBuffer* BufferCell(ConstantBufferHandle buffer)
{
    return static_cast<ClientDeviceConstantBuffer*>(buffer);
}

ComputeProgramHandle RealProgram(ComputeProgramHandle program)
{
    return program != nullptr ? ProgramCell(program)->realProgram : nullptr;
}

// The worker's message for a count its arrays cannot hold; false then.
bool IsComputeCountAllowed(GfxCommand id, int count)
{
    if (count <= static_cast<int>(kGfxComputeMaxCount))
        return true;
    char text[96];
    std::snprintf(text, sizeof(text), "Gfx command %d: count %d is above 16", static_cast<int>(id), count);
    ErrorString(text);
    return false;
}
} // namespace

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetComputeBufferData(id, data, size);
        return;
    }
    MarkNotReusable();
    Command(kGfxCmd_SetComputeBufferData);
    Value<int32_t>(id);
    Value<uint64_t>(size);
    m_Writer.WriteStreamed(data, size);
    Submit();
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->GetComputeBufferData(id, destination, size);
        return;
    }
    // The worker writes into the caller's memory: the caller waits for it.
    Command(kGfxCmd_GetComputeBufferData);
    Value<int32_t>(id);
    Value<uint64_t>(size);
    Value(destination);
    SubmitAndWait();
}

void GfxDeviceClient::SetComputeBufferCounterValue(ComputeBufferID id, uint32_t value)
{
    RecordOrForward(
        kGfxCmd_SetComputeBufferCounterValue, [&](GfxDevice& d) { d.SetComputeBufferCounterValue(id, value); },
        static_cast<int32_t>(id), value);
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset)
{
    RecordOrForward(
        kGfxCmd_CopyComputeBufferCount, [&](GfxDevice& d) { d.CopyComputeBufferCount(source, destination, offset); },
        static_cast<int32_t>(source), static_cast<int32_t>(destination), offset);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    m_RandomWriteTarget = true;
    RecordOrForward(
        kGfxCmd_SetRandomWriteTargetTexture, [&](GfxDevice& d) { d.SetRandomWriteTargetTexture(index, texture); },
        static_cast<int32_t>(index), static_cast<int32_t>(texture));
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    m_RandomWriteTarget = true;
    RecordOrForward(
        kGfxCmd_SetRandomWriteTargetBuffer, [&](GfxDevice& d) { d.SetRandomWriteTargetBuffer(index, buffer); },
        static_cast<int32_t>(index), static_cast<int32_t>(buffer));
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    m_RandomWriteTarget = false;
    RecordOrForward(kGfxCmd_ClearRandomWriteTargets, [](GfxDevice& d) { d.ClearRandomWriteTargets(); });
}

bool GfxDeviceClient::HasActiveRandomWriteTarget() const
{
    return GetGraphicsCapabilities().hasComputeShaders && m_RandomWriteTarget;
}

ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t size)
{
    ClientDeviceComputeProgram* cell = VorlaNew<ClientDeviceComputeProgram>(kMemLabelGfxThread);
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            cell->realProgram = m_RealDevice->CreateComputeProgram(code, size);
        return cell;
    }
    MarkNotReusable();
    Command(kGfxCmd_CreateComputeProgram);
    Value(cell);
    Value<uint64_t>(size);
    m_Writer.WriteStreamed(code, size);
    Submit();
    return cell;
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program)
{
    if (program == nullptr)
        return;
    ClientDeviceComputeProgram* cell = ProgramCell(program);
    program = nullptr;
    if (m_Serialize) {
        // The worker frees the cell: a list holding this is never played twice.
        MarkNotReusable();
        Command(kGfxCmd_DestroyComputeProgram);
        Value(cell);
        return;
    }
    if (m_RealDevice != nullptr)
        m_RealDevice->DestroyComputeProgram(cell->realProgram);
    VorlaDelete(cell, kMemLabelGfxThread);
}

void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeKernelDesc* kernel,
                                                     ComputeConstantBufferDescs* constantBuffers,
                                                     ComputeProgramResources* resources, bool alreadyResolved)
{
    if (program == nullptr)
        return;
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->ResolveComputeProgramResources(RealProgram(program), kernel, constantBuffers, resources,
                                                         alreadyResolved);
        return;
    }
    // The worker fills the caller's records: the caller waits for it.
    Command(kGfxCmd_ResolveComputeProgramResources);
    Value(GfxCmdResolveComputeProgramResources{ProgramCell(program), kernel, constantBuffers, resources,
                                               static_cast<uint8_t>(alreadyResolved ? 1 : 0)});
    SubmitAndWait();
}

void GfxDeviceClient::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ConstantBufferHandle* handles)
{
    if (count <= 0 || !IsComputeCountAllowed(kGfxCmd_CreateComputeConstantBuffers, count))
        return;
    ClientDeviceConstantBuffer* cells[kGfxComputeMaxCount] = {};
    for (int i = 0; i < count; ++i) {
        cells[i] = VorlaNew<ClientDeviceConstantBuffer>(kMemLabelGfxThread);
        cells[i]->size = sizes != nullptr ? sizes[i] : 0;
        handles[i] = cells[i];
    }
    if (m_Serialize) {
        MarkNotReusable();
        Command(kGfxCmd_CreateComputeConstantBuffers);
        Value<uint32_t>(static_cast<uint32_t>(count));
        for (int i = 0; i < count; ++i)
            Value(cells[i]);
        return;
    }
    if (m_RealDevice == nullptr)
        return;
    uint32_t cellSizes[kGfxComputeMaxCount] = {};
    ConstantBufferHandle real[kGfxComputeMaxCount] = {};
    for (int i = 0; i < count; ++i)
        cellSizes[i] = cells[i]->size;
    m_RealDevice->CreateComputeConstantBuffers(count, cellSizes, real);
    for (int i = 0; i < count; ++i)
        cells[i]->realHandle = real[i];
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int count, ConstantBufferHandle* handles)
{
    if (count <= 0 || !IsComputeCountAllowed(kGfxCmd_DestroyComputeConstantBuffers, count))
        return;
    ClientDeviceConstantBuffer* cells[kGfxComputeMaxCount] = {};
    for (int i = 0; i < count; ++i) {
        cells[i] = BufferCell(handles[i]);
        handles[i] = nullptr;
    }
    if (m_Serialize) {
        // The worker frees the cells: a list holding this is never played twice.
        MarkNotReusable();
        Command(kGfxCmd_DestroyComputeConstantBuffers);
        Value<uint32_t>(static_cast<uint32_t>(count));
        for (int i = 0; i < count; ++i)
            Value(cells[i]);
        return;
    }
    ConstantBufferHandle real[kGfxComputeMaxCount] = {};
    for (int i = 0; i < count; ++i) {
        if (cells[i] == nullptr)
            continue;
        real[i] = cells[i]->realHandle;
        VorlaDelete(cells[i], kMemLabelGfxThread);
    }
    if (m_RealDevice != nullptr)
        m_RealDevice->DestroyComputeConstantBuffers(count, real);
}

void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    // Creations and deletions happen once: a list holding one is played once, not kept.
    if (m_Serialize)
        MarkNotReusable();
    RecordOrForward(
        kGfxCmd_CreateComputeBuffer, [&](GfxDevice& d) { d.CreateComputeBuffer(id, count, stride, flags); },
        static_cast<int32_t>(id), static_cast<uint64_t>(count), static_cast<uint64_t>(stride), flags);
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID id)
{
    if (id == 0)
        return;
    if (m_Serialize)
        MarkNotReusable();
    RecordOrForward(
        kGfxCmd_DestroyComputeBuffer, [&](GfxDevice& d) { d.DestroyComputeBuffer(id); }, static_cast<int32_t>(id));
}

void GfxDeviceClient::UpdateComputeConstantBuffers(int count, ConstantBufferHandle* handles, uint32_t dirtyMask,
                                                   size_t dataSize, const uint8_t* data, const uint32_t* sizes,
                                                   const uint32_t* offsets, const int* bindPoints)
{
    if (count <= 0 || !IsComputeCountAllowed(kGfxCmd_UpdateComputeConstantBufferData, count))
        return;
    if (!m_Serialize) {
        if (m_RealDevice == nullptr)
            return;
        ConstantBufferHandle real[kGfxComputeMaxCount] = {};
        for (int i = 0; i < count; ++i)
            real[i] = handles[i] != nullptr ? BufferCell(handles[i])->realHandle : nullptr;
        m_RealDevice->UpdateComputeConstantBuffers(count, real, dirtyMask, dataSize, data, sizes, offsets, bindPoints);
        return;
    }
    Command(kGfxCmd_UpdateComputeConstantBufferData);
    Value<uint32_t>(static_cast<uint32_t>(count));
    Value(dirtyMask);
    for (int i = 0; i < count; ++i) {
        Value(BufferCell(handles[i]));
        Value<uint32_t>(sizes[i]);
        Value<uint32_t>(offsets[i]);
        Value<int32_t>(bindPoints[i]);
    }
    Value<uint64_t>(dataSize);
    m_Writer.WriteStreamed(data, dataSize);
    Submit();
}

void GfxDeviceClient::UpdateComputeResources(int textureCount, const void* textures, int bufferCount,
                                             const void* buffers, int targetCount, const void* targets)
{
    const GfxComputeResourceGroupsCD* cd = static_cast<const GfxComputeResourceGroupsCD*>(targets);
    const int countD = cd != nullptr ? static_cast<int>(cd->countD) : 0;
    // A group without its array, or with a negative count, holds nothing.
    const auto held = [](const void* group, int count) { return group != nullptr && count > 0 ? count : 0; };
    const int counts[4] = {held(textures, textureCount), held(buffers, bufferCount), held(cd, targetCount),
                           held(cd, countD)};
    for (int count : counts) {
        if (!IsComputeCountAllowed(kGfxCmd_SetComputeResources, count))
            return;
    }
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->UpdateComputeResources(textureCount, textures, bufferCount, buffers, targetCount, targets);
        return;
    }
    const GfxComputeResourceGroupA* a = static_cast<const GfxComputeResourceGroupA*>(textures);
    const GfxComputeResourceGroupB* b = static_cast<const GfxComputeResourceGroupB*>(buffers);
    // Every field at 4-byte alignment, the 64-bit ones too.
    const auto quadAt4 = [this](uint64_t value) { Value(GfxCmdQuadAt4::From(value)); };
    Command(kGfxCmd_SetComputeResources);
    Value<uint32_t>(static_cast<uint32_t>(counts[0]));
    for (int i = 0; i < counts[0]; ++i) {
        Value(a->first[i]);
        Value(a->second[i]);
        Value(a->third[i]);
    }
    Value<uint32_t>(static_cast<uint32_t>(counts[1]));
    for (int i = 0; i < counts[1]; ++i)
        Value(b->values[i]);
    Value<uint32_t>(static_cast<uint32_t>(counts[2]));
    for (int i = 0; i < counts[2]; ++i) {
        Value(cd->c0[i]);
        Value(cd->c1[i]);
        quadAt4(cd->c2[i]);
    }
    Value<uint32_t>(static_cast<uint32_t>(counts[3]));
    for (int i = 0; i < counts[3]; ++i) {
        Value(cd->d0[i]);
        Value(cd->d1[i]);
        Value(cd->d2[i]);
        Value(cd->d3[i]);
        quadAt4(cd->d4[i]);
    }
}

void GfxDeviceClient::SetComputeProgram(ComputeProgramHandle program)
{
    if (program != nullptr)
        RecordOrForward(
            kGfxCmd_BindComputeProgram, [&](GfxDevice& d) { d.SetComputeProgram(RealProgram(program)); },
            ProgramCell(program));
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z)
{
    if (program != nullptr)
        RecordOrForward(
            kGfxCmd_DispatchComputeProgram,
            [&](GfxDevice& d) { d.DispatchComputeProgram(RealProgram(program), x, y, z); }, ProgramCell(program),
            static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z));
}

void GfxDeviceClient::DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID arguments,
                                                     uint32_t offset)
{
    if (program != nullptr)
        RecordOrForward(
            kGfxCmd_DispatchComputeProgramIndirect,
            [&](GfxDevice& d) { d.DispatchComputeProgramIndirect(RealProgram(program), arguments, offset); },
            ProgramCell(program), static_cast<int32_t>(arguments), offset);
}

void GfxDeviceClient::DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    RecordOrForward(
        kGfxCmd_DrawProcedural, [&](GfxDevice& d) { d.DrawProcedural(topology, vertexCount, instanceCount); },
        static_cast<int32_t>(topology), static_cast<int32_t>(vertexCount), static_cast<int32_t>(instanceCount));
}

void GfxDeviceClient::DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t offset)
{
    RecordOrForward(
        kGfxCmd_DrawProceduralIndirect, [&](GfxDevice& d) { d.DrawProceduralIndirect(topology, arguments, offset); },
        static_cast<int32_t>(topology), static_cast<int32_t>(arguments), offset);
}
