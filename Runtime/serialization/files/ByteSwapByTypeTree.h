// Converts one object's serialized bytes to the other byte order in place, walking the
// object's type tree: every scalar of 2, 4 or 8 bytes and every array count is reversed.
#pragma once

#include <cstddef>
#include <cstdint>

class TypeTree;

// The data must be in native byte order. False when the tree does not describe the
// data (it runs past the end or leaves bytes over).
bool ByteSwapByTypeTree(uint8_t* data, size_t size, const TypeTree& tree);
