// The component class relations: which classes a class needs on the same GameObject
// (added first, automatically), which it cannot share a GameObject with, and which may be
// added several times. Built once on first use from the engine's tables, each entry
// spread over every class derived from its left-hand class.
#pragma once

#include <cstddef>
#include <cstdint>

template <class T> class dynamic_array;

struct SortedInsertResult
{
    size_t position;
    bool inserted;
};

// Binary search for the value in an ascending set; inserts it at its place when absent.
SortedInsertResult InsertIntoSortedSet(dynamic_array<int32_t>& set, int32_t value);

// The ascending sets of a class (empty for unknown ids).
const dynamic_array<int32_t>& GetRequiredClasses(int32_t classID);
const dynamic_array<int32_t>& GetConflictingClasses(int32_t classID);
bool IsMultipleAllowedClass(int32_t classID);
