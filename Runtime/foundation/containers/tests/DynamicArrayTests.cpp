#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <functional>
#include <vector>

namespace {
TEST(DynamicArray, PushesDoubleTheCapacityFromOne)
{
    dynamic_array<int> a(kMemLabelRenderer);
    EXPECT_EQ(a.get_label(), kMemLabelRenderer);
    EXPECT_EQ(a.data(), nullptr);
    const size_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i) {
        *a.PushBackSlot() = static_cast<int>(i);
        EXPECT_EQ(a.capacity(), expected[i]) << i;
    }
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], static_cast<int>(i));
    dynamic_array<int> copy(a);
    EXPECT_EQ(copy.get_label(), kMemLabelRenderer);
    EXPECT_EQ(copy.capacity(), a.size());
}

TEST(DynamicArray, BorrowedMemoryIsCopiedOnFirstGrowthAndNeverFreed)
{
    int storage[3] = {1, 2, 3};
    {
        dynamic_array<int> a;
        a.AssignBorrowed(storage, 3);
        EXPECT_FALSE(a.owns_data());
        EXPECT_EQ(a.capacity(), 3u);
        a.Reserve(2); // fits: nothing moves
        EXPECT_EQ(a.data(), storage);
        a.push_back(4);
        EXPECT_TRUE(a.owns_data());
        EXPECT_NE(a.data(), storage);
        ASSERT_EQ(a.size(), 4u);
        EXPECT_EQ(a[0] + a[1] + a[2] + a[3], 10);
        a[0] = 100;
    }
    EXPECT_EQ(storage[0], 1);

    dynamic_array<int> b;
    b.AssignBorrowed(storage, 3);
    int other[2] = {7, 8};
    b.AssignRange(other, other + 2); // does not write into the borrowed block
    EXPECT_TRUE(b.owns_data());
    EXPECT_EQ(storage[0], 1);
    EXPECT_EQ(b[1], 8);
}

TEST(DynamicArray, ResizeFilledWritesOnlyNewElements)
{
    dynamic_array<int> a;
    int initial[] = {1, 2, 3};
    a.AssignRange(initial, initial + 3);
    EXPECT_EQ(a.capacity(), 3u);
    a.ResizeFilled(5, 7, false);
    EXPECT_EQ(a.capacity(), 5u);
    const int expected[] = {1, 2, 3, 7, 7};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a[i], expected[i]);

    struct Case
    {
        size_t from, to;
        bool doubleOnGrow;
        size_t capacity;
    };
    const Case cases[] = {{4, 5, true, 8}, {4, 9, true, 9}, {4, 5, false, 5}, {4, 2, true, 4}};
    for (const Case& c : cases) {
        dynamic_array<int> b;
        b.ResizeFilled(c.from, 1, false);
        b.ResizeFilled(c.to, 2, c.doubleOnGrow);
        EXPECT_EQ(b.size(), c.to);
        EXPECT_EQ(b.capacity(), c.capacity) << c.from << "->" << c.to;
    }
}

TEST(DynamicArray, ElementsOfTheArrayItselfAsSources)
{
    dynamic_array<int> a;
    a.push_back(42);
    a.push_back(a[0]); // growth while the value lives in the old block
    a.ResizeFilled(3, a[1], false);
    a.insert(a.begin(), a[2]);
    ASSERT_EQ(a.size(), 4u);
    for (int v : a)
        EXPECT_EQ(v, 42);
    a.AssignRange(a.begin() + 1, a.end());
    EXPECT_EQ(a.size(), 3u);
}

// Counts live instances to catch missed or doubled destruction.
struct Tracked
{
    static int live;
    EngineString name;
    Tracked() : name("default") { ++live; }
    explicit Tracked(const char* n) : name(n) { ++live; }
    Tracked(const Tracked& o) : name(o.name) { ++live; }
    Tracked(Tracked&& o) noexcept : name(static_cast<EngineString&&>(o.name)) { ++live; }
    Tracked& operator=(const Tracked&) = default;
    Tracked& operator=(Tracked&&) = default;
    ~Tracked() { --live; }
};
int Tracked::live = 0;

TEST(DynamicArray, NonTrivialElements)
{
    {
        dynamic_array<Tracked> a;
        a.emplace_back("a rather long first name for the heap");
        a.emplace_back("b");
        a.push_back(Tracked("c"));
        a.insert(a.begin() + 1, Tracked("inserted"));
        EXPECT_STREQ(a.PushBackSlot()->name.c_str(), "default");
        ASSERT_EQ(a.size(), 5u);
        EXPECT_EQ(Tracked::live, 5);
        a.erase(a.begin());
        EXPECT_STREQ(a[0].name.c_str(), "inserted");
        EXPECT_STREQ(a[2].name.c_str(), "c");
        EXPECT_EQ(Tracked::live, 4);

        dynamic_array<Tracked> copy(a);
        EXPECT_EQ(Tracked::live, 8);
        copy.resize(1);
        copy.pop_back();
        EXPECT_EQ(Tracked::live, 4);
        copy = static_cast<dynamic_array<Tracked>&&>(a);
        EXPECT_EQ(copy.size(), 4u);
        EXPECT_TRUE(a.empty());
    }
    EXPECT_EQ(Tracked::live, 0);
}

// A borrowed array shrunk and then written within its capacity copies itself into owned
// memory first: the borrowed memory is read-only here, so any write into it would fault.
TEST(DynamicArray, WritesAfterShrinkingABorrowedArrayNeverTouchTheBorrowedMemory)
{
    const size_t kPage = 4096;
    void* page = mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    int* storage = static_cast<int*>(page);
    for (int i = 0; i < 8; ++i)
        storage[i] = i;
    ASSERT_EQ(mprotect(page, kPage, PROT_READ), 0);

    struct Case
    {
        const char* name;
        std::function<void(dynamic_array<int>&)> write;
        std::vector<int> expected; // after shrinking to 0..4
    };
    const Case cases[] = {
        {"push_back", [](dynamic_array<int>& a) { a.push_back(40); }, {0, 1, 2, 3, 4, 40}},
        {"emplace_back", [](dynamic_array<int>& a) { a.emplace_back(41); }, {0, 1, 2, 3, 4, 41}},
        {"PushBackSlot", [](dynamic_array<int>& a) { *a.PushBackSlot() = 42; }, {0, 1, 2, 3, 4, 42}},
        {"ResizeFilled", [](dynamic_array<int>& a) { a.ResizeFilled(7, 9, true); }, {0, 1, 2, 3, 4, 9, 9}},
        {"resize_uninitialized",
         [](dynamic_array<int>& a) {
             a.resize_uninitialized(6);
             a[5] = 43;
         },
         {0, 1, 2, 3, 4, 43}},
        {"insert", [](dynamic_array<int>& a) { a.insert(a.begin(), 44); }, {44, 0, 1, 2, 3, 4}},
        {"erase", [](dynamic_array<int>& a) { a.erase(a.begin()); }, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        for (bool byPop : {true, false}) {
            dynamic_array<int> a;
            a.AssignBorrowed(storage, 8);
            if (byPop)
                for (int i = 0; i < 3; ++i)
                    a.pop_back();
            else
                a.ResizeFilled(5, 0, false);
            EXPECT_EQ(a.data(), storage) << "shrinking alone copies nothing";
            c.write(a);
            EXPECT_TRUE(a.owns_data()) << c.name;
            EXPECT_EQ(std::vector<int>(a.begin(), a.end()), c.expected) << c.name;
        }
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(storage[i], i);
    munmap(page, kPage);

    // Borrowed elements are the owner's: popping does not destroy them.
    dynamic_array<Tracked> owner;
    owner.emplace_back("one");
    owner.emplace_back("two");
    {
        dynamic_array<Tracked> borrowed;
        borrowed.AssignBorrowed(owner.data(), owner.size());
        borrowed.pop_back();
        EXPECT_EQ(Tracked::live, 2);
    }
    EXPECT_EQ(Tracked::live, 2);
    EXPECT_STREQ(owner[1].name.c_str(), "two");
}

TEST(DynamicArray, EraseRangeOfTrivialElements)
{
    dynamic_array<int> a;
    for (int i = 0; i < 6; ++i)
        a.push_back(i);
    int* next = a.erase(a.begin() + 1, a.begin() + 4);
    EXPECT_EQ(*next, 4);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[2], 5);
}
} // namespace
