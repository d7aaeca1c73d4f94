// The open FreeType faces of one font by (family name, style), ordered by name (byte-wise)
// and then style. An entry may hold no face: the face failed to open, and is not tried
// again. Destroying the cache closes every face.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "Runtime/foundation/memory/LabelledStlAllocator.h"

class FontFaceCache
{
public:
    typedef std::pair<std::string, uint32_t> Key;

    FontFaceCache() = default;
    ~FontFaceCache() { Clear(); }
    FontFaceCache(const FontFaceCache&) = delete;
    FontFaceCache& operator=(const FontFaceCache&) = delete;

    // True with the entry's face (possibly null) when the key is present.
    bool Find(const std::string& name, uint32_t style, void*& face) const;
    // Enters the face (null for a face that failed to open); an existing entry stays.
    void Add(const std::string& name, uint32_t style, void* face);
    bool IsEmpty() const { return m_Faces.empty(); }
    size_t Size() const { return m_Faces.size(); }
    void Clear();

private:
    std::map<Key, void*, std::less<Key>, LabelledStlAllocator<std::pair<const Key, void*>, kMemLabelFont>> m_Faces;
};
