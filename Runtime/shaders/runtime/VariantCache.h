// The cache of chosen variants of a GPU program: requested keyword set -> variant (or
// null). Open addressing over a power-of-two table of at least 32 buckets with triangular
// probing; the key with all 256 bits set marks an empty bucket. Not locked itself: the
// program's lock guards it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/shaders/ShaderKeywords.h"

namespace ShaderDesc {
class SubProgram;

class VariantCache
{
public:
    VariantCache();

    // Whether the key is cached; `out` receives the cached variant (may be null).
    bool Find(const ShaderKeywordSet& key, SubProgram*& out) const;
    // Adds or replaces the key's entry.
    void Insert(const ShaderKeywordSet& key, SubProgram* value);
    // Back to 32 empty buckets.
    void Clear();
    size_t GetEntryCount() const { return m_Count; }
    size_t GetBucketCount() const { return m_Buckets.size(); }

    static uint32_t Hash(const ShaderKeywordSet& key);

private:
    struct Bucket
    {
        ShaderKeywordSet key;
        uint32_t hash;
        SubProgram* value;
    };
    void Rebuild(size_t bucketCount, bool keepEntries);
    size_t Probe(const ShaderKeywordSet& key, uint32_t hash) const;

    dynamic_array<Bucket> m_Buckets;
    size_t m_Count = 0;
};
} // namespace ShaderDesc
