#include "Runtime/serialization/loading/InstanceIDRemapper.h"

#include <cstdint>

#include "Runtime/foundation/log/LogAssert.h"

InstanceIDRemapper::InstanceIDRemapper() : m_Highest(0), m_RangeFirst(0), m_RangeLast(0), m_RangeFileIndex(-1) {}

bool InstanceIDRemapper::IsInRange(int32_t fileIndex, int64_t localID) const
{
    return m_RangeFileIndex != -1 && fileIndex == m_RangeFileIndex && localID >= 0 &&
           localID <= (static_cast<int64_t>(m_RangeLast) - m_RangeFirst) / 2;
}

int32_t InstanceIDRemapper::SerializedObjectIDToInstanceID(const SerializedObjectID& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;
    if (IsInRange(identifier.serializedFileIndex, identifier.localIdentifierInFile))
        return m_RangeFirst + static_cast<int32_t>(2 * identifier.localIdentifierInFile);
    auto it = m_ToInstanceID.find(identifier);
    if (it != m_ToInstanceID.end())
        return it->second;
    if (m_Highest > INT32_MAX - 2) {
        ErrorString("The instance ids of stored objects are exhausted.");
        return 0;
    }
    m_Highest += 2;
    m_ToInstanceID[identifier] = m_Highest;
    m_ToSerializedID[m_Highest] = identifier;
    return m_Highest;
}

bool InstanceIDRemapper::InstanceIDToSerializedObjectID(int32_t instanceID, SerializedObjectID& out) const
{
    if (m_RangeFileIndex != -1 && instanceID >= m_RangeFirst && instanceID <= m_RangeLast) {
        out.serializedFileIndex = m_RangeFileIndex;
        out.localIdentifierInFile = (instanceID - m_RangeFirst) / 2;
        return true;
    }
    auto it = m_ToSerializedID.find(instanceID);
    if (it == m_ToSerializedID.end()) {
        out = SerializedObjectID();
        return false;
    }
    out = it->second;
    return true;
}

void InstanceIDRemapper::RemoveInstanceID(int32_t instanceID)
{
    auto it = m_ToSerializedID.find(instanceID);
    if (it == m_ToSerializedID.end())
        return;
    m_ToInstanceID.erase(it->second);
    m_ToSerializedID.erase(it);
}

void InstanceIDRemapper::RemoveFile(int32_t fileIndex)
{
    SerializedObjectID low;
    low.serializedFileIndex = fileIndex;
    low.localIdentifierInFile = INT64_MIN;
    auto begin = m_ToInstanceID.lower_bound(low);
    auto end = begin;
    for (; end != m_ToInstanceID.end() && end->first.serializedFileIndex == fileIndex; ++end)
        m_ToSerializedID.erase(end->second);
    m_ToInstanceID.erase(begin, end);
}

void InstanceIDRemapper::GetInstanceIDsOfFile(int32_t fileIndex, dynamic_array<int32_t>& out) const
{
    SerializedObjectID low;
    low.serializedFileIndex = fileIndex;
    low.localIdentifierInFile = INT64_MIN;
    for (auto it = m_ToInstanceID.lower_bound(low);
         it != m_ToInstanceID.end() && it->first.serializedFileIndex == fileIndex; ++it)
        out.push_back(it->second);
}

bool InstanceIDRemapper::PreallocateRange(int32_t fileIndex, int64_t largestLocalID)
{
    if (m_RangeFileIndex != -1 || largestLocalID < 0)
        return false;
    const int64_t first = static_cast<int64_t>(m_Highest) + 2;
    if (largestLocalID > (static_cast<int64_t>(INT32_MAX) - first) / 2)
        return false;
    m_RangeFirst = static_cast<int32_t>(first);
    m_RangeLast = static_cast<int32_t>(first + 2 * largestLocalID);
    m_Highest = m_RangeLast;
    m_RangeFileIndex = fileIndex;
    return true;
}

void InstanceIDRemapper::ClearRange()
{
    m_RangeFirst = 0;
    m_RangeLast = 0;
    m_RangeFileIndex = -1;
}
