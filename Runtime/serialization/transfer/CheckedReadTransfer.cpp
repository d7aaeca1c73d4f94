#include "Runtime/serialization/transfer/CheckedReadTransfer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/startup/StaticObjectHolder.h"
#include "Runtime/serialization/transfer/RenamedFieldTable.h"

namespace {
const int32_t kNoCachedElement = 2147483647;

bool ContainsName(const RenamedFieldTable::NameSet* names, const char* name)
{
    return names != nullptr && names->find(name) != names->end();
}

int64_t RoundUpTo4(int64_t position)
{
    return (position + 3) & ~static_cast<int64_t>(3);
}

bool HasVariableLayout(const TypeTreeNode& node)
{
    return node.m_ByteSize == -1 || (node.m_MetaFlag & (kMetaFlagAlignAfter | kMetaFlagChildAligns)) != 0;
}
} // namespace

CheckedReadTransfer::CheckedReadTransfer()
    : m_Flags(0), m_Label(kMemLabelDefault), m_BasePosition(0), m_ByteSize(0), m_Fields(kMemLabelSerialization),
      m_Arrays(kMemLabelSerialization), m_ClosedField(false), m_RenamedFields(nullptr)
{
    m_Fields.Reserve(64);
    m_Arrays.Reserve(64);
}

BufferedCacheReader& CheckedReadTransfer::Setup(int32_t flags, MemoryLabel label, int64_t basePosition,
                                                int64_t byteSize, const TypeTreeIterator& storedRoot)
{
    m_Flags = flags;
    m_Label = label;
    m_BasePosition = basePosition;
    m_ByteSize = byteSize;
    m_StoredRoot = storedRoot;
    m_RenamedFields = nullptr;
    m_Fields.clear();
    m_Arrays.clear();
    return m_Cache;
}

void CheckedReadTransfer::PushField(const TypeTreeIterator& node, const char* expectedType, int64_t position)
{
    FieldEntry& entry = m_Fields.emplace_back();
    entry.node = node;
    entry.expectedType = expectedType;
    entry.bytePosition = position;
    entry.version = 1;
    entry.cursorPosition = position;
    entry.cursor = node.FirstChild();
    entry.cursorRead = false;
    entry.searchStart = entry.cursor;
    entry.searchStartPosition = position;
}

void CheckedReadTransfer::LookUpFollowingFieldsOnly()
{
    if (m_Fields.empty())
        return;
    FieldEntry& entry = m_Fields.back();
    if (entry.cursorRead && !entry.cursor.IsNull()) {
        entry.cursorPosition = SkipNode(entry.cursor, entry.cursorPosition);
        entry.cursor = entry.cursor.Next();
        entry.cursorRead = false;
    }
    entry.searchStart = entry.cursor;
    entry.searchStartPosition = entry.cursorPosition;
}

int64_t CheckedReadTransfer::GetBytesLeftAt(int64_t position) const
{
    return std::max<int64_t>(0, ObjectEnd() - position);
}

int64_t CheckedReadTransfer::SkipNode(const TypeTreeIterator& it, int64_t position)
{
    const TypeTreeNode& node = it.GetNode();
    if (m_Cache.HasFailed())
        return ObjectEnd();
    if (position < 0 || position > ObjectEnd()) {
        // Only malformed sizes move a position outside the object.
        m_Cache.ReportCorrupted();
        return ObjectEnd();
    }
    if (node.m_ByteSize != -1 && (node.m_MetaFlag & kMetaFlagChildAligns) == 0) {
        position += node.m_ByteSize;
    } else if (node.m_IsArray) {
        int32_t count = m_Cache.ReadInt32At(static_cast<uint64_t>(position));
        if (m_Flags & kTransferSwapEndianess)
            SwapEndianBytes(count);
        position += 4;
        const TypeTreeIterator sizeNode = it.FirstChild();
        const TypeTreeIterator element = sizeNode.IsNull() ? sizeNode : sizeNode.Next();
        if (!element.IsNull() && count > 0) {
            const TypeTreeNode& elementNode = element.GetNode();
            if (count > GetBytesLeftAt(position)) {
                m_Cache.ReportCorrupted();
                return ObjectEnd();
            }
            if (HasVariableLayout(elementNode)) {
                // An element that consumes no bytes ends the skip: the rest would not move
                // either (no count x tree-size loop over an empty element).
                for (int32_t i = 0; i < count && !m_Cache.HasFailed(); ++i) {
                    const int64_t next = SkipNode(element, position);
                    if (next <= position)
                        break;
                    position = next;
                }
            } else {
                position += static_cast<int64_t>(count) * elementNode.m_ByteSize;
            }
        }
    } else {
        for (TypeTreeIterator child = it.FirstChild(); !child.IsNull(); child = child.Next())
            position = SkipNode(child, position);
    }
    if (node.m_MetaFlag & kMetaFlagAlignAfter)
        position = RoundUpTo4(position);
    return position;
}

int CheckedReadTransfer::BeginField(const char* name, const char* typeName, ConversionFunction* converter,
                                    bool allowMismatch)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_ClosedField = false;

    if (m_Fields.empty()) {
        if (!TypeTreeNamesEqual(name, m_StoredRoot.Name()))
            ErrorString("name != m_OldBaseType.Name ()");
        PushField(m_StoredRoot, typeName, m_BasePosition);
        return kFieldMatched;
    }

    FieldEntry& parent = m_Fields.back();
    TypeTreeIterator match;
    int64_t position = parent.cursorPosition;
    for (TypeTreeIterator it = parent.cursor; !it.IsNull(); it = it.Next()) {
        if (TypeTreeNamesEqual(it.Name(), name)) {
            match = it;
            break;
        }
        position = SkipNode(it, position);
    }
    if (match.IsNull()) {
        const RenamedFieldTable::NameSet* local =
            m_RenamedFields != nullptr ? m_RenamedFields->Find(parent.expectedType, name) : nullptr;
        const RenamedFieldTable* globalTable = GetRenamedFieldTable();
        const RenamedFieldTable::NameSet* global =
            globalTable != nullptr ? globalTable->Find(parent.expectedType, name) : nullptr;
        position = parent.searchStartPosition;
        for (TypeTreeIterator it = parent.searchStart; !it.IsNull(); it = it.Next()) {
            const char* storedName = it.Name();
            if (TypeTreeNamesEqual(storedName, name) || ContainsName(local, storedName) ||
                ContainsName(global, storedName)) {
                match = it;
                break;
            }
            position = SkipNode(it, position);
        }
        if (match.IsNull())
            return kFieldAbsent;
    }
    parent.cursor = match;
    parent.cursorPosition = position;
    parent.cursorRead = true;

    if (parent.node.GetNode().m_IsArray && match != parent.node.FirstChild() && !m_Arrays.empty()) {
        ArrayPositionEntry& array = m_Arrays.back();
        const int32_t k = array.elementIndex;
        const TypeTreeNode& element = match.GetNode();
        if (HasVariableLayout(element)) {
            int32_t index = 0;
            int64_t elementPosition = position;
            if (array.cachedElementIndex <= k) {
                index = array.cachedElementIndex;
                elementPosition = array.cachedBytePosition;
            }
            for (; index < k && !m_Cache.HasFailed(); ++index)
                elementPosition = SkipNode(match, elementPosition);
            array.cachedElementIndex = k;
            array.cachedBytePosition = elementPosition;
            position = elementPosition;
        } else {
            position += static_cast<int64_t>(k) * element.m_ByteSize;
        }
        ++array.elementIndex;
    }

    PushField(match, typeName, position);
    const TypeTreeNode& stored = match.GetNode();
    if (allowMismatch || TypeTreeNamesEqual(match.Type(), typeName))
        return HasVariableLayout(stored) ? kFieldMatched : kFieldMatchedFixedSize;
    if (converter != nullptr)
        *converter = FindConverter(match.Type(), typeName);
    return kFieldTypeDiffers;
}

void CheckedReadTransfer::EndField()
{
    if (!m_Fields.empty())
        m_Fields.pop_back();
    m_ClosedField = true;
}

bool CheckedReadTransfer::BeginArray(const char* name, const char* typeName, int32_t* count)
{
    if (BeginField(name, typeName, nullptr, false) == kFieldAbsent)
        return false;
    ConversionFunction converter = nullptr;
    const int result =
        BeginField(CommonStringAt(kCommonStringSize), CommonStringAt(kCommonStringInt), &converter, false);
    if (result > 0) {
        ReadStoredScalar(*count);
    } else if (result == kFieldTypeDiffers && converter != nullptr) {
        converter(count, *this);
    }
    if (result != kFieldAbsent) {
        // The elements follow the count; at least one byte each must lie in the object.
        const int64_t dataStart = GetCurrentBytePosition() + 4;
        if (*count < 0 || *count > GetBytesLeftAt(dataStart)) {
            m_Cache.ReportCorrupted();
            *count = 0;
        }
        EndField();
    }
    ArrayPositionEntry& array = m_Arrays.emplace_back();
    array.elementIndex = 0;
    array.cachedBytePosition = -1;
    array.cachedElementIndex = kNoCachedElement;
    return true;
}

void CheckedReadTransfer::EndArray()
{
    if (!m_Arrays.empty())
        m_Arrays.pop_back();
    EndField();
}

void CheckedReadTransfer::SetVersion(int32_t version)
{
    if (!m_Fields.empty())
        m_Fields.back().version = version;
}

bool CheckedReadTransfer::IsCurrentVersion() const
{
    return !m_Fields.empty() && m_Fields.back().node.GetNode().m_Version == m_Fields.back().version;
}

bool CheckedReadTransfer::IsVersion(int32_t version) const
{
    return !m_Fields.empty() && m_Fields.back().node.GetNode().m_Version == version;
}

bool CheckedReadTransfer::IsVersionAtMost(int32_t version) const
{
    return !m_Fields.empty() && m_Fields.back().node.GetNode().m_Version <= version;
}

void CheckedReadTransfer::SetCurrentTypeName(const char* typeName)
{
    if (!m_Fields.empty())
        m_Fields.back().expectedType = typeName;
}

void CheckedReadTransfer::TransferTypeless(int32_t* byteCount, const char* name, int32_t)
{
    int32_t count = 0;
    if (BeginArray(name, CommonStringAt(kCommonStringTypelessData), &count)) {
        *byteCount = count;
        EndArray();
    } else {
        *byteCount = 0;
    }
}

void CheckedReadTransfer::ReadTypelessData(int32_t byteCount, void* destination)
{
    if (byteCount <= 0 || destination == nullptr)
        return;
    if (static_cast<uint64_t>(byteCount) > m_Cache.GetBytesLeftInRange()) {
        m_Cache.ReportCorrupted();
        std::memset(destination, 0, static_cast<size_t>(byteCount));
        return;
    }
    m_Cache.Read(destination, static_cast<size_t>(byteCount));
}

void CheckedReadTransfer::ReadStoredValue(void* destination, size_t size)
{
    const int64_t position = m_Fields.empty() ? m_BasePosition : m_Fields.back().bytePosition;
    if (position < 0) {
        m_Cache.ReportCorrupted();
        std::memset(destination, 0, size);
        return;
    }
    m_Cache.ReadAt(destination, size, static_cast<uint64_t>(position));
    if (m_Flags & kTransferSwapEndianess)
        SwapEndianBytes(destination, size);
}

TypeTreeIterator CheckedReadTransfer::GetCurrentStoredNode() const
{
    return m_Fields.empty() ? TypeTreeIterator() : m_Fields.back().node;
}

int64_t CheckedReadTransfer::GetCurrentBytePosition() const
{
    return m_Fields.empty() ? m_BasePosition : m_Fields.back().bytePosition;
}

void CheckedReadTransfer::SetCurrentFieldPosition(int64_t position)
{
    FieldEntry& entry = m_Fields.back();
    entry.bytePosition = position;
    entry.cursorPosition = position;
    entry.cursor = entry.node.FirstChild();
    entry.cursorRead = false;
    entry.searchStart = entry.cursor;
    entry.searchStartPosition = position;
}

void CheckedReadTransfer::SetArrayIndex(int32_t index)
{
    if (!m_Arrays.empty())
        m_Arrays.back().elementIndex = index;
}

void CheckedReadTransfer::IncrementArrayIndex()
{
    if (!m_Arrays.empty())
        ++m_Arrays.back().elementIndex;
}

void SwapEndianBytes(void* data, size_t size)
{
    uint8_t* bytes = static_cast<uint8_t*>(data);
    for (size_t i = 0; i < size / 2; ++i)
        std::swap(bytes[i], bytes[size - 1 - i]);
}
