// Exceptions and raise helpers shared by the collection classes.
#pragma once

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"

namespace System {

class NotSupportedException : public SystemException
{
    TARNIC_CLASS(NotSupportedException, SystemException)
    explicit NotSupportedException(Ref<String> message) : SystemException(message) {}
    const char* GetDefaultMessage() const override { return "Specified method is not supported."; }
};

class NotImplementedException : public SystemException
{
    TARNIC_CLASS(NotImplementedException, SystemException)
    explicit NotImplementedException(Ref<String> message) : SystemException(message) {}
    const char* GetDefaultMessage() const override { return "The method or operation is not implemented."; }
};

namespace Collections::Generic {
class KeyNotFoundException : public SystemException
{
    TARNIC_CLASS(KeyNotFoundException, SystemException)
    explicit KeyNotFoundException(Ref<String> message) : SystemException(message) {}
    const char* GetDefaultMessage() const override { return "The given key was not present in the dictionary."; }
};
} // namespace Collections::Generic

} // namespace System

// "Collection was modified; enumeration operation may not execute."
[[noreturn]] void tarnic_collection_raise_modified();
// An enumerator read before MoveNext or after the end.
[[noreturn]] void tarnic_collection_raise_enumeration_state();
// An index outside [0, count): System.ArgumentOutOfRangeException.
[[noreturn]] void tarnic_collection_raise_index(const char* parameterName);
// System.InvalidOperationException with the message.
[[noreturn]] void tarnic_collection_raise_invalid(const char* message);
[[noreturn]] void tarnic_collection_raise_key_not_found();
[[noreturn]] void tarnic_collection_raise_duplicate_key();
// The capacity after growing from `capacity` to hold at least `needed` (doubling, from 4).
int32_t tarnic_collection_grow(int32_t capacity, int32_t needed);
