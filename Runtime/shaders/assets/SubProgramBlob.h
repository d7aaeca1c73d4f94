// The sub-program blob of a shader asset and its entries: a 32-bit entry count, then one
// (offset, size) pair per entry, then the entries, each the serialized record of one
// compiled program variant. Blobs come from stored files: every read is checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/foundation/containers/dynamic_array.h"

namespace ShaderDesc {
struct ParserSubProgram;

// The first word of every entry.
const uint32_t kSubProgramEntryVersion = 0x0C02CD60u;

// The type word of an entry of at least 8 bytes whose version matches, else 0.
int32_t PeekSubProgramType(const uint8_t* bytes, size_t size);
// A new record from an entry, or null when the entry is damaged or of another version.
// Binding pairs outside the channel ranges are skipped with a warning (of `instanceID`).
ParserSubProgram* ReadSubProgramRecord(const uint8_t* bytes, size_t size, int32_t instanceID = 0);
// Appends the entry of a record (the layout ReadSubProgramRecord reads).
void WriteSubProgramRecord(const ParserSubProgram& record, dynamic_array<uint8_t>& out);

// Entry `index` of a decompressed blob; false when the table or the entry reaches past
// the blob or the index is not below the count.
bool GetSubProgramBlobEntry(const uint8_t* blob, size_t blobSize, uint32_t index, const uint8_t*& entry,
                            uint32_t& entrySize);
// The decompressed blob of the entries, in order.
dynamic_array<uint8_t> BuildSubProgramBlob(const std::vector<dynamic_array<uint8_t>>& entries);
} // namespace ShaderDesc
