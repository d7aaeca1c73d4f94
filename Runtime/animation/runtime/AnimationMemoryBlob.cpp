#include "Runtime/animation/runtime/AnimationMemoryBlob.h"

#include <cstring>

#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/ControllerConstant.h"
#include "Runtime/animation/runtime/StateMachine.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/serialization/transfer/BlobWriter.h"

namespace velmora::animation {

using math::float4;
using math::xform;

namespace {

constexpr size_t kOffsetWidth = 8;

// The size pass: each field aligned to its own alignment, the total to the record's.
class SizePass
{
public:
    SizePass& Field(size_t width, size_t align)
    {
        m_Size = (m_Size + align - 1) / align * align + width;
        return *this;
    }
    SizePass& Scalar(size_t width) { return Field(width, width); }
    SizePass& Pointer() { return Field(kOffsetWidth, kOffsetWidth); }
    SizePass& Vector() { return Field(16, 16); }
    SizePass& Xform() { return Field(48, 16); }
    size_t Finish(size_t recordAlign) const { return (m_Size + recordAlign - 1) / recordAlign * recordAlign; }

private:
    size_t m_Size = 0;
};

// Opens the record's block when one is pending; true when it did (the caller pops it).
bool BeginRecord(BlobWriter& writer, size_t size, size_t align)
{
    if (!writer.HasPendingBlock())
        return false;
    writer.ReserveBlock(size, align);
    return true;
}

void WriteVector(BlobWriter& writer, const float4& v)
{
    writer.Align(16);
    writer.WriteScalar(v.x);
    writer.WriteScalar(v.y);
    writer.WriteScalar(v.z);
    writer.WriteScalar(v.w);
}

void WriteXform(BlobWriter& writer, const xform& x)
{
    writer.Align(16);
    WriteVector(writer, x.t);
    WriteVector(writer, x.q);
    WriteVector(writer, x.s);
}

// A counted array's pointer and, when not empty, its block of elements.
template <class T, class Write>
void WriteArray(BlobWriter& writer, const T* data, uint32_t count, size_t elementSize, size_t align, Write write)
{
    const bool present = data != nullptr && count > 0;
    writer.BeginOffsetPtr(present, align);
    if (!present)
        return;
    writer.ReserveBlock(elementSize * count, align);
    for (uint32_t i = 0; i < count; ++i)
        write(data[i]);
    writer.PopTarget();
}

template <class T> void WriteScalarArray(BlobWriter& writer, const T* data, uint32_t count)
{
    WriteArray(writer, data, count, sizeof(T), alignof(T), [&writer](const T& v) { writer.WriteScalar(v); });
}

void WriteVectorArray(BlobWriter& writer, const float4* data, uint32_t count)
{
    WriteArray(writer, data, count, 16, 16, [&writer](const float4& v) { WriteVector(writer, v); });
}

static_assert(sizeof(AvatarMemory) == 176 && alignof(AvatarMemory) == 16, "the blob is the record");
static_assert(sizeof(ControllerMemory) == 48, "the blob is the record");
static_assert(sizeof(StateMachineMemory) == 104, "the blob is the record");
static_assert(sizeof(ValueArray) == 96, "the blob is the record");

} // namespace

size_t AvatarMemoryBlobSize()
{
    return SizePass().Xform().Xform().Xform().Vector().Scalar(4).Scalar(1).Scalar(1).Finish(16);
}

size_t ControllerMemoryBlobSize()
{
    return SizePass().Scalar(4).Pointer().Scalar(4).Pointer().Pointer().Scalar(4).Scalar(1).Finish(8);
}

size_t StateMachineMemoryBlobSize()
{
    SizePass pass;
    pass.Scalar(4).Pointer();
    for (int i = 0; i < 19; ++i)
        pass.Scalar(4);
    for (int i = 0; i < 7; ++i)
        pass.Scalar(1);
    return pass.Finish(8);
}

size_t ValueArrayBlobSize()
{
    SizePass pass;
    for (int i = 0; i < 6; ++i)
        pass.Scalar(4).Pointer();
    return pass.Finish(8);
}

void WriteAvatarMemoryBlob(BlobWriter& writer, const AvatarMemory& memory)
{
    const bool block = BeginRecord(writer, AvatarMemoryBlobSize(), 16);
    WriteXform(writer, memory.m_AvatarX);
    WriteXform(writer, memory.m_LeftFootX);
    WriteXform(writer, memory.m_RightFootX);
    WriteVector(writer, memory.m_Pivot);
    writer.WriteScalar(memory.m_PivotWeight);
    writer.WriteScalar(memory.m_FirstEval);
    writer.WriteScalar(memory.m_SkeletonPoseOutputReady);
    if (block)
        writer.PopTarget();
}

void WriteValueArrayBlob(BlobWriter& writer, const ValueArray& values)
{
    const bool block = BeginRecord(writer, ValueArrayBlobSize(), 8);
    writer.WriteScalar(values.m_BoolCount);
    WriteScalarArray(writer, values.m_BoolValues.Get(), values.m_BoolCount);
    writer.WriteScalar(values.m_IntCount);
    WriteScalarArray(writer, values.m_IntValues.Get(), values.m_IntCount);
    writer.WriteScalar(values.m_FloatCount);
    WriteScalarArray(writer, values.m_FloatValues.Get(), values.m_FloatCount);
    writer.WriteScalar(values.m_PositionCount);
    WriteVectorArray(writer, values.m_PositionValues.Get(), values.m_PositionCount);
    writer.WriteScalar(values.m_QuaternionCount);
    WriteVectorArray(writer, values.m_QuaternionValues.Get(), values.m_QuaternionCount);
    writer.WriteScalar(values.m_ScaleCount);
    WriteVectorArray(writer, values.m_ScaleValues.Get(), values.m_ScaleCount);
    if (block)
        writer.PopTarget();
}

void WriteStateMachineMemoryBlob(BlobWriter& writer, const StateMachineMemory& m)
{
    const bool block = BeginRecord(writer, StateMachineMemoryBlobSize(), 8);
    writer.WriteScalar(m.m_MotionSetCount);
    WriteScalarArray(writer, m.m_MotionSetAutoWeightArray.Get(), m.m_MotionSetCount);
    for (int32_t v : {m.m_CurrentStateIndex, m.m_NextStateIndex, m.m_ExitStateIndex, m.m_TransitionIndex,
                      m.m_TransitionSourceStateIndex, m.m_TransitionType})
        writer.WriteScalar(v);
    for (float v : {m.m_CurrentStatePreviousTime, m.m_NextStatePreviousTime, m.m_CurrentStateDuration,
                    m.m_NextStateDuration, m.m_NextStateBaseDuration, m.m_ExitStateDuration,
                    m.m_CurrentStateSpeedModifier, m.m_NextStateSpeedModifier, m.m_ExitStateSpeedModifier,
                    m.m_TransitionStartTime, m.m_TransitionTime, m.m_TransitionDuration, m.m_TransitionOffset})
        writer.WriteScalar(v);
    for (bool v : {m.m_InInterruptedTransition, m.m_InTransition, m.m_InDynamicTransition, m.m_ActiveGotoState,
                   m.m_FixedTransition, m.m_CleanAfterTransition, m.m_ResetPlayableGraph})
        writer.WriteScalar(v);
    if (block)
        writer.PopTarget();
}

void WriteControllerMemoryBlob(BlobWriter& writer, const ControllerMemory& memory)
{
    const bool block = BeginRecord(writer, ControllerMemoryBlobSize(), 8);
    writer.WriteScalar(memory.m_StateMachineCount);
    const OffsetPtr<StateMachineMemory>* machines = memory.m_StateMachineMemory.Get();
    WriteArray(writer, machines, memory.m_StateMachineCount, kOffsetWidth, 8,
               [&writer](const OffsetPtr<StateMachineMemory>& machine) {
                   const StateMachineMemory* m = machine.Get();
                   writer.BeginOffsetPtr(m != nullptr, 8);
                   if (m != nullptr)
                       WriteStateMachineMemoryBlob(writer, *m);
               });
    writer.WriteScalar(memory.m_LayerCount);
    WriteScalarArray(writer, memory.m_LayerWeights.Get(), memory.m_LayerCount);
    const ValueArray* values = memory.m_Values.Get();
    writer.BeginOffsetPtr(values != nullptr, 8);
    if (values != nullptr)
        WriteValueArrayBlob(writer, *values);
    writer.WriteScalar(memory.m_FirstEval);
    writer.WriteScalar(memory.m_InPlayback);
    if (block)
        writer.PopTarget();
}

namespace {

template <class Record, class Write>
Record* CopyAsBlob(const Record& record, Write write, memory::Allocator& alloc, size_t* size)
{
    dynamic_array<uint8_t> buffer(kMemLabelTempAlloc);
    BlobWriter writer(buffer, 0);
    writer.SetSharing(false);
    write(writer, record);
    if (writer.HasFailed() || buffer.empty())
        return nullptr;
    void* block = alloc.Allocate(buffer.size(), 16);
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, buffer.data(), buffer.size());
    if (size != nullptr)
        *size = buffer.size();
    return static_cast<Record*>(block);
}

} // namespace

AvatarMemory* CopyAvatarMemoryBlob(const AvatarMemory& memory, memory::Allocator& alloc, size_t* size)
{
    return CopyAsBlob(memory, &WriteAvatarMemoryBlob, alloc, size);
}

ControllerMemory* CopyControllerMemoryBlob(const ControllerMemory& memory, memory::Allocator& alloc, size_t* size)
{
    return CopyAsBlob(memory, &WriteControllerMemoryBlob, alloc, size);
}

ControllerMemory* CompactControllerMemory(ControllerMemory* memory, memory::Allocator& alloc)
{
    if (memory == nullptr)
        return nullptr;
    ControllerMemory* block = CopyControllerMemoryBlob(*memory, alloc);
    if (block != nullptr)
        DestroyControllerMemory(memory, alloc);
    return block;
}

} // namespace velmora::animation
