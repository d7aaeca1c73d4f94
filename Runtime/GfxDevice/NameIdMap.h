// A map from names to ids whose keys are the map's own copies of the names (label Shader,
// 16-byte aligned), ordered by a C-string comparison. The name registries of properties,
// keywords and tags are built on it; copies stay valid until the map is cleared.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>

#include "Runtime/foundation/memory/LabelledStlAllocator.h"

struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

template <class Less> class NameIdMap
{
public:
    typedef std::map<const char*, int32_t, Less,
                     LabelledStlAllocator<std::pair<const char* const, int32_t>, kMemLabelShader>>
        Map;

    NameIdMap() = default;
    ~NameIdMap() { Clear(); }
    NameIdMap(const NameIdMap&) = delete;
    NameIdMap& operator=(const NameIdMap&) = delete;

    // The id of the name, or -1.
    int32_t Find(const char* name) const
    {
        typename Map::const_iterator found = m_Map.find(name);
        return found != m_Map.end() ? found->second : -1;
    }
    // Adds a copy of a name not yet present; returns the copy.
    const char* Insert(const char* name, int32_t id)
    {
        const size_t length = std::strlen(name);
        char* copy = static_cast<char*>(VORLA_MALLOC_ALIGNED(kMemLabelShader, length + 1, 16));
        std::memcpy(copy, name, length + 1);
        m_Map.emplace(copy, id);
        return copy;
    }
    void Clear()
    {
        for (typename Map::value_type& entry : m_Map)
            VORLA_FREE(kMemLabelShader, const_cast<char*>(entry.first));
        m_Map.clear();
    }

    size_t size() const { return m_Map.size(); }
    typename Map::const_iterator begin() const { return m_Map.begin(); }
    typename Map::const_iterator end() const { return m_Map.end(); }

private:
    Map m_Map;
};
