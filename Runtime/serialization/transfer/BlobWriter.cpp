#include "Runtime/serialization/transfer/BlobWriter.h"

#include "Runtime/foundation/log/LogAssert.h"

BlobWriter::BlobWriter(dynamic_array<uint8_t>& buffer, uint32_t flags, Target target) : m_Buffer(buffer)
{
    if ((flags & kSwapBytesFlag) != 0)
        Fail("BlobWriter: byte swapping is not supported");
    else if (target != kNativeTarget)
        Fail("BlobWriter: only the native target (8-byte offsets) is supported");
}

void BlobWriter::SetSharing(bool share)
{
    if (share)
        Fail("BlobWriter: sharing identical blocks is not supported");
}

void BlobWriter::Fail(const char* message)
{
    if (!m_Failed)
        ErrorString(message);
    m_Failed = true;
}

void BlobWriter::ReserveBlock(size_t size, size_t align)
{
    if (m_Failed)
        return;
    if (m_Depth == kMaxDepth) {
        Fail("BlobWriter: records nested too deeply");
        return;
    }
    const size_t start = AlignUp(m_Buffer.size(), align);
    const size_t end = start + size;
    if (end > m_Buffer.capacity())
        m_Buffer.Reserve(end > 2 * m_Buffer.capacity() ? end : 2 * m_Buffer.capacity());
    const size_t old = m_Buffer.size();
    m_Buffer.resize_uninitialized(end);
    std::memset(m_Buffer.data() + old, 0, end - old);
    m_Stack[m_Depth++] = Frame{start, size, 0};
    m_Pending = false;
}

void BlobWriter::PopTarget()
{
    if (m_Failed)
        return;
    if (m_Depth == 0) {
        Fail("BlobWriter: no target to pop");
        return;
    }
    --m_Depth;
}

uint8_t* BlobWriter::Claim(size_t width, size_t align)
{
    if (m_Failed)
        return nullptr;
    if (m_Depth == 0) {
        Fail("BlobWriter: a value written outside every block");
        return nullptr;
    }
    Frame& frame = m_Stack[m_Depth - 1];
    const size_t at = AlignUp(frame.position, align);
    if (at + width > frame.size) {
        // The record's size pass and its writes disagree: a fault of the writer's caller.
        AssertString("BlobWriter: a write beyond the block its size pass reserved");
        m_Failed = true;
        return nullptr;
    }
    frame.position = at + width;
    return m_Buffer.data() + frame.start + at;
}

void BlobWriter::Align(size_t align)
{
    if (m_Failed || m_Depth == 0)
        return;
    Frame& frame = m_Stack[m_Depth - 1];
    frame.position = AlignUp(frame.position, align);
}

void BlobWriter::BeginOffsetPtr(bool notNull, size_t pointeeAlign)
{
    if (m_Failed || m_Depth == 0) {
        Claim(8, 8);
        return;
    }
    Frame& frame = m_Stack[m_Depth - 1];
    const size_t field = frame.start + AlignUp(frame.position, 8);
    const size_t target = AlignUp(m_Buffer.size(), pointeeAlign);
    const int64_t distance = notNull ? static_cast<int64_t>(target) - static_cast<int64_t>(field) : 0;
    WriteScalar(distance);
    if (!m_Failed && notNull)
        m_Pending = true;
}
