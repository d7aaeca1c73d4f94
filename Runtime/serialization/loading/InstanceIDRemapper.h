// Maps stored objects (file index, local id) to positive even instance ids and back.
// Ids are handed out in steps of 2 in the order objects are first referred to; a range
// reserved for a whole file maps its local ids arithmetically, without map entries.
// Not locked: the persistent manager's main mutex guards it.
#pragma once

#include <map>

#include "Runtime/foundation/containers/dynamic_array.h"

#include "Runtime/serialization/loading/SerializedObjectID.h"

class InstanceIDRemapper
{
public:
    InstanceIDRemapper();

    // 0 for file index -1. Inside the active range: first + 2 x local id; otherwise the
    // recorded id, or a new one (highest + 2) recorded in both maps.
    int32_t SerializedObjectIDToInstanceID(const SerializedObjectID& identifier);
    // Inside the active range the identifier is computed; otherwise looked up. False and
    // (-1, 0) when the id is unknown.
    bool InstanceIDToSerializedObjectID(int32_t instanceID, SerializedObjectID& out) const;
    // Removes the id from both maps (ids of a range have no entries to remove).
    void RemoveInstanceID(int32_t instanceID);
    // Removes every identifier of the file from both maps.
    void RemoveFile(int32_t fileIndex);
    // The mapped ids of the file, in ascending local id.
    void GetInstanceIDsOfFile(int32_t fileIndex, dynamic_array<int32_t>& out) const;

    // Reserves ids for local ids 0..largestLocalID of the file (objectCount objects):
    // first = highest + 2 (or the start of a returned range that is large enough),
    // last = first + 2 x largest. False (nothing reserved) when the range would not fit
    // the id space, another range is active, or the range is out of proportion to the
    // object count (sparse or hostile local ids go through the maps instead).
    bool PreallocateRange(int32_t fileIndex, int64_t largestLocalID, size_t objectCount);
    void ClearRange();
    // Gives back the ids first..last of an earlier range once none of its objects is
    // alive; later ranges and ids reuse them.
    void ReturnRange(int32_t first, int32_t last);
    size_t GetReturnedRangeCount() const { return m_Returned.size(); }
    bool IsInRange(int32_t fileIndex, int64_t localID) const;
    int32_t GetRangeFirst() const { return m_RangeFirst; }
    int32_t GetRangeLast() const { return m_RangeLast; }
    int32_t GetRangeFileIndex() const { return m_RangeFileIndex; }

    int32_t GetHighestInstanceID() const { return m_Highest; }
    size_t GetMappedCount() const { return m_ToInstanceID.size(); }

private:
    std::map<SerializedObjectID, int32_t> m_ToInstanceID;
    std::map<int32_t, SerializedObjectID> m_ToSerializedID;
    int32_t m_Highest;
    int32_t m_RangeFirst;
    int32_t m_RangeLast;
    int32_t m_RangeFileIndex;
    struct IDRange
    {
        int32_t first;
        int32_t last;
    };
    dynamic_array<IDRange> m_Returned;
};
