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
} // namespace

VariantCache::VariantCache() : m_Buckets(kMemLabelShader)
{
    Rebuild(kMinimumBuckets, false);
}

uint32_t VariantCache::Hash(const ShaderKeywordSet& key)
{
    return static_cast<uint32_t>(XXHash64(key.words, sizeof(key.words), 0x9747B287));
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
