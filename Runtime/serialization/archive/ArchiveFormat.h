// Layout of the engine's archive files ("VorlaFS"), shared by the reader, the writer and
// the converter: a 48-byte header that alone gives the archive and data sizes, then the
// directory (block list and node list) under a CRC-32, then the data blocks, each under
// its own CRC-32. The layout is described byte by byte in docs/archive-format.md.
// Every size, count and offset read from an archive is checked here before use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"

typedef BasicEngineString<kMemLabelFile> ArchiveString;

// Flags of the header and of each block: bits 0-5 the compression kind (0 none, 1 LZMA,
// 2 LZ4, 3 LZ4HC), 0x40 a block of the one LZMA stream that runs across all blocks.
enum ArchiveFlags : uint32_t
{
    kArchiveCompressionMask = 0x3F,
    kArchiveBlockStreamed = 0x40,
    kArchiveKnownFlags = kArchiveCompressionMask | kArchiveBlockStreamed,
};

// Flags of a node.
enum ArchiveNodeFlags : uint32_t
{
    kArchiveNodeSerializedFile = 4,
};

const size_t kArchiveHeaderSize = 48;
const uint32_t kArchiveFormatVersion = 1;
// Stored record sizes: block (uncompressed u32, compressed u32, flags u16, CRC-32 u32),
// node (offset u64, size u64, flags u32, path length u16) before its path bytes.
const size_t kArchiveBlockRecordSize = 14;
const size_t kArchiveNodeRecordSize = 22;
// Limits a reader accepts; the writer stays inside them.
const uint32_t kArchiveMaxBlockSize = 16u << 20;
const uint32_t kArchiveMaxDirectorySize = 16u << 20;
const size_t kArchiveMaxPathLength = 1024;
const uint32_t kArchiveMaxLzmaDictionarySize = 64u << 20;
// The largest block size the writer takes, and the one it uses by default.
const uint32_t kArchiveMaxWriteBlockSize = 8u << 20;
const uint32_t kArchiveDefaultBlockSize = 128u << 10;

struct ArchiveBlockInfo
{
    uint32_t uncompressedSize;
    uint32_t compressedSize;
    uint16_t flags;
    uint32_t crc; // CRC-32 of the block's stored bytes
};

struct ArchiveNode
{
    ArchiveString path;
    uint32_t flags = 0;
    uint64_t offset = 0; // in the uncompressed data
    uint64_t size = 0;
};

struct ArchiveHeader
{
    uint32_t version = kArchiveFormatVersion;
    uint32_t flags = 0;
    uint64_t fileSize = 0; // the whole archive, header included
    uint64_t dataSize = 0; // the uncompressed data of all blocks
    uint32_t directorySize = 0;
    uint32_t directoryCRC = 0;
};

enum ArchiveHeaderResult
{
    kArchiveHeaderValid = 0,
    kArchiveHeaderNotAnArchive, // no archive signature
    kArchiveHeaderUnsupported,  // another archive format, or a newer version of ours
    kArchiveHeaderCorrupt,
};

// Whether the bytes start with one of the archive signatures ("VorlaFS", "VorlaWeb",
// "VorlaRaw", "VorlaArchive", each with its NUL); only "VorlaFS" is read.
bool IsArchiveFile(const void* bytes, size_t size);

// Reads and checks the 48 header bytes; error receives the reason when not valid.
ArchiveHeaderResult ReadArchiveHeader(const uint8_t* bytes, ArchiveHeader& header, const char*& error);
void WriteArchiveHeader(const ArchiveHeader& header, uint8_t out[kArchiveHeaderSize]);

// Reads and checks the directory of a valid header: its CRC, its records, block sizes
// against the limits and summing to the header's sizes, node paths and ranges.
bool ReadArchiveDirectory(const uint8_t* bytes, size_t size, const ArchiveHeader& header,
                          dynamic_array<ArchiveBlockInfo>& blocks, dynamic_array<ArchiveNode>& nodes,
                          const char*& error);
void WriteArchiveDirectory(const dynamic_array<ArchiveBlockInfo>& blocks, const ArchiveNode* nodes, size_t nodeCount,
                           dynamic_array<uint8_t>& out);
uint64_t ArchiveDirectorySize(size_t blockCount, const ArchiveNode* nodes, size_t nodeCount);

// A node path: relative, "/"-separated, at most kArchiveMaxPathLength bytes, without
// "\", ":" or NUL and without empty, "." or ".." parts.
bool IsValidArchivePath(const char* path, size_t length);
// Checks a node list as the reader does (paths, the first without "/", ranges inside
// the data); error receives the reason.
bool CheckArchiveNodes(const ArchiveNode* nodes, size_t count, uint64_t dataSize, const char*& error);
// The 5 LZMA property bytes: a valid properties byte and a dictionary within the limit.
bool AreValidLzmaProperties(const uint8_t* properties, size_t size);

// The CRC-32 the format uses for the header, the directory and every stored block.
uint32_t ArchiveChecksum(const void* bytes, size_t size);

// "Archive '%s' is corrupt: %s".
void ReportCorruptArchive(const char* source, const char* reason);
