// The unique indexed list, the pools and the set-if-changed setters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/tarnic/TarnicException.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/UI/core/IndexedUniqueList.h"
#include "Scripting/UI/core/ListPool.h"
#include "Scripting/UI/core/SetPropertyUtility.h"

namespace {

using VorlaEngine::Color;
using VorlaEngine::UI::IndexedUniqueList;
using VorlaEngine::UI::ListPool;
using VorlaEngine::UI::ObjectPool;
using VorlaEngine::UI::SetPropertyUtility;
typedef System::Collections::Generic::List<Ref<System::Object>> ObjectList;

bool AlwaysTrue(Ref<System::Object>)
{
    return true;
}

// Every item's recorded index is its position.
void ExpectIndexed(Ref<IndexedUniqueList<Ref<System::Object>>> list)
{
    for (int32_t i = 0; i < list->get_Count(); ++i)
        EXPECT_EQ(i, list->IndexOf(list->get_Item(i)));
}

TEST(IndexedUniqueList, RemovalSwapsTheLastInAndRefusesInsertAndEnumeration)
{
    Ref<IndexedUniqueList<Ref<System::Object>>> list = TarnicNew<IndexedUniqueList<Ref<System::Object>>>();
    Ref<System::Object> items[4];
    for (auto& item : items) {
        item = TarnicNew<System::Object>();
        EXPECT_TRUE(list->AddUnique(item));
    }
    EXPECT_FALSE(list->AddUnique(items[1]));
    EXPECT_EQ(4, list->get_Count());
    // Removing the last moves nothing.
    EXPECT_TRUE(list->Remove(items[3]));
    EXPECT_EQ(items[0].Get(), list->get_Item(0).Get());
    EXPECT_EQ(items[2].Get(), list->get_Item(2).Get());
    EXPECT_EQ(-1, list->IndexOf(items[3]));
    // Removing the first moves the last into its place.
    EXPECT_TRUE(list->Remove(items[0]));
    EXPECT_EQ(items[2].Get(), list->get_Item(0).Get());
    EXPECT_FALSE(list->Remove(items[0]));
    ExpectIndexed(list);
    list->AddUnique(items[0]);
    list->AddUnique(items[3]);
    list->RemoveAll(TarnicNewStaticDelegate<System::Predicate<Ref<System::Object>>, &AlwaysTrue>());
    EXPECT_EQ(0, list->get_Count());
    EXPECT_FALSE(list->Contains(items[1]));

    EXPECT_THROW(list->Insert(0, items[0]), TarnicExceptionWrapper);
    EXPECT_THROW(list->GetEnumerator(), TarnicExceptionWrapper);
}

TEST(Pools, ListsComeBackEmptyAndCountsFollowGetAndRelease)
{
    Ref<ObjectList> list = ListPool<Ref<System::Object>>::Get();
    list->Add(TarnicNew<System::Object>());
    ListPool<Ref<System::Object>>::Release(list);
    Ref<ObjectList> again = ListPool<Ref<System::Object>>::Get();
    EXPECT_EQ(list.Get(), again.Get());
    EXPECT_EQ(0, again->get_Count());
    ListPool<Ref<System::Object>>::Release(again);

    Ref<ObjectPool<ObjectList>> pool = TarnicNew<ObjectPool<ObjectList>>(nullptr, nullptr);
    Ref<ObjectList> first = pool->Get();
    Ref<ObjectList> second = pool->Get();
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(2, pool->get_countAll());
    EXPECT_EQ(2, pool->get_countActive());
    pool->Release(first);
    pool->Release(second);
    EXPECT_EQ(2, pool->get_countInactive());
    EXPECT_EQ(0, pool->get_countActive());

    // Releasing the top again is logged once and not pushed: two Gets give two objects.
    LogCapture log(LogCapture::kConsoleSilenced);
    pool->Release(second);
    EXPECT_EQ(1, log.Count("ObjectPool: object released twice"));
    EXPECT_EQ(2, pool->get_countInactive());
    Ref<ObjectList> a = pool->Get();
    Ref<ObjectList> b = pool->Get();
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(2, pool->get_countAll());
}

TEST(SetPropertyUtility, StoresOnlyRealChanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct FloatCase
    {
        float from, to;
        bool changed;
    };
    for (const FloatCase& c : {FloatCase{0.0f, -0.0f, false}, FloatCase{nan, nan, false}, FloatCase{1.0f, 2.0f, true},
                               FloatCase{1.0f, nan, true}}) {
        float field = c.from;
        EXPECT_EQ(c.changed, SetPropertyUtility::SetStruct(field, c.to)) << c.from << " -> " << c.to;
        if (c.changed) {
            EXPECT_TRUE(field == c.to || (std::isnan(field) && std::isnan(c.to)));
        }
    }
    int32_t count = 3;
    EXPECT_FALSE(SetPropertyUtility::SetStruct(count, 3));
    EXPECT_TRUE(SetPropertyUtility::SetStruct(count, 4));
    EXPECT_EQ(4, count);

    Ref<System::Object> field;
    Ref<System::Object> object = TarnicNew<System::Object>();
    EXPECT_FALSE(SetPropertyUtility::SetClass(field, Ref<System::Object>()));
    EXPECT_TRUE(SetPropertyUtility::SetClass(field, object));
    EXPECT_EQ(object.Get(), field.Get());
    EXPECT_FALSE(SetPropertyUtility::SetClass(field, object));
    EXPECT_TRUE(SetPropertyUtility::SetClass(field, Ref<System::Object>()));

    Color color(1, 1, 1, 1);
    EXPECT_FALSE(SetPropertyUtility::SetColor(color, Color(1, 1, 1, 1)));
    EXPECT_TRUE(SetPropertyUtility::SetColor(color, Color(1, 1, 1, 0.5f)));
    EXPECT_EQ(0.5f, color.a);
    Color withNaN(nan, 0, 0, 1);
    EXPECT_TRUE(SetPropertyUtility::SetColor(withNaN, Color(nan, 0, 0, 1))) << "a NaN channel always changes";
}

} // namespace
