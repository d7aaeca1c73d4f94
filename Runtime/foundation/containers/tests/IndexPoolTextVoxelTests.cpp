#include "Runtime/foundation/containers/GenerationalIndexPool.h"
#include "Runtime/foundation/containers/UTF16String.h"
#include "Runtime/foundation/containers/VoxelFaceCache.h"
#include "Runtime/foundation/hash/Hash.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {
std::u16string Units(const UTF16String& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.text), static_cast<size_t>(s.length));
}
} // namespace

TEST(GenerationalIndexPool, HandlesCarryGenerationsThatWrap)
{
    GenerationalIndexPool pool(kMemLabelDefault);
    uint32_t first = pool.Allocate();
    EXPECT_EQ(first, 0x01000001u);
    EXPECT_TRUE(pool.IsValid(first));
    pool.Free(first);
    EXPECT_FALSE(pool.IsValid(first));
    uint32_t second = pool.Allocate();
    EXPECT_EQ(second, 0x02000001u);
    EXPECT_FALSE(pool.IsValid(first));
    EXPECT_TRUE(pool.IsValid(second));

    // Generation 2 now; 254 more reuses reach 0x00 after 0xFF.
    uint32_t h = second;
    for (int i = 0; i < 254; ++i) {
        pool.Free(h);
        h = pool.Allocate();
    }
    EXPECT_EQ(h, 0x00000001u);
    EXPECT_TRUE(pool.IsValid(h));
    EXPECT_EQ(pool.GetEntryCount(), 2u);

    EXPECT_FALSE(pool.IsValid(0));
    EXPECT_FALSE(pool.IsValid(0x00FFFFFF)); // the reserved entry's value is not a handle
    EXPECT_FALSE(pool.IsValid(0x01000500)); // beyond the table
}

TEST(GenerationalIndexPool, FreeListOrderAndFreeAll)
{
    GenerationalIndexPool pool(kMemLabelDefault);
    uint32_t a = pool.Allocate(), b = pool.Allocate(), c = pool.Allocate();
    EXPECT_EQ(pool.AllocateIndex(), 4u);
    pool.Free(b);
    pool.Free(a);
    EXPECT_EQ(pool.Allocate() & 0xFFFFFF, 1u); // last freed first
    EXPECT_EQ(pool.Allocate() & 0xFFFFFF, 2u);
    EXPECT_EQ(pool.Allocate() & 0xFFFFFF, 5u);

    pool.FreeIndex(c & 0xFFFFFF);
    pool.FreeAll();
    EXPECT_FALSE(pool.IsValid(a));
    // Index 3 was already free; FreeAll frees 1, 2, 4, 5 on top of it.
    const uint32_t expected[] = {5, 4, 2, 1, 3, 6};
    for (uint32_t index : expected)
        EXPECT_EQ(pool.AllocateIndex(), index);
}

TEST(GenerationalIndexPool, StaleAndForeignFreesAreRefused)
{
    LogCapture log(LogCapture::kConsoleSilenced);
    GenerationalIndexPool pool(kMemLabelDefault);
    uint32_t a = pool.Allocate();
    pool.Free(a);
    pool.Free(a);          // double free
    pool.FreeIndex(1);     // already free
    pool.FreeIndex(0);     // the reserved entry
    pool.FreeIndex(99);    // beyond the table
    pool.Free(0x05000007); // never handed out
    EXPECT_EQ(log.messages.size(), 5u);
    // The free list is intact: two allocations give two distinct indices.
    uint32_t x = pool.Allocate(), y = pool.Allocate();
    EXPECT_NE(x & 0xFFFFFF, y & 0xFFFFFF);
    EXPECT_TRUE(pool.IsValid(x) && pool.IsValid(y));
}

TEST(UTF16String, ConvertsUtf8)
{
    struct Case
    {
        const char* utf8;
        std::u16string units;
    } cases[] = {
        {"A", u"A"},
        {"h\xC3\xA9llo", u"h\u00E9llo"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"}, // surrogate pair
        {"\xEF\xBF\xBF", u"\uFFFF"},
    };
    for (const Case& c : cases) {
        UTF16String s(c.utf8);
        EXPECT_TRUE(s.owned) << c.utf8;
        EXPECT_EQ(Units(s), c.units) << c.utf8;
    }
}

TEST(UTF16String, EmptyAndMalformedGiveTheEmptyBuffer)
{
    LogCapture log(LogCapture::kConsoleSilenced);
    const char* inputs[] = {"",     "\x80",        "a\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                            "\xFF", "\xE2\x28\xA1"};
    for (const char* input : inputs) {
        UTF16String s(input);
        EXPECT_EQ(s.length, 0);
        EXPECT_EQ(s.text, nullptr);
        EXPECT_FALSE(s.owned);
    }
    EXPECT_EQ(log.messages.size(), 7u); // every malformed text is reported, "" is not
    UTF16String none(nullptr);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(UTF16String, CopiesOwnAndBorrowsDoNot)
{
    const UTF16Char managed[] = {'a', 'b', 'c'};
    UTF16String borrowed;
    borrowed.BorrowManagedCharacters(managed, 3);
    EXPECT_EQ(borrowed.text, managed);
    EXPECT_FALSE(borrowed.owned);

    UTF16String copy(borrowed);
    EXPECT_TRUE(copy.owned);
    EXPECT_NE(copy.text, managed);
    EXPECT_EQ(Units(copy), u"abc");

    // Borrowing over an owned buffer frees it first; null or empty gives the empty buffer.
    copy.BorrowManagedCharacters(nullptr, 5);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_FALSE(copy.owned);
    UTF16String other("xy");
    other.BorrowManagedCharacters(managed, 0);
    EXPECT_EQ(other.text, nullptr);

    UTF16String assigned("old");
    assigned = borrowed;
    EXPECT_TRUE(assigned.owned);
    EXPECT_EQ(Units(assigned), u"abc");
    assigned = UTF16String();
    EXPECT_TRUE(assigned.IsEmpty());
    EXPECT_FALSE(assigned.owned);
}

TEST(VoxelFaceCache, CellsAndFaces)
{
    int32_t a[3], b[3];
    ASSERT_TRUE(VoxelFaceCache::CalculateCell(Vector3f(0.5f, 3.9f, 0.5f), 1.0f, a));
    ASSERT_TRUE(VoxelFaceCache::CalculateCell(Vector3f(0.5f, 0.1f, 0.5f), 1.0f, b));
    EXPECT_EQ(std::memcmp(a, b, sizeof(a)), 0);
    ASSERT_TRUE(VoxelFaceCache::CalculateCell(Vector3f(-0.5f, 4.0f, 2.5f), 1.0f, a));
    EXPECT_EQ(a[0], -1);
    EXPECT_EQ(a[1], 1);
    EXPECT_EQ(a[2], 2);
    EXPECT_FALSE(VoxelFaceCache::CalculateCell(Vector3f(1e30f, 0, 0), 1.0f, a));
    EXPECT_FALSE(VoxelFaceCache::CalculateCell(Vector3f(1, 1, 1), 0.0f, a));

    struct Case
    {
        Vector3f direction;
        int face;
    } cases[] = {
        {{1, 0.5f, 0}, 0}, {{1, 1, 0}, 0}, {{0.5f, 1, 0}, 2}, {{-1, 0, 0}, 1}, {{0, -2, 1}, 3},
        {{0, 1, 1}, 2},    {{0, 0, 1}, 4}, {{0, 0, -1}, 5},   {{0, 0, 0}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VoxelFaceCache::CalculateFace(c.direction), c.face)
            << c.direction.x << "," << c.direction.y << "," << c.direction.z;

    const int32_t zero[3] = {0, 0, 0};
    EXPECT_EQ(VoxelFaceCache::GetDeletedKey(), MurmurHash64A(zero, 12, 0xDEADBEEF186726FEull));
    EXPECT_NE(VoxelFaceCache::GetEmptyKey(), VoxelFaceCache::GetDeletedKey());
}

TEST(VoxelFaceCache, StoresOneEntryPerCellAndFace)
{
    VoxelFaceCache cache;
    unsigned char data[16], out[16];
    for (int i = 0; i < 16; ++i)
        data[i] = static_cast<unsigned char>(i * 7);
    int32_t outA = 0, outB = 0;
    Vector3f up(0, 1, 0);

    EXPECT_FALSE(cache.Lookup(Vector3f(2.5f, 0.5f, 0.5f), up, out, outA, outB, 1.0f));
    EXPECT_TRUE(cache.Insert(Vector3f(2.5f, 0.5f, 0.5f), up, data, 11, -3, 1.0f));
    // Same cell (cells are four times as tall), same face.
    ASSERT_TRUE(cache.Lookup(Vector3f(2.1f, 3.5f, 0.9f), Vector3f(0.2f, 5, 0), out, outA, outB, 1.0f));
    EXPECT_EQ(std::memcmp(out, data, 16), 0);
    EXPECT_EQ(outA, 11);
    EXPECT_EQ(outB, -3);
    // Another face or another cell misses.
    EXPECT_FALSE(cache.Lookup(Vector3f(2.5f, 0.5f, 0.5f), Vector3f(0, -1, 0), out, outA, outB, 1.0f));
    EXPECT_FALSE(cache.Lookup(Vector3f(3.5f, 0.5f, 0.5f), up, out, outA, outB, 1.0f));

    data[0] = 200;
    EXPECT_TRUE(cache.Insert(Vector3f(2.5f, 0.5f, 0.5f), up, data, 12, 4, 1.0f)); // replaces
    EXPECT_EQ(cache.GetCount(), 1u);
    ASSERT_TRUE(cache.Lookup(Vector3f(2.5f, 0.5f, 0.5f), up, out, outA, outB, 1.0f));
    EXPECT_EQ(out[0], 200);
    EXPECT_EQ(outA, 12);
}

TEST(VoxelFaceCache, MarkerKeysAreNeverStored)
{
    VoxelFaceCache cache;
    unsigned char data[16] = {1};
    int32_t outA = 0, outB = 0;
    Vector3f plusX(1, 0, 0);
    // Cell (0, 0, 0) with face 0 has the deleted marker's key; any other face is fine.
    EXPECT_FALSE(cache.Insert(Vector3f(0.5f, 0.5f, 0.5f), plusX, data, 1, 2, 1.0f));
    EXPECT_FALSE(cache.Lookup(Vector3f(0.5f, 0.5f, 0.5f), plusX, data, outA, outB, 1.0f));
    EXPECT_TRUE(cache.Insert(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(-1, 0, 0), data, 1, 2, 1.0f));
    // A position without a cell is a miss, not a crash.
    EXPECT_FALSE(cache.Insert(Vector3f(NAN, 0, 0), plusX, data, 1, 2, 1.0f));
    EXPECT_EQ(cache.GetCount(), 1u);
}
