// The fixed-capacity list: order, the removal walks (positions, items appended during a
// walk), both ends, the best-key searches and their ties, and that it never allocates.
#include <gtest/gtest.h>

#include <gc.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/framework/actors/FixedList.h"
#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/collections/TarnicList.h"

namespace ActorTests {

class Item final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(Item, System::Object)
    Item(char name, float key) : m_Name(name), m_Key(key) {}

    static float Key(Ref<Item> item) { return item->m_Key; }
    static int32_t IntKey(Ref<Item> item) { return static_cast<int32_t>(item->m_Key); }
    static int32_t AboveTwo(Ref<Item> item) { return item->m_Key > 2 ? 1 : 0; }
    static bool AtOddPosition(Ref<Item>, int32_t position) { return (position & 1) != 0; }

    char16_t m_Name;
    float m_Key;
};

typedef Ref<Item> ItemRef;
typedef Game::FixedList<ItemRef> ItemList;

// A walk's predicate: records (name, position), keeps all but m_Drop, and appends m_Extra
// when it stands on position m_AppendAt.
class Walker final : public System::Object
{
    TARNIC_CLASS(Walker, System::Object)

    bool Keep(ItemRef item, int32_t position)
    {
        m_Seen->Add(static_cast<int32_t>(item->m_Name) * 100 + position);
        if (position == m_AppendAt)
            m_List->Add(m_Extra);
        return item->m_Name != m_Drop;
    }
    // Matches all but 'x' (skipped) and stops at 's'.
    int32_t Filter(ItemRef item) { return item->m_Name == 's' ? -1 : (item->m_Name == 'x' ? 0 : 1); }

    Ref<ItemList> m_List;
    Ref<System::Collections::Generic::List<int32_t>> m_Seen;
    ItemRef m_Extra;
    int32_t m_AppendAt;
    char16_t m_Drop;
};

} // namespace ActorTests

TARNIC_DEFINE_CLASS(ActorTests::Item, "ActorTests", "Item", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ActorTests::Item, Key);
    TARNIC_METHOD(b, ActorTests::Item, IntKey);
    TARNIC_METHOD(b, ActorTests::Item, AboveTwo);
    TARNIC_METHOD(b, ActorTests::Item, AtOddPosition);
})
TARNIC_DEFINE_CLASS(ActorTests::Walker, "ActorTests", "Walker", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ActorTests::Walker, Keep);
    TARNIC_METHOD(b, ActorTests::Walker, Filter);
})

namespace {

using namespace ActorTests;
using Game::IndexedPredicate;
using Game::ItemIntKey;
using Game::ItemKey;
using Game::ItemMatch;

Ref<ItemList> ListOf(const char* names, int32_t capacity = 8)
{
    Ref<ItemList> list = TarnicNew<ItemList>(capacity);
    for (int i = 0; names[i] != 0; ++i)
        list->Add(TarnicNew<Item>(names[i], static_cast<float>(i)));
    return list;
}

std::string Names(Ref<ItemList> list)
{
    std::string names;
    for (auto* node = list->m_Head.Get(); node != nullptr; node = node->m_Next.Get())
        names += static_cast<char>(node->m_Value->m_Name);
    std::string backwards;
    for (auto* node = list->m_Tail.Get(); node != nullptr; node = node->m_Prev.Get())
        backwards.insert(backwards.begin(), static_cast<char>(node->m_Value->m_Name));
    EXPECT_EQ(names, backwards) << "both link directions agree";
    EXPECT_EQ(static_cast<int32_t>(names.size()), list->get_Count());
    EXPECT_EQ(list->m_Capacity, list->m_FreeCount + list->get_Count());
    return names;
}

Ref<Walker> WalkerOn(Ref<ItemList> list, char16_t drop, int32_t appendAt = -1, char extra = 'e')
{
    Ref<Walker> walker = TarnicNew<Walker>();
    walker->m_List = list;
    walker->m_Seen = TarnicNew<System::Collections::Generic::List<int32_t>>();
    walker->m_Drop = drop;
    walker->m_AppendAt = appendAt;
    walker->m_Extra = TarnicNew<Item>(extra, 9.0f);
    return walker;
}

std::vector<int32_t> Seen(Ref<Walker> walker)
{
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < walker->m_Seen->get_Count(); ++i)
        seen.push_back(walker->m_Seen->get_Item(i));
    return seen;
}

int32_t At(char name, int32_t position)
{
    return name * 100 + position;
}

Ref<IndexedPredicate<ItemRef>> KeepOf(Ref<Walker> walker)
{
    return TarnicNewDelegate<IndexedPredicate<ItemRef>, &Walker::Keep>(walker);
}

} // namespace

TEST(FixedLists, OrderRemovalAndBothEnds)
{
    Ref<ItemList> list = ListOf("ABC");
    EXPECT_EQ("ABC", Names(list));
    list->Remove(list->m_Head->m_Next);
    EXPECT_EQ("AC", Names(list));
    EXPECT_EQ('A', list->get_First()->m_Name);
    EXPECT_EQ('C', list->get_Last()->m_Name);

    // A null item changes nothing.
    list->Add(nullptr);
    EXPECT_EQ("AC", Names(list));

    // The most recently freed node is reused first.
    auto* freed = list->m_Tail.Get();
    EXPECT_EQ('C', list->PopLast()->m_Name);
    list->Add(TarnicNew<Item>('D', 0.0f));
    EXPECT_EQ(freed, list->m_Tail.Get());
    EXPECT_EQ("AD", Names(list));

    // One item: either pop empties both ends; empty lists give none.
    for (bool first : {true, false}) {
        Ref<ItemList> one = ListOf("Z");
        EXPECT_EQ('Z', (first ? one->PopFirst() : one->PopLast())->m_Name);
        EXPECT_EQ(nullptr, one->m_Head.Get());
        EXPECT_EQ(nullptr, one->m_Tail.Get());
        EXPECT_EQ("", Names(one));
        EXPECT_EQ(nullptr, one->PopFirst().Get());
        EXPECT_EQ(nullptr, one->PopLast().Get());
        EXPECT_EQ(nullptr, one->get_First().Get());
    }

    // Clear refills the free stack in node order.
    list->Clear();
    EXPECT_EQ("", Names(list));
    EXPECT_EQ(list->m_Nodes[0].Get(), list->m_FreeNodes[0].Get());
    list->Add(TarnicNew<Item>('Q', 0.0f));
    EXPECT_EQ(list->m_Nodes[list->m_Capacity - 1].Get(), list->m_Head.Get());

    // A full list refuses with the index error.
    Ref<ItemList> full = ListOf("AB", 2);
    bool raised = false;
    try {
        full->Add(TarnicNew<Item>('C', 0.0f));
    } catch (const TarnicExceptionWrapper& wrapper) {
        raised = tarnic_class_get_full_name(wrapper.GetException()->GetClass()) == "System.IndexOutOfRangeException";
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ("AB", Names(full));
}

TEST(FixedLists, RemovalWalksPassStartPositionsAndVisitItemsAppendedBeforeTheLast)
{
    // Removing the second of five: positions 0-4 all the same.
    Ref<ItemList> five = ListOf("ABCDE");
    Ref<Walker> walker = WalkerOn(five, 'B');
    five->RemoveUnless(KeepOf(walker));
    EXPECT_EQ((std::vector<int32_t>{At('A', 0), At('B', 1), At('C', 2), At('D', 3), At('E', 4)}), Seen(walker));
    EXPECT_EQ("ACDE", Names(five));

    // Appended while on the first of three: visited at position 3. While on the last: not.
    Ref<ItemList> three = ListOf("ABC");
    walker = WalkerOn(three, 0, 0);
    three->RemoveUnless(KeepOf(walker));
    EXPECT_EQ((std::vector<int32_t>{At('A', 0), At('B', 1), At('C', 2), At('e', 3)}), Seen(walker));
    EXPECT_EQ("ABCe", Names(three));
    three = ListOf("ABC");
    walker = WalkerOn(three, 0, 2);
    three->RemoveUnless(KeepOf(walker));
    EXPECT_EQ((std::vector<int32_t>{At('A', 0), At('B', 1), At('C', 2)}), Seen(walker));
    EXPECT_EQ("ABCe", Names(three));

    // Removing every item leaves the list empty with every node free.
    Ref<Walker> dropAll = WalkerOn(three, 0);
    for (char name : std::string("ABCe")) {
        dropAll->m_Drop = name;
        three->RemoveUnless(KeepOf(dropAll));
    }
    EXPECT_EQ("", Names(three));

    // The filtered walk: 'x' is skipped (its position still counts), 's' stops the walk.
    Ref<ItemList> filtered = ListOf("AxBsC");
    walker = WalkerOn(filtered, 'B');
    filtered->RemoveUnlessWhere(TarnicNewDelegate<ItemMatch<ItemRef>, &Walker::Filter>(walker), KeepOf(walker));
    EXPECT_EQ((std::vector<int32_t>{At('A', 0), At('B', 2)}), Seen(walker));
    EXPECT_EQ("AxsC", Names(filtered));
}

TEST(FixedLists, SearchesAndBestKeys)
{
    Ref<ItemList> empty = ListOf("");
    ItemRef found = TarnicNew<Item>('?', 0.0f);
    Ref<ItemKey<ItemRef>> key = TarnicNewStaticDelegate<ItemKey<ItemRef>, &Item::Key>();
    Ref<ItemIntKey<ItemRef>> intKey = TarnicNewStaticDelegate<ItemIntKey<ItemRef>, &Item::IntKey>();
    EXPECT_FALSE(empty->FindMin(key, found));
    EXPECT_EQ(nullptr, found.Get());

    // Keys 3, 1, 1, 3: the first of each tie wins, both ways and for both key kinds.
    Ref<ItemList> list = TarnicNew<ItemList>(8);
    const struct
    {
        char name;
        float key;
    } items[] = {{'a', 3}, {'b', 1}, {'c', 1}, {'d', 3}};
    for (const auto& it : items)
        list->Add(TarnicNew<Item>(it.name, it.key));
    const struct
    {
        bool (ItemList::*find)(Ref<ItemKey<ItemRef>>, ItemRef&);
        char expected;
    } floatCases[] = {{&ItemList::FindMin, 'b'}, {&ItemList::FindMax, 'a'}};
    for (const auto& c : floatCases) {
        EXPECT_TRUE(((*list).*c.find)(key, found));
        EXPECT_EQ(c.expected, found->m_Name);
    }
    EXPECT_TRUE(list->FindMinInt(intKey, found));
    EXPECT_EQ('b', found->m_Name);
    EXPECT_TRUE(list->FindMaxInt(intKey, found));
    EXPECT_EQ('a', found->m_Name);

    // A key equal to the start value, or NaN, is never chosen.
    Ref<ItemList> odd = TarnicNew<ItemList>(4);
    odd->Add(TarnicNew<Item>('n', std::nanf("")));
    odd->Add(TarnicNew<Item>('i', INFINITY));
    EXPECT_FALSE(odd->FindMin(key, found));
    EXPECT_EQ(nullptr, found.Get());
    odd->Add(TarnicNew<Item>('k', 7.0f));
    EXPECT_TRUE(odd->FindMin(key, found));
    EXPECT_EQ('k', found->m_Name);

    // Exists and Find take the first match above 0.
    Ref<ItemMatch<ItemRef>> aboveTwo = TarnicNewStaticDelegate<ItemMatch<ItemRef>, &Item::AboveTwo>();
    EXPECT_TRUE(list->Exists(aboveTwo));
    EXPECT_TRUE(list->Find(aboveTwo, found));
    EXPECT_EQ('a', found->m_Name);
    Ref<ItemList> low = ListOf("pq");
    EXPECT_FALSE(low->Exists(aboveTwo));
    EXPECT_FALSE(low->Find(aboveTwo, found));
    EXPECT_EQ(nullptr, found.Get());
}

TEST(FixedLists, AddingRemovingAndWalkingAllocateNothing)
{
    Ref<ItemList> list = TarnicNew<ItemList>(64);
    std::vector<ItemRef, TarnicScannedAllocator<ItemRef>> items;
    for (int i = 0; i < 64; ++i)
        items.push_back(TarnicNew<Item>('a', static_cast<float>(i)));
    Ref<ItemKey<ItemRef>> key = TarnicNewStaticDelegate<ItemKey<ItemRef>, &Item::Key>();
    Ref<IndexedPredicate<ItemRef>> odd = TarnicNewStaticDelegate<IndexedPredicate<ItemRef>, &Item::AtOddPosition>();
    ItemRef found;
    const size_t before = GC_get_total_bytes();
    for (int round = 0; round < 100; ++round) {
        for (ItemRef& item : items)
            list->Add(item);
        list->FindMax(key, found);
        list->RemoveUnless(odd);
        while (list->get_Count() > 0)
            list->PopFirst();
    }
    EXPECT_EQ(before, GC_get_total_bytes());
    EXPECT_EQ(63.0f, found->m_Key);
}
