// The generic delegates the collections take: System.Predicate`1 (bool (T)) and
// System.Comparison`1 (int (T, T)).
#pragma once

#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Platform/tarnic/reflection/TarnicGenericClass.h"

namespace System {

struct PredicateDefinition
{
    static TarnicClass* StaticClass();
};
struct ComparisonDefinition
{
    static TarnicClass* StaticClass();
};

template <class T> class Predicate final : public DelegateOf<bool(T)>
{
public:
    typedef DelegateOf<bool(T)> TarnicBaseType;
    static TarnicClass* StaticClass(){TARNIC_GENERIC_CLASS_RECORD(Predicate<T>, "System", "Predicate`1",
                                                                  &PredicateDefinition::StaticClass,
                                                                  &TarnicDelegateMembers<Predicate<T>>,
                                                                  &TarnicClassOf<T>::Get)} Predicate() = default;
    explicit Predicate(TarnicRawInit raw) : DelegateOf<bool(T)>(raw) {}
};

template <class T> class Comparison final : public DelegateOf<int32_t(T, T)>
{
public:
    typedef DelegateOf<int32_t(T, T)> TarnicBaseType;
    static TarnicClass* StaticClass(){TARNIC_GENERIC_CLASS_RECORD(Comparison<T>, "System", "Comparison`1",
                                                                  &ComparisonDefinition::StaticClass,
                                                                  &TarnicDelegateMembers<Comparison<T>>,
                                                                  &TarnicClassOf<T>::Get)} Comparison() = default;
    explicit Comparison(TarnicRawInit raw) : DelegateOf<int32_t(T, T)>(raw) {}
};

} // namespace System
