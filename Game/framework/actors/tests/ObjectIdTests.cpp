// Object ids: packing, the shared serial counter and its wrap, comparison, hash and text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Game/framework/actors/ObjectId.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicStringUtf8.h"

namespace {

using Game::ObjectId;

ObjectId Compose(int32_t kind, int32_t subKind, int32_t index)
{
    return ObjectId::FromRaw(ObjectId::MakeKind(kind) | ObjectId::MakeSubKind(subKind) | ObjectId::MakeIndex(index));
}

std::string ClassOfThrown(void (*body)())
{
    try {
        body();
    } catch (const TarnicExceptionWrapper& wrapper) {
        return tarnic_class_get_full_name(wrapper.GetException()->GetClass());
    }
    return "";
}

} // namespace

TEST(ObjectIds, FieldsSerialsComparisonAndText)
{
    // None is the id of kind 0, sub-kind 0, index 0 before any serial.
    EXPECT_EQ(0u, ObjectId::get_None().GetRaw());
    EXPECT_TRUE(ObjectId::op_Equality(ObjectId::get_None(), Compose(0, 0, 0)));

    const struct
    {
        int32_t kind, subKind, index;
    } fields[] = {{0, 0, 0}, {1, 2, 3}, {4, 255, 65535}, {255, 0, 0x8000}, {8, 17, 1}};
    for (const auto& f : fields) {
        ObjectId id = Compose(f.kind, f.subKind, f.index);
        EXPECT_EQ(0, id.GetSerial());
        const int32_t last = ObjectId::GetStatics().Serial;
        id.NewSerial();
        EXPECT_EQ(f.kind, id.GetKind());
        EXPECT_EQ(f.subKind, id.GetSubKind());
        EXPECT_EQ(f.index, id.GetIndex());
        EXPECT_EQ(last + 1, id.GetSerial()) << "one above the last serial handed out anywhere";
        EXPECT_EQ(id.GetSerial(), id.GetHashCode());
    }

    // SetIndex replaces only the index.
    ObjectId craft = Compose(3, 7, 0);
    craft.NewSerial();
    const int32_t serial = craft.GetSerial();
    craft.SetIndex(0x1234);
    EXPECT_EQ(3, craft.GetKind());
    EXPECT_EQ(7, craft.GetSubKind());
    EXPECT_EQ(0x1234, craft.GetIndex());
    EXPECT_EQ(serial, craft.GetSerial());

    // Ids differing only in the serial: unequal by every form, their fields equal.
    ObjectId renewed = craft;
    renewed.NewSerial();
    EXPECT_FALSE(ObjectId::op_Equality(craft, renewed));
    EXPECT_TRUE(ObjectId::op_Inequality(craft, renewed));
    EXPECT_FALSE(craft.Equals(renewed));
    EXPECT_FALSE(ObjectId::Equals(craft, renewed));
    EXPECT_TRUE(ObjectId::NotEquals(craft, renewed));
    EXPECT_EQ(craft.GetKind(), renewed.GetKind());
    EXPECT_EQ(craft.GetSubKind(), renewed.GetSubKind());
    EXPECT_EQ(craft.GetIndex(), renewed.GetIndex());
    EXPECT_EQ(craft.GetRaw() & 0xFFFFFFFF00000000ull, ObjectId::op_BitwiseAnd(craft, renewed) & 0xFFFFFFFF00000000ull);
    EXPECT_EQ(0x1234ull << 32, ObjectId::op_BitwiseAnd(craft, ObjectId::MakeIndex(0xFFFF)));

    // Against untyped objects: null is unequal, a boxed id compares by value, anything
    // else is an invalid cast.
    EXPECT_FALSE(craft.Equals(Ref<System::Object>()));
    EXPECT_TRUE(craft.Equals(Ref<System::Object>(TarnicBox(craft))));
    EXPECT_FALSE(craft.Equals(Ref<System::Object>(TarnicBox(renewed))));
    EXPECT_EQ("System.InvalidCastException", ClassOfThrown([] {
                  ObjectId id;
                  id.Equals(Ref<System::Object>(TarnicBox(int32_t(5))));
              }));

    // The text form is the raw value in hexadecimal.
    EXPECT_EQ("0x0307123400000000", tarnic_string_to_utf8(ObjectId::FromRaw(0x0307123400000000ull).ToString().Get()));
    EXPECT_EQ("0xFFFFFFFFFFFFFFFF", tarnic_string_to_utf8(ObjectId::FromRaw(~0ull).ToString().Get()));
    EXPECT_EQ("0x0000000000000000", tarnic_string_to_utf8(TarnicBox(ObjectId())->ToString().Get()));

    // The counter wraps from the largest 32-bit value to the smallest; ids renewed after it
    // keep their upper bits.
    const int32_t saved = ObjectId::GetStatics().Serial;
    ObjectId::GetStatics().Serial = 2147483647;
    ObjectId wrapped = Compose(5, 1, 2);
    wrapped.NewSerial();
    EXPECT_EQ(-2147483647 - 1, wrapped.GetSerial());
    EXPECT_EQ(0x80000000u, static_cast<uint32_t>(wrapped.GetRaw()));
    EXPECT_EQ(5, wrapped.GetKind());
    wrapped.NewSerial();
    EXPECT_EQ(-2147483647, wrapped.GetSerial());
    ObjectId::GetStatics().Serial = saved;
}
