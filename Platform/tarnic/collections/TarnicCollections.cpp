// Records of the non-generic enumeration interfaces, the generic definitions and the
// collection exceptions, and the helpers the collection templates share.
#include <cstring>

#include "Platform/tarnic/collections/TarnicCollectionErrors.h"
#include "Platform/tarnic/collections/TarnicDictionary.h"
#include "Platform/tarnic/collections/TarnicEnumerable.h"
#include "Platform/tarnic/collections/TarnicEquality.h"
#include "Platform/tarnic/collections/TarnicHashSet.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Platform/tarnic/collections/TarnicPredicate.h"
#include "Platform/tarnic/collections/TarnicQueue.h"
#include "Platform/tarnic/collections/TarnicStack.h"

namespace SCG = System::Collections::Generic;

namespace {
void EnumeratorMembers(TarnicClassBuilder& b)
{
    b.Method<&System::Collections::IEnumerator::MoveNext>("MoveNext");
    b.Method<&System::Collections::IEnumerator::get_Current>("get_Current");
    b.Method<&System::Collections::IEnumerator::Reset>("Reset");
}
} // namespace

TARNIC_DEFINE_INTERFACE(System::IDisposable, "System", "IDisposable",
                        [](TarnicClassBuilder& b) { b.Method<&System::IDisposable::Dispose>("Dispose"); })
TARNIC_DEFINE_INTERFACE(System::Collections::IEnumerator, "System.Collections", "IEnumerator", &EnumeratorMembers)
TARNIC_DEFINE_INTERFACE(System::Collections::IEnumerable, "System.Collections", "IEnumerable",
                        [](TarnicClassBuilder& b) {
                            b.Method<&System::Collections::IEnumerable::GetEnumerator>("GetEnumerator");
                        })

TARNIC_DEFINE_GENERIC_DEFINITION(SCG::IEnumeratorDefinition::StaticClass, "System.Collections.Generic", "IEnumerator`1",
                                 nullptr, kTarnicRegisterInterface)
TARNIC_DEFINE_GENERIC_DEFINITION(SCG::IEnumerableDefinition::StaticClass, "System.Collections.Generic", "IEnumerable`1",
                                 nullptr, kTarnicRegisterInterface)
TARNIC_DEFINE_GENERIC_DEFINITION(SCG::ListDefinition::StaticClass, "System.Collections.Generic", "List`1",
                                 &TarnicObject::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(SCG::ListEnumeratorDefinition::StaticClass, "System.Collections.Generic",
                                 "List`1/Enumerator", &TarnicObject::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(SCG::DictionaryDefinition::StaticClass, "System.Collections.Generic", "Dictionary`2",
                                 &TarnicObject::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(SCG::DictionaryEnumeratorDefinition::StaticClass, "System.Collections.Generic",
                                 "Dictionary`2/Enumerator", &TarnicObject::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(SCG::DictionaryKeyCollectionDefinition::StaticClass, "System.Collections.Generic",
                                 "Dictionary`2/KeyCollection", &TarnicObject::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(SCG::DictionaryValueCollectionDefinition::StaticClass, "System.Collections.Generic",
                                 "Dictionary`2/ValueCollection", &TarnicObject::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(SCG::DictionaryKeyEnumeratorDefinition::StaticClass, "System.Collections.Generic",
                                 "Dictionary`2/KeyCollection/Enumerator", &TarnicObject::StaticClass,
                                 kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(SCG::DictionaryValueEnumeratorDefinition::StaticClass, "System.Collections.Generic",
                                 "Dictionary`2/ValueCollection/Enumerator", &TarnicObject::StaticClass,
                                 kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(SCG::HashSetDefinition::StaticClass, "System.Collections.Generic", "HashSet`1",
                                 &TarnicObject::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(SCG::HashSetEnumeratorDefinition::StaticClass, "System.Collections.Generic",
                                 "HashSet`1/Enumerator", &TarnicObject::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(SCG::KeyValuePairDefinition::StaticClass, "System.Collections.Generic",
                                 "KeyValuePair`2", &tarnic_valuetype_class, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(SCG::QueueDefinition::StaticClass, "System.Collections.Generic", "Queue`1",
                                 &TarnicObject::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(SCG::QueueEnumeratorDefinition::StaticClass, "System.Collections.Generic",
                                 "Queue`1/Enumerator", &TarnicObject::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(SCG::StackDefinition::StaticClass, "System.Collections.Generic", "Stack`1",
                                 &TarnicObject::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(SCG::StackEnumeratorDefinition::StaticClass, "System.Collections.Generic",
                                 "Stack`1/Enumerator", &TarnicObject::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(System::PredicateDefinition::StaticClass, "System", "Predicate`1",
                                 &System::MulticastDelegate::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(System::ComparisonDefinition::StaticClass, "System", "Comparison`1",
                                 &System::MulticastDelegate::StaticClass, kTarnicRegisterClass)

TARNIC_DEFINE_CLASS(System::NotSupportedException, "System", "NotSupportedException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::NotImplementedException, "System", "NotImplementedException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(SCG::KeyNotFoundException, "System.Collections.Generic", "KeyNotFoundException", &TarnicNoMembers)

void tarnic_collection_raise_modified()
{
    tarnic_collection_raise_invalid("Collection was modified; enumeration operation may not execute.");
}

void tarnic_collection_raise_enumeration_state()
{
    tarnic_collection_raise_invalid("Enumeration has either not started or has already finished.");
}

void tarnic_collection_raise_index(const char* parameterName)
{
    tarnic_raise_argument_out_of_range(parameterName,
                                       "Index was out of range. Must be non-negative and less than the size of the "
                                       "collection.");
}

void tarnic_collection_raise_invalid(const char* message)
{
    tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), message);
}

void tarnic_collection_raise_key_not_found()
{
    tarnic_raise_new_exception(SCG::KeyNotFoundException::StaticClass(), nullptr);
}

void tarnic_collection_raise_duplicate_key()
{
    tarnic_raise_new_exception(System::ArgumentException::StaticClass(),
                               "An item with the same key has already been added.");
}

int32_t tarnic_collection_grow(int32_t capacity, int32_t needed)
{
    int64_t grown = capacity == 0 ? 4 : static_cast<int64_t>(capacity) * 2;
    if (grown > 0x7fefffff)
        grown = 0x7fefffff;
    return grown < needed ? needed : static_cast<int32_t>(grown);
}

namespace {
constexpr int32_t kPrimes[] = {
    3,      7,       11,      17,      23,      29,      37,      47,      59,      71,      89,      107,
    131,    163,     197,     239,     293,     353,     431,     521,     631,     761,     919,     1103,
    1327,   1597,    1931,    2333,    2801,    3371,    4049,    4861,    5839,    7013,    8419,    10103,
    12143,  14591,   17519,   21023,   25229,   30293,   36353,   43627,   52361,   62851,   75431,   90523,
    108631, 130363,  156437,  187751,  225307,  270371,  324449,  389357,  467237,  560689,  672827,  807403,
    968897, 1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};

bool IsPrime(int32_t n)
{
    if ((n & 1) == 0)
        return n == 2;
    for (int64_t d = 3; d * d <= n; d += 2)
        if (n % d == 0)
            return false;
    return true;
}
} // namespace

int32_t SCG::tarnic_hash_prime_at_least(int32_t min)
{
    for (int32_t prime : kPrimes)
        if (prime >= min)
            return prime;
    for (int32_t n = min | 1; n < 0x7fffffff; n += 2)
        if (IsPrime(n) && (n - 1) % 101 != 0)
            return n;
    return min;
}

int32_t tarnic_hash_bytes(const void* data, size_t size)
{
    uint32_t hash = 2166136261u;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return static_cast<int32_t>(hash);
}

bool tarnic_string_content_equals(const TarnicString* a, const TarnicString* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->GetLength() != b->GetLength())
        return false;
    return std::memcmp(a->GetChars(), b->GetChars(), sizeof(char16_t) * static_cast<size_t>(a->GetLength())) == 0;
}

int32_t tarnic_string_content_hash(const TarnicString* s)
{
    return s != nullptr ? tarnic_hash_bytes(s->GetChars(), sizeof(char16_t) * static_cast<size_t>(s->GetLength())) : 0;
}

int32_t tarnic_string_ordinal_compare(const TarnicString* a, const TarnicString* b)
{
    if (a == b)
        return 0;
    if (a == nullptr)
        return -1;
    if (b == nullptr)
        return 1;
    int32_t n = a->GetLength() < b->GetLength() ? a->GetLength() : b->GetLength();
    for (int32_t i = 0; i < n; ++i)
        if (a->GetChars()[i] != b->GetChars()[i])
            return a->GetChars()[i] < b->GetChars()[i] ? -1 : 1;
    return a->GetLength() < b->GetLength() ? -1 : (a->GetLength() > b->GetLength() ? 1 : 0);
}
