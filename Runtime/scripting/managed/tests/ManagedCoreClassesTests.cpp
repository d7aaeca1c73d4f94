// The core classes as the bridge sees them: lists filled in place through their items field,
// enums, the common classes looked up by name, and the receiver test of invocation.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Platform/tarnic/invoke/TarnicInvoke.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace BridgeCore {
enum Layer : uint8_t
{
    kDefault = 0,
    kWater = 4,
};
struct Sample
{
    TARNIC_STRUCT(Sample)
    float time;
    int32_t frame;
};
class Gauge : public System::Object
{
    TARNIC_CLASS(Gauge, System::Object)
    int32_t Read() { return m_Level; }
    int32_t m_Level;
};
} // namespace BridgeCore

TARNIC_ENUM(BridgeCore::Layer)
TARNIC_DEFINE_ENUM(BridgeCore::Layer, "BridgeCore", "Layer", TARNIC_ENUM_VALUE(BridgeCore, kDefault),
                   TARNIC_ENUM_VALUE(BridgeCore, kWater))
TARNIC_DEFINE_STRUCT(BridgeCore::Sample, "BridgeCore", "Sample", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, BridgeCore::Sample, time);
    TARNIC_STRUCT_FIELD(b, BridgeCore::Sample, frame);
})
TARNIC_DEFINE_CLASS(BridgeCore::Gauge, "BridgeCore", "Gauge", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, BridgeCore::Gauge, m_Level);
    TARNIC_METHOD(b, BridgeCore::Gauge, Read);
})

namespace {

using System::Collections::Generic::List;

// Fills a List<Sample> the way the engine does: through the items field (reused when long
// enough, else replaced) and the signed 32-bit count right after it.
void FillInPlace(ScriptingObjectPtr list, const BridgeCore::Sample* samples, int32_t count)
{
    ScriptingClassPtr listClass = ManagedObjectGetClass(list);
    ScriptingFieldPtr items = ManagedListGetItemsField(listClass);
    ASSERT_NE(items, nullptr);
    int32_t offset = ManagedFieldGetOffset(items);
    ScriptingArrayPtr array;
    std::memcpy(&array, reinterpret_cast<char*>(list) + offset, sizeof(array));
    if (ManagedArrayLength(array) < count) {
        array = ManagedArrayNew(BridgeCore::Sample::StaticClass(), count);
        std::memcpy(reinterpret_cast<char*>(list) + offset, &array, sizeof(array));
    }
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(ManagedArrayElementAddress(array, i, sizeof(BridgeCore::Sample)), &samples[i], sizeof(samples[i]));
    std::memcpy(reinterpret_cast<char*>(list) + offset + sizeof(void*), &count, sizeof(count));
}

TEST(ManagedCoreClasses, ListIsFilledThroughItsItemsField)
{
    Ref<List<BridgeCore::Sample>> list = TarnicNew<List<BridgeCore::Sample>>();
    ScriptingClassPtr listClass = list->GetClass();
    EXPECT_TRUE(ManagedClassIsGenericList(listClass));
    ScriptingFieldPtr items = ManagedListGetItemsField(listClass);
    ASSERT_NE(items, nullptr);
    EXPECT_STREQ(ManagedFieldGetName(items), "_items");
    EXPECT_EQ(ManagedTypeRecordGetKind(ManagedFieldGetTypeRecord(items)), 29); // one-dimensional array
    // The count and version the bindings write are found by their places too.
    EXPECT_STREQ(ManagedFieldGetName(ManagedListGetSizeField(listClass)), "_size");
    EXPECT_STREQ(ManagedFieldGetName(ManagedListGetVersionField(listClass)), "_version");
    EXPECT_EQ(ManagedListGetSizeField(list.Get()->GetClass()->m_Parent), nullptr) << "Object has no fields";

    const BridgeCore::Sample first[] = {{0.5f, 1}, {1.5f, 2}, {2.5f, 3}};
    FillInPlace(list.Get(), first, 3);
    ASSERT_EQ(list->get_Count(), 3);
    EXPECT_EQ(list->get_Item(2).frame, 3);
    TarnicArray* grown = list->m_Items.Get();
    const BridgeCore::Sample second[] = {{9.0f, 9}};
    FillInPlace(list.Get(), second, 1); // fits: the array is reused
    EXPECT_EQ(list->m_Items.Get(), grown);
    ASSERT_EQ(list->get_Count(), 1);
    EXPECT_EQ(list->get_Item(0).time, 9.0f);
    EXPECT_THROW(list->get_Item(1), TarnicExceptionWrapper);
    list->Add(BridgeCore::Sample{3.0f, 4});
    EXPECT_EQ(list->get_Count(), 2);
}

TEST(ManagedCoreClasses, EnumsAndCommonClassesByName)
{
    ScriptingClassPtr layer = ManagedClassFromNamespaceAndName("BridgeCore", "Layer");
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(ManagedClassIsEnum(layer));
    EXPECT_TRUE(ManagedClassIsValueType(layer));
    EXPECT_EQ(ManagedEnumGetUnderlyingType(layer), TarnicClassOf<uint8_t>::Get());
    EXPECT_FALSE(ManagedClassIsEnum(BridgeCore::Sample::StaticClass()));
    EXPECT_EQ(ManagedEnumGetUnderlyingType(BridgeCore::Sample::StaticClass()), nullptr);

    const char* const kCommon[][2] = {
        {"System.Collections", "Hashtable"},
        {"System.Collections", "ArrayList"},
        {"System", "DateTime"},
        {"System.Collections", "IDictionary"},
        {"System.Collections", "IList"},
        {"System", "Enum"},
        {"System", "Object"},
        {"System", "IntPtr"},
    };
    for (const auto& name : kCommon)
        EXPECT_NE(ManagedClassFromNamespaceAndName(name[0], name[1]), nullptr) << name[0] << "." << name[1];
    EXPECT_TRUE(ManagedClassIsValueType(ManagedClassFromNamespaceAndName("System", "DateTime")));
}

TEST(ManagedCoreClasses, InvokeRefusesAReceiverOfAnotherClass)
{
    ScriptingMethodPtr read = ManagedClassFindMethodByName(BridgeCore::Gauge::StaticClass(), "Read", 0);
    ASSERT_NE(read, nullptr);
    Ref<BridgeCore::Gauge> gauge = TarnicNew<BridgeCore::Gauge>();
    gauge->m_Level = 12;
    System::Exception* raised = nullptr;
    TarnicObject* result = tarnic_runtime_invoke(read, gauge.Get(), nullptr, 0, &raised);
    EXPECT_EQ(raised, nullptr);
    EXPECT_EQ(TarnicUnbox<int32_t>(result), 12);

    // A string is smaller than a gauge: the method must not read past it.
    result = tarnic_runtime_invoke(read, ManagedStringFromUtf8(""), nullptr, 0, &raised);
    EXPECT_EQ(result, nullptr);
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->GetClass(), System::ArgumentException::StaticClass());
}

} // namespace
