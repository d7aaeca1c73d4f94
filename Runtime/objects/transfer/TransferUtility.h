// Whole-object serialization helpers: an object to and from a byte array, a copy of one
// object's data onto another of the same class, and an object's type tree.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"

class Object;
class TypeTree;

// Writes the object with StreamWriteTransfer into data (replacing its contents).
void WriteObjectToVector(Object& object, dynamic_array<uint8_t>* data, int32_t flags = 0);
// Reads the object back with StreamReadTransfer; false (and logged) when the read passes
// the end of the data.
bool ReadObjectFromVector(Object* object, const dynamic_array<uint8_t>& data, int32_t flags = 0);
// Copies src's serialized data onto dst (same class) as a whole-object copy (flag 0x4000).
void CopySerialized(Object& src, Object& dst);
// Builds the object's type tree with TypeTreeGenerator (instance size from the type registry).
void GenerateTypeTree(Object& object, TypeTree& tree, int32_t flags = 0);
