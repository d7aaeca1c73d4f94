#include "Runtime/serialization/loading/InstanceIDRemapper.h"

#include <cstdint>

#include "Runtime/foundation/log/LogAssert.h"

namespace {
// A range may be this much larger than its file's object count (local ids need not be dense).
const int64_t kRangeSlackFactor = 4;
const int64_t kRangeSlack = 1024;
} // namespace

InstanceIDRemapper::InstanceIDRemapper()
    : m_Highest(0), m_RangeFirst(0), m_RangeLast(0), m_RangeFileIndex(-1), m_Returned(kMemLabelSerialization)
{
}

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

bool InstanceIDRemapper::PreallocateRange(int32_t fileIndex, int64_t largestLocalID, size_t objectCount)
{
    if (m_RangeFileIndex != -1 || largestLocalID < 0)
        return false;
    const int64_t count = objectCount > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int64_t>(objectCount);
    if (largestLocalID > kRangeSlackFactor * count + kRangeSlack)
        return false;
    const int64_t span = 2 * largestLocalID;
    for (size_t i = 0; i < m_Returned.size(); ++i) {
        IDRange& free = m_Returned[i];
        if (static_cast<int64_t>(free.last) - free.first < span)
            continue;
        m_RangeFirst = free.first;
        m_RangeLast = static_cast<int32_t>(free.first + span);
        if (m_RangeLast + 2 > free.last)
            m_Returned.erase(m_Returned.begin() + i);
        else
            free.first = m_RangeLast + 2;
        m_RangeFileIndex = fileIndex;
        return true;
    }
    const int64_t first = static_cast<int64_t>(m_Highest) + 2;
    if (largestLocalID > (static_cast<int64_t>(INT32_MAX) - first) / 2)
        return false;
    m_RangeFirst = static_cast<int32_t>(first);
    m_RangeLast = static_cast<int32_t>(first + span);
    m_Highest = m_RangeLast;
    m_RangeFileIndex = fileIndex;
    return true;
}

void InstanceIDRemapper::ReturnRange(int32_t first, int32_t last)
{
    if (first <= 0 || last < first || (first & 1) != 0 || last > m_Highest)
        return;
    if (m_RangeFileIndex != -1 && first <= m_RangeLast && last >= m_RangeFirst)
        return; // still in use by the load in progress
    if (last == m_Highest) {
        m_Highest = first - 2;
        // Returned ranges that now end at the top are folded back in as well.
        for (bool folded = true; folded;) {
            folded = false;
            for (size_t i = 0; i < m_Returned.size(); ++i) {
                if (m_Returned[i].last == m_Highest) {
                    m_Highest = m_Returned[i].first - 2;
                    m_Returned.erase(m_Returned.begin() + i);
                    folded = true;
                    break;
                }
            }
        }
        return;
    }
    m_Returned.push_back(IDRange{first, last});
}

void InstanceIDRemapper::ClearRange()
{
    m_RangeFirst = 0;
    m_RangeLast = 0;
    m_RangeFileIndex = -1;
}
