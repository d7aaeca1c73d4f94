// Layout constants and the metadata codec of serialized files, shared by the reader and
// the writer. The layout is described byte by byte in docs/serialized-file-format.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/foundation/containers/dynamic_array.h"

class TypeTree;

namespace SerializedFileFormat {
const uint8_t kSignature[4] = {'V', 'R', 'S', 'F'};
// The newest format this engine reads and the one it writes.
const uint32_t kCurrentVersion = 1;
const char* const kEngineVersion = "5.4.5p4";
const size_t kHeaderSize = 40;
// Offsets inside the header (all header integers are big-endian).
const size_t kVersionOffset = 4;
const size_t kMetadataSizeOffset = 8;
const size_t kMetadataCRCOffset = 12;
const size_t kFileSizeOffset = 16;
const size_t kDataOffsetOffset = 24;
const size_t kByteOrderOffset = 32;
const uint8_t kLittleEndian = 0;
const uint8_t kBigEndian = 1;
// Fixed sizes of metadata records, used to bound stored counts.
const size_t kTypeRecordMinSize = 4 + 16 + 16;
const size_t kTypeTreeNodeSize = 24;
const size_t kObjectRecordSize = 8 + 8 + 4 + 4 + 4 + 8;
const size_t kExternalRecordMinSize = 4 + 16 + 4;
const size_t kMaxEngineVersionLength = 64;
// The object data starts on a 16-byte boundary; each object on an 8-byte boundary.
const uint64_t kDataAlignment = 16;
const uint64_t kObjectAlignment = 8;
// External reference kinds 0 (a serialized file by path) to 3.
const int32_t kExternalReferenceLastKind = 3;

inline bool NativeIsBigEndian()
{
    const uint16_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 0;
}

// Bounds-checked reads from a metadata block in the file's byte order. A read past the
// end sets failed and yields zeros; later reads yield zeros too.
class MetadataReader
{
public:
    MetadataReader(const uint8_t* data, size_t size, bool swap)
        : m_Data(data), m_Size(size), m_Position(0), m_Swap(swap)
    {
    }
    bool Bytes(void* destination, size_t size);
    uint8_t U8();
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint64_t U64();
    int64_t I64() { return static_cast<int64_t>(U64()); }
    int16_t I16();
    void Align4();
    size_t Remaining() const { return m_Failed ? 0 : m_Size - m_Position; }
    bool Failed() const { return m_Failed; }
    void Fail() { m_Failed = true; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position;
    bool m_Swap;
    bool m_Failed = false;
};

// Appends integers in a chosen byte order.
class MetadataWriter
{
public:
    MetadataWriter(dynamic_array<uint8_t>& out, bool swap) : m_Out(out), m_Swap(swap) {}
    void Bytes(const void* source, size_t size);
    void U8(uint8_t value) { Bytes(&value, 1); }
    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void U64(uint64_t value);
    void I64(int64_t value) { U64(static_cast<uint64_t>(value)); }
    void I16(int16_t value);
    void Align4();

private:
    dynamic_array<uint8_t>& m_Out;
    bool m_Swap;
};

void WriteBigEndian32(uint8_t* at, uint32_t value);
void WriteBigEndian64(uint8_t* at, uint64_t value);
uint32_t ReadBigEndian32(const uint8_t* at);
uint64_t ReadBigEndian64(const uint8_t* at);

// A stored tree: node count, string-buffer size, the nodes, the strings, padding to 4.
void WriteTypeTree(MetadataWriter& out, const TypeTree& tree);
// Reads and checks a stored tree; false (with the reason in error) when it is malformed:
// no nodes, levels that do not form a tree, string offsets outside both buffers, arrays
// without their size and element nodes, sizes below -1.
bool ReadTypeTree(MetadataReader& in, TypeTree& tree, const char*& error);
// 16 bytes that change with any part of the tree.
void HashTypeTree(const TypeTree& tree, uint8_t out[16]);
// Whether two trees describe the same layout (types, names, sizes, versions, flags).
bool TypeTreesEqual(const TypeTree& a, const TypeTree& b);
} // namespace SerializedFileFormat
