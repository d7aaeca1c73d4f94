// Shared pieces of the archive tests: test data and nodes, "mem:/" for the duration of
// a test, whole-file reads and writes through File, and reading all of an archive.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/foundation/compression/Compression.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/serialization/archive/ArchiveFormat.h"
#include "Runtime/serialization/archive/ArchiveStorageReader.h"
#include "Runtime/serialization/archive/ArchiveStorageWriter.h"
#include "Runtime/serialization/filesystem/File.h"
#include "Runtime/serialization/filesystem/MemoryFileSystem.h"
#include "Runtime/testing/LogCapture.h"

typedef std::vector<uint8_t> Bytes;

// LZMA blocks written for streaming: each block can be decompressed as it arrives.
inline constexpr uint32_t kStreamed = uint32_t(kCompressionLzma) | kArchiveBlockStreamed;

// Text-like runs, noise and zeros: every codec has something to do.
inline Bytes MakeData(size_t size, uint32_t seed = 1)
{
    static const char kWords[] = "mesh texture bundle block stream header node ";
    Bytes data(size);
    uint32_t x = seed;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        const size_t region = (i / 4096) % 3;
        data[i] = region == 0   ? static_cast<uint8_t>(kWords[(i + (x >> 28)) % (sizeof(kWords) - 1)])
                  : region == 1 ? static_cast<uint8_t>(x >> 24)
                                : 0;
    }
    return data;
}

inline ArchiveNode MakeNode(const char* path, uint64_t offset, uint64_t size, uint32_t flags = 0)
{
    ArchiveNode node;
    node.path = path;
    node.offset = offset;
    node.size = size;
    node.flags = flags;
    return node;
}

// Three nodes over data of the given size: a serialized file, a resource file and a
// nested file, with a gap and an overlap none of the readers may care about.
inline std::vector<ArchiveNode> MakeNodes(uint64_t size)
{
    return {MakeNode("CAB-main", 0, size / 2, kArchiveNodeSerializedFile),
            MakeNode("CAB-main.resS", size / 2, size - size / 2), MakeNode("sub/dir/extra.bin", size / 4, size / 8)};
}

inline void ExpectSameNodes(const std::vector<ArchiveNode>& expected, const dynamic_array<ArchiveNode>& actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(actual[i].path.Equals(expected[i].path)) << i;
        EXPECT_EQ(expected[i].offset, actual[i].offset) << i;
        EXPECT_EQ(expected[i].size, actual[i].size) << i;
        EXPECT_EQ(expected[i].flags, actual[i].flags) << i;
    }
}

inline uint32_t CrcOf(const Bytes& data)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), data.data(), data.size()));
}

// "mem:/" mounted for the scope.
struct MemoryFileSystemScope
{
    MemoryFileSystemScope() { AcquireMemoryFileSystem(); }
    ~MemoryFileSystemScope() { ReleaseMemoryFileSystem(); }
};

inline bool WriteFileBytes(const char* path, const Bytes& bytes)
{
    File file;
    return file.Open(path, kFileWriteMode) && file.Write(bytes.data(), bytes.size());
}

inline Bytes ReadFileBytes(const char* path)
{
    File file;
    Bytes bytes;
    if (file.Open(path, kFileReadMode)) {
        bytes.resize(static_cast<size_t>(file.GetLength()));
        EXPECT_TRUE(file.Read(0, bytes.data(), bytes.size()));
    }
    return bytes;
}

inline bool WriteTestArchive(const char* path, uint32_t compression, uint32_t blockSize, const Bytes& data,
                             const std::vector<ArchiveNode>& nodes)
{
    return WriteArchiveFile(path, compression, blockSize, nodes.data(), nodes.size(), data.data(), data.size());
}

// The whole uncompressed data in pieces of pieceSize; false on a failed read.
inline bool ReadAllData(ArchiveStorageReader& reader, Bytes& out, uint64_t pieceSize = 1 << 16)
{
    out.assign(static_cast<size_t>(reader.GetDataSize()), 0);
    uint64_t offset = 0;
    while (offset < out.size()) {
        uint64_t got = 0;
        if (!reader.ReadDecompressed(offset, pieceSize, out.data() + offset, got) || got == 0)
            return false;
        offset += got;
    }
    return true;
}

// Holds a new reader and releases it.
struct ReaderRef
{
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    ~ReaderRef() { reader->Release(); }
    ArchiveStorageReader* operator->() const { return reader; }
};
