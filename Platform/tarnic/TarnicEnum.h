// Managed enums: a C++ enum (scoped or not) with its underlying integer type, deriving from
// System.Enum, with one instance field "value__" and its named constants. Boxes of it
// format by name.
//
//   header, at global scope:  TARNIC_ENUM(Game::Weapon)
//   source:                   TARNIC_DEFINE_ENUM(Game::Weapon, "Game", "Weapon",
//                                 TARNIC_ENUM_VALUE(Game::Weapon, Laser), TARNIC_ENUM_VALUE(Game::Weapon, Rocket))
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "Platform/tarnic/TarnicRegistration.h"

// System.Enum.
TarnicClass* tarnic_enum_class();
// The value of an enum held at `value`, widened to 64 bits (sign-extended for signed types).
int64_t tarnic_enum_value_of(const TarnicClass* enumClass, const void* value);
// The name of the first constant with this value; null when none has it.
const char* tarnic_enum_name_of(const TarnicClass* enumClass, int64_t value);
// The underlying integer class of an enum; null for other classes.
TarnicClass* tarnic_enum_get_underlying(TarnicClass* klass);

#define TARNIC_ENUM(Type)                                                                                              \
    template <> struct TarnicClassOf<Type>                                                                             \
    {                                                                                                                  \
        static TarnicClass* Get();                                                                                     \
    };

template <class E> void TarnicEnumMembers(TarnicClassBuilder& b, std::initializer_list<TarnicEnumValue> values)
{
    static_assert(std::is_enum_v<E>, "TARNIC_DEFINE_ENUM takes an enum type");
    typedef std::underlying_type_t<E> Underlying;
    b.EnumUnderlying(&TarnicClassOf<Underlying>::Get);
    b.AddField("value__", kTarnicObjectHeaderSize, &TarnicTypeOf<Underlying>::Get, kTarnicFieldPublic);
    for (const TarnicEnumValue& value : values)
        b.EnumValue(value.m_Name, value.m_Value);
}

#define TARNIC_ENUM_VALUE(Type, Name)                                                                                  \
    TarnicEnumValue                                                                                                    \
    {                                                                                                                  \
#Name, static_cast < int64_t>(Type::Name)                                                                      \
    }

#define TARNIC_DEFINE_ENUM(Type, NameSpace, Name, ...)                                                                 \
    TARNIC_DEFINE_WITH(TarnicClassOf<Type>::Get, NameSpace, Name, &tarnic_enum_class, kTarnicRegisterStruct,           \
                       kTarnicTypeValueType, sizeof(TarnicBoxed<Type>), sizeof(Type), alignof(Type),                   \
                       kTarnicClassSealed | kTarnicClassEnum, &TarnicConstructRaw<TarnicBoxed<Type>>,                  \
                       &TarnicConstructRaw<Array<Type>>,                                                               \
                       [](TarnicClassBuilder& b) { TarnicEnumMembers<Type>(b, {__VA_ARGS__}); })
