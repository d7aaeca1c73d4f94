// The callables the fixed-capacity list and the object pool take, generic delegates over
// the item type T (a reference): a match (above 0 matches; a negative value stops the
// filtered removal walk), a float key, an int key, the removal walk's indexed predicate
// (true keeps the item) and an action.
#pragma once

#include <cstdint>

#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Platform/tarnic/reflection/TarnicGenericClass.h"

namespace Game {

struct ItemMatchDefinition
{
    static TarnicClass* StaticClass();
};
struct ItemKeyDefinition
{
    static TarnicClass* StaticClass();
};
struct ItemIntKeyDefinition
{
    static TarnicClass* StaticClass();
};
struct IndexedPredicateDefinition
{
    static TarnicClass* StaticClass();
};
struct ItemActionDefinition
{
    static TarnicClass* StaticClass();
};

#define GAME_ITEM_DELEGATE(Type, Name, ...)                                                                            \
    template <class T> class Type final : public System::DelegateOf<__VA_ARGS__>                                       \
    {                                                                                                                  \
    public:                                                                                                            \
        typedef System::DelegateOf<__VA_ARGS__> TarnicBaseType;                                                        \
        static TarnicClass* StaticClass(){                                                                             \
            TARNIC_GENERIC_CLASS_RECORD(Type<T>, "Game", Name, &Type##Definition::StaticClass,                         \
                                        &TarnicDelegateMembers<Type<T>>, &TarnicClassOf<T>::Get)} Type() = default;    \
        explicit Type(TarnicRawInit raw) : TarnicBaseType(raw) {}                                                      \
    };

GAME_ITEM_DELEGATE(ItemMatch, "ItemMatch`1", int32_t(T))
GAME_ITEM_DELEGATE(ItemKey, "ItemKey`1", float(T))
GAME_ITEM_DELEGATE(ItemIntKey, "ItemIntKey`1", int32_t(T))
GAME_ITEM_DELEGATE(IndexedPredicate, "IndexedPredicate`1", bool(T, int32_t))
GAME_ITEM_DELEGATE(ItemAction, "ItemAction`1", void(T))

#undef GAME_ITEM_DELEGATE

} // namespace Game
