#include "Runtime/shaders/runtime/VariantCache.h"

#include "Runtime/foundation/hash/Hash.h"

namespace ShaderDesc {
namespace {
const size_t kMinimumBuckets = 32;

ShaderKeywordSet EmptyKey()
{
    ShaderKeywordSet key;
    for (uint64_t& word : key.words)
        word = ~uint64_t(0);
    return key;
}

bool IsEmptyKey(const ShaderKeywordSet& key)
{
    return (key.words[0] & key.words[1] & key.words[2] & key.words[3]) == ~uint64_t(0);
}
} // namespace

VariantCache::VariantCache() : m_Buckets(kMemLabelShader)
{
    Rebuild(kMinimumBuckets, false);
}

uint32_t VariantCache::Hash(const ShaderKeywordSet& key)
{
    return static_cast<uint32_t>(XXHash64(key.words, sizeof(key.words), 0x9747B287));
}

size_t VariantCache::Probe(const ShaderKeywordSet& key, uint32_t hash) const
{
    const size_t mask = m_Buckets.size() - 1;
    size_t index = hash & mask;
    for (size_t step = 1;; ++step) {
        const Bucket& bucket = m_Buckets[index];
        if (IsEmptyKey(bucket.key) || (bucket.hash == hash && bucket.key == key))
            return index;
        index = (index + step) & mask;
    }
}

bool VariantCache::Find(const ShaderKeywordSet& key, SubProgram*& out) const
{
    if (IsEmptyKey(key))
        return false; // the marker itself is never cached
    const Bucket& bucket = m_Buckets[Probe(key, Hash(key))];
    if (IsEmptyKey(bucket.key))
        return false;
    out = bucket.value;
    return true;
}

void VariantCache::Insert(const ShaderKeywordSet& key, SubProgram* value)
{
    if (IsEmptyKey(key))
        return;
    const uint32_t hash = Hash(key);
    size_t index = Probe(key, hash);
    if (!IsEmptyKey(m_Buckets[index].key)) {
        m_Buckets[index].value = value;
        return;
    }
    if (m_Count + 1 > m_Buckets.size() / 2) {
        size_t size = kMinimumBuckets;
        while (m_Count + 1 >= size / 2)
            size *= 2;
        Rebuild(size, true);
        index = Probe(key, hash);
    }
    m_Buckets[index] = Bucket{key, hash, value};
    ++m_Count;
}

void VariantCache::Clear()
{
    Rebuild(kMinimumBuckets, false);
}

void VariantCache::Rebuild(size_t bucketCount, bool keepEntries)
{
    dynamic_array<Bucket> old(kMemLabelShader);
    old.swap(m_Buckets);
    m_Buckets.resize_uninitialized(bucketCount);
    const Bucket empty{EmptyKey(), 0, nullptr};
    for (Bucket& bucket : m_Buckets)
        bucket = empty;
    if (!keepEntries) {
        m_Count = 0;
        return;
    }
    for (const Bucket& bucket : old) {
        if (!IsEmptyKey(bucket.key))
            m_Buckets[Probe(bucket.key, bucket.hash)] = bucket;
    }
}
} // namespace ShaderDesc
