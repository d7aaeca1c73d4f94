#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/collections/TarnicDictionary.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Platform/tarnic/collections/TarnicQueue.h"
#include "Platform/tarnic/collections/TarnicStack.h"

using namespace System::Collections::Generic;

namespace {

// Class name and message of the managed exception `f` raises ("" when none).
template <class F> std::pair<std::string, std::string> Raised(F f)
{
    try {
        f();
    } catch (const TarnicExceptionWrapper& wrapper) {
        System::Exception* e = wrapper.GetException();
        return {tarnic_class_get_full_name(e->GetClass()), tarnic_string_to_utf8(e->get_Message().Get())};
    }
    return {};
}

Ref<System::String> Str(const char* text)
{
    return tarnic_string_new(text);
}

std::vector<int32_t> Items(List<int32_t>* list)
{
    std::vector<int32_t> out;
    for (int32_t v : *list)
        out.push_back(v);
    return out;
}

bool IsOdd(int32_t v)
{
    return (v & 1) != 0;
}

int32_t CompareTens(int32_t a, int32_t b)
{
    return a / 10 - b / 10;
}

const char* const kInvalidOperation = "System.InvalidOperationException";
const char* const kModified = "Collection was modified; enumeration operation may not execute.";

} // namespace

TEST(TarnicList, GrowsByDoublingFromFourAndKeepsOrder)
{
    Ref<List<int32_t>> list = TarnicNew<List<int32_t>>();
    EXPECT_EQ(list->get_Capacity(), 0);
    const int32_t kCapacityAfter[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
    for (int32_t i = 0; i < 9; ++i) {
        list->Add(i * 10);
        EXPECT_EQ(list->get_Capacity(), kCapacityAfter[i]) << "after " << i + 1 << " adds";
    }
    list->Insert(0, -1);
    list->Insert(list->get_Count(), 99);
    list->RemoveAt(1);
    EXPECT_TRUE(list->Remove(40));
    EXPECT_FALSE(list->Remove(41));
    EXPECT_EQ(Items(list.Get()), (std::vector<int32_t>{-1, 10, 20, 30, 50, 60, 70, 80, 99}));
    EXPECT_EQ(list->IndexOf(70), 6);
    EXPECT_EQ(list->m_Items->Data()[list->get_Count()], 0); // the freed slot is cleared
    EXPECT_EQ(list->GetClass(), List<int32_t>::StaticClass());
    EXPECT_NE(List<int32_t>::StaticClass(), List<float>::StaticClass());
}

TEST(TarnicList, IndexErrorsAndBadArguments)
{
    Ref<List<int32_t>> list = TarnicNew<List<int32_t>>();
    list->Add(1);
    list->Add(2);
    const char* kRange = "System.ArgumentOutOfRangeException";
    struct Case
    {
        const char* name;
        void (*run)(List<int32_t>*);
        const char* raised;
    } const kCases[] = {
        {"get -1", [](List<int32_t>* l) { l->get_Item(-1); }, kRange},
        {"get count", [](List<int32_t>* l) { l->get_Item(2); }, kRange},
        {"set count", [](List<int32_t>* l) { l->set_Item(2, 0); }, kRange},
        {"insert past end", [](List<int32_t>* l) { l->Insert(3, 0); }, kRange},
        {"remove at count", [](List<int32_t>* l) { l->RemoveAt(2); }, kRange},
        {"negative range count", [](List<int32_t>* l) { l->RemoveRange(0, -1); }, kRange},
        {"capacity below count", [](List<int32_t>* l) { l->set_Capacity(1); }, kRange},
        {"range too long", [](List<int32_t>* l) { l->RemoveRange(1, 2); }, "System.ArgumentException"},
        {"null predicate", [](List<int32_t>* l) { l->RemoveAll(nullptr); }, "System.ArgumentNullException"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Raised([&] { c.run(list.Get()); }).first, c.raised) << c.name;
    EXPECT_EQ(list->get_Count(), 2);
}

TEST(TarnicList, ChangeDuringEnumerationRaises)
{
    Ref<List<int32_t>> list = TarnicNew<List<int32_t>>();
    for (int32_t i = 0; i < 3; ++i)
        list->Add(i);
    struct Change
    {
        const char* name;
        void (*run)(List<int32_t>*);
    } const kChanges[] = {
        {"add", [](List<int32_t>* l) { l->Add(7); }},
        {"remove", [](List<int32_t>* l) { l->Remove(1); }},
        {"set", [](List<int32_t>* l) { l->set_Item(0, 5); }},
        {"clear", [](List<int32_t>* l) { l->Clear(); }},
    };
    for (const Change& c : kChanges) {
        Ref<IEnumerator<int32_t>> e = list->GetTypedEnumerator();
        ASSERT_TRUE(e->MoveNext());
        c.run(list.Get());
        EXPECT_EQ(Raised([&] { e->MoveNext(); }),
                  std::make_pair(std::string(kInvalidOperation), std::string(kModified)))
            << c.name;
        list->Clear();
        for (int32_t i = 0; i < 3; ++i)
            list->Add(i);
    }
    // A change in the last step of a range loop is caught too.
    EXPECT_EQ(Raised([&] {
                  for (int32_t v : *list)
                      if (v == 2)
                          list->RemoveAt(0);
              }).first,
              kInvalidOperation);
    // The non-generic Current before the first step and after the end.
    Ref<System::Collections::IEnumerator> e = list->GetEnumerator();
    EXPECT_EQ(Raised([&] { e->get_Current(); }).first, kInvalidOperation);
    int32_t seen = 0;
    while (e->MoveNext())
        seen += TarnicUnbox<int32_t>(e->get_Current().Get());
    EXPECT_EQ(seen, 1 + 2); // the range loop above removed the 0
    EXPECT_EQ(Raised([&] { e->get_Current(); }).first, kInvalidOperation);
}

TEST(TarnicList, PredicatesSortingAndStrings)
{
    Ref<List<int32_t>> list = TarnicNew<List<int32_t>>();
    for (int32_t v : {5, 1, 4, 1, 3, 9, 2, 6})
        list->Add(v);
    Ref<System::Predicate<int32_t>> odd = TarnicNewStaticDelegate<System::Predicate<int32_t>, &IsOdd>();
    EXPECT_EQ(list->Find(odd), 5);
    EXPECT_EQ(list->RemoveAll(odd), 5);
    EXPECT_EQ(Items(list.Get()), (std::vector<int32_t>{4, 2, 6}));
    list->Sort();
    EXPECT_EQ(Items(list.Get()), (std::vector<int32_t>{2, 4, 6}));

    // Stable: equal keys (tens) keep their order.
    Ref<List<int32_t>> keyed = TarnicNew<List<int32_t>>();
    for (int32_t v : {31, 12, 35, 10, 33, 17, 20})
        keyed->Add(v);
    keyed->Sort(TarnicNewStaticDelegate<System::Comparison<int32_t>, &CompareTens>());
    EXPECT_EQ(Items(keyed.Get()), (std::vector<int32_t>{12, 10, 17, 20, 31, 35, 33}));

    Ref<List<Ref<System::String>>> names = TarnicNew<List<Ref<System::String>>>();
    names->Add(Str("beta"));
    names->Add(Str("alpha"));
    names->Add(nullptr);
    EXPECT_TRUE(names->Contains(Str("alpha"))); // by content, not identity
    EXPECT_EQ(names->IndexOf(nullptr), 2);
    names->Sort();
    EXPECT_EQ(names->get_Item(0).Get(), nullptr);
    EXPECT_EQ(tarnic_string_to_utf8(names->get_Item(1).Get()), "alpha");

    Ref<List<int32_t>> copy = TarnicNew<List<int32_t>>();
    copy->AddRange(list);
    copy->AddRange(copy); // a snapshot of itself
    EXPECT_EQ(Items(copy.Get()), (std::vector<int32_t>{2, 4, 6, 2, 4, 6}));
}

TEST(TarnicList, ItemsSurviveACollection)
{
    Ref<List<Ref<System::String>>> list = TarnicNew<List<Ref<System::String>>>();
    for (int i = 0; i < 100; ++i)
        list->Add(Str(std::to_string(i).c_str()));
    tarnic_gc_collect();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(tarnic_string_to_utf8(list->get_Item(i).Get()), std::to_string(i));
}

TEST(TarnicDictionary, LookupErrorsAndOrder)
{
    Ref<Dictionary<Ref<System::String>, int32_t>> d = TarnicNew<Dictionary<Ref<System::String>, int32_t>>();
    d->Add(Str("one"), 1);
    d->Add(Str("two"), 2);
    d->Add(Str("three"), 3);
    d->set_Item(Str("two"), 22);
    EXPECT_EQ(d->get_Count(), 3);
    EXPECT_EQ(d->get_Item(Str("two")), 22);
    int32_t value = -1;
    EXPECT_FALSE(d->TryGetValue(Str("four"), value));
    EXPECT_EQ(value, 0);

    EXPECT_EQ(Raised([&] { d->get_Item(Str("four")); }),
              std::make_pair(std::string("System.Collections.Generic.KeyNotFoundException"),
                             std::string("The given key was not present in the dictionary.")));
    EXPECT_EQ(Raised([&] { d->Add(Str("one"), 5); }).first, "System.ArgumentException");
    EXPECT_EQ(Raised([&] { d->Add(nullptr, 5); }).first, "System.ArgumentNullException");
    EXPECT_EQ(Raised([&] { d->ContainsKey(nullptr); }).first, "System.ArgumentNullException");

    // Insertion order; a removed slot is reused by the next add.
    EXPECT_TRUE(d->Remove(Str("one")));
    EXPECT_FALSE(d->Remove(Str("one")));
    d->Add(Str("four"), 4);
    std::vector<std::string> keys;
    for (auto pair : *d)
        keys.push_back(tarnic_string_to_utf8(pair.key.Get()));
    EXPECT_EQ(keys, (std::vector<std::string>{"four", "two", "three"}));

    Ref<IEnumerator<KeyValuePair<Ref<System::String>, int32_t>>> e = d->GetTypedEnumerator();
    ASSERT_TRUE(e->MoveNext());
    EXPECT_EQ(e->Current().value, 4);
    Ref<System::Object> boxed = e->get_Current();
    EXPECT_EQ(boxed->GetClass(), (KeyValuePair<Ref<System::String>, int32_t>::StaticClass()));
    d->Remove(Str("two"));
    EXPECT_EQ(Raised([&] { e->MoveNext(); }).second, kModified);
    d->Clear();
    EXPECT_EQ(d->get_Count(), 0);
    EXPECT_FALSE(d->ContainsKey(Str("three")));
}

TEST(TarnicDictionary, ManyKeysThroughResizes)
{
    Ref<Dictionary<int32_t, Ref<System::Object>>> d = TarnicNew<Dictionary<int32_t, Ref<System::Object>>>();
    std::vector<TarnicGCHandle> handles;
    for (int32_t i = 0; i < 2000; ++i)
        d->Add(i * 7919, TarnicNew<System::Object>());
    for (int32_t i = 0; i < 2000; i += 2)
        EXPECT_TRUE(d->Remove(i * 7919));
    tarnic_gc_collect();
    EXPECT_EQ(d->get_Count(), 1000);
    for (int32_t i = 0; i < 2000; ++i) {
        Ref<System::Object> value;
        ASSERT_EQ(d->TryGetValue(i * 7919, value), (i & 1) == 1) << i;
        if ((i & 1) == 1) {
            ASSERT_EQ(value->GetClass(), TarnicObject::StaticClass());
        }
    }
}

TEST(TarnicQueueAndStack, OrderEmptyErrorsAndEnumeration)
{
    Ref<Queue<int32_t>> q = TarnicNew<Queue<int32_t>>();
    // Wrap the ring around before it grows.
    for (int32_t i = 0; i < 3; ++i)
        q->Enqueue(i);
    EXPECT_EQ(q->Dequeue(), 0);
    EXPECT_EQ(q->Dequeue(), 1);
    for (int32_t i = 3; i < 10; ++i)
        q->Enqueue(i);
    std::vector<int32_t> seen;
    Ref<IEnumerator<int32_t>> e = q->GetTypedEnumerator();
    while (e->MoveNext())
        seen.push_back(e->Current());
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(q->Peek(), 2);
    EXPECT_TRUE(q->Contains(9));
    e = q->GetTypedEnumerator();
    q->Enqueue(10);
    EXPECT_EQ(Raised([&] { e->MoveNext(); }).second, kModified);
    q->Clear();
    EXPECT_EQ(Raised([&] { q->Dequeue(); }),
              std::make_pair(std::string(kInvalidOperation), std::string("Queue empty.")));
    EXPECT_EQ(Raised([&] { q->Peek(); }).second, "Queue empty.");

    Ref<Stack<Ref<System::String>>> s = TarnicNew<Stack<Ref<System::String>>>();
    for (const char* text : {"a", "b", "c", "d", "e"})
        s->Push(Str(text));
    std::string order;
    Ref<IEnumerator<Ref<System::String>>> se = s->GetTypedEnumerator();
    while (se->MoveNext())
        order += tarnic_string_to_utf8(se->Current().Get());
    EXPECT_EQ(order, "edcba");
    EXPECT_EQ(tarnic_string_to_utf8(s->Pop().Get()), "e");
    EXPECT_EQ(tarnic_string_to_utf8(s->Peek().Get()), "d");
    EXPECT_TRUE(s->Contains(Str("a")));
    se = s->GetTypedEnumerator();
    s->Pop();
    EXPECT_EQ(Raised([&] { se->MoveNext(); }).second, kModified);
    while (s->get_Count() > 0)
        s->Pop();
    EXPECT_EQ(Raised([&] { s->Pop(); }), std::make_pair(std::string(kInvalidOperation), std::string("Stack empty.")));
}
