#include "Runtime/serialization/transfer/RenamedFieldTable.h"

#include "Runtime/foundation/startup/StaticObjectHolder.h"

namespace {
void FreeCopy(const char* text)
{
    VORLA_FREE(kMemLabelSerialization, const_cast<char*>(text));
}

char* CopyString(const char* text)
{
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(VORLA_MALLOC(kMemLabelSerialization, size));
    std::memcpy(copy, text, size);
    return copy;
}

// The global table: created by a start-up callback, destroyed with all its nodes at
// shut-down. It keeps the callers' string pointers.
StaticObject<RenamedFieldTable> gRenamedFields(kMemLabelSerialization, "", "", StaticObjectHolder::kCreateAtStartup, 0);
} // namespace

RenamedFieldTable::~RenamedFieldTable()
{
    Clear();
}

void RenamedFieldTable::Clear()
{
    if (m_CopyStrings) {
        for (auto& entry : m_Map)
            for (const char* name : entry.second)
                FreeCopy(name);
    }
    m_Map.clear();
}

void RenamedFieldTable::Insert(const char* typeName, const char* oldName, const char* newName)
{
    NameSet& names = m_Map[Key(typeName, newName)];
    if (!m_CopyStrings) {
        names.insert(oldName);
        return;
    }
    char* copy = CopyString(oldName);
    if (!names.insert(copy).second)
        FreeCopy(copy);
}

const RenamedFieldTable::NameSet* RenamedFieldTable::Find(const char* typeName, const char* fieldName) const
{
    const auto it = m_Map.find(Key(typeName, fieldName));
    return it != m_Map.end() ? &it->second : nullptr;
}

void RegisterFieldRename(const char* typeName, const char* oldName, const char* newName)
{
    if (RenamedFieldTable* table = gRenamedFields.Get())
        table->Insert(typeName, oldName, newName);
}

RenamedFieldTable* GetRenamedFieldTable()
{
    return gRenamedFields.Get();
}
