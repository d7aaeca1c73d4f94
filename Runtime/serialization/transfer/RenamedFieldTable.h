// Renames of serialized fields: (type name, current field name) -> the field's old names.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "Runtime/foundation/memory/LabelledStlAllocator.h"

class RenamedFieldTable
{
public:
    struct NameLess
    {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    struct KeyLess
    {
        bool operator()(const std::pair<const char*, const char*>& a,
                        const std::pair<const char*, const char*>& b) const
        {
            const int first = std::strcmp(a.first, b.first);
            return first != 0 ? first < 0 : std::strcmp(a.second, b.second) < 0;
        }
    };
    typedef std::set<const char*, NameLess, LabelledStlAllocator<const char*, kMemLabelSerialization>> NameSet;
    typedef std::pair<const char*, const char*> Key;

    // With copyStrings, inserted old names are copied (and freed with the table).
    explicit RenamedFieldTable(bool copyStrings = false) : m_CopyStrings(copyStrings) {}
    ~RenamedFieldTable();
    RenamedFieldTable(const RenamedFieldTable&) = delete;
    RenamedFieldTable& operator=(const RenamedFieldTable&) = delete;

    void Insert(const char* typeName, const char* oldName, const char* newName);
    // The old names of (type, field), or null.
    const NameSet* Find(const char* typeName, const char* fieldName) const;
    void Clear();

private:
    typedef std::map<Key, NameSet, KeyLess, LabelledStlAllocator<std::pair<const Key, NameSet>, kMemLabelSerialization>>
        Map;
    Map m_Map;
    bool m_CopyStrings;
};

// The global table, filled by the classes' registration code at start-up.
void RegisterFieldRename(const char* typeName, const char* oldName, const char* newName);
RenamedFieldTable* GetRenamedFieldTable();
// The number of engine field renames registered at start-up.
size_t GetEngineFieldRenameCount();
