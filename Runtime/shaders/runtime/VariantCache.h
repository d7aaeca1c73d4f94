// The cache of chosen variants of a GPU program: requested keyword set -> variant (or
// null). Open addressing over a power-of-two table of at least 32 buckets with triangular
// probing; the key with all 256 bits set marks an empty bucket. Not locked itself: the
// program's lock guards it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/foundation/containers/dynamic_array.h"

namespace ShaderDesc {
class SubProgram;

class VariantCache
{
public:
    VariantCache();

    // Whether the key is cached; `out` receives the cached variant (may be null). `hash` is
    // Hash(key), which callers compute before taking the program's lock.
    bool Find(const ShaderKeywordSet& key, uint32_t hash, SubProgram*& out) const
    {
        if (IsEmptyKey(key))
            return false; // the marker itself is never cached
        const Bucket& bucket = m_Buckets[Probe(key, hash)];
        if (IsEmptyKey(bucket.key))
            return false;
        out = bucket.value;
        return true;
    }
    bool Find(const ShaderKeywordSet& key, SubProgram*& out) const { return Find(key, Hash(key), out); }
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
    static bool IsEmptyKey(const ShaderKeywordSet& key)
    {
        return (key.words[0] & key.words[1] & key.words[2] & key.words[3]) == ~uint64_t(0);
    }
    // The key's bucket, or the empty bucket where it would go (triangular probing).
    size_t Probe(const ShaderKeywordSet& key, uint32_t hash) const
    {
        const size_t mask = m_Buckets.size() - 1;
        size_t index = hash & mask;
        for (size_t step = 1;; ++step) {
            const Bucket& bucket = m_Buckets[index];
            if ((bucket.hash == hash && bucket.key == key) || IsEmptyKey(bucket.key))
                return index;
            index = (index + step) & mask;
        }
    }
    void Rebuild(size_t bucketCount, bool keepEntries);

    dynamic_array<Bucket> m_Buckets;
    size_t m_Count = 0;
};
} // namespace ShaderDesc
