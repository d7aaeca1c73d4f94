#include "Runtime/serialization/archive/ArchiveFormat.h"

#include <cstring>

#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/serialization/files/SerializedFileFormat.h"

using SerializedFileFormat::MetadataReader;
using SerializedFileFormat::MetadataWriter;
using SerializedFileFormat::NativeIsBigEndian;
using SerializedFileFormat::ReadBigEndian32;
using SerializedFileFormat::ReadBigEndian64;
using SerializedFileFormat::WriteBigEndian32;
using SerializedFileFormat::WriteBigEndian64;

namespace {
const char kOurSignature[] = "VorlaFS";
const char* const kOtherSignatures[] = {"VorlaWeb", "VorlaRaw", "VorlaArchive"};

// Header offsets.
const size_t kVersionOffset = 8;
const size_t kFlagsOffset = 12;
const size_t kFileSizeOffset = 16;
const size_t kDataSizeOffset = 24;
const size_t kDirectorySizeOffset = 32;
const size_t kDirectoryCRCOffset = 36;
const size_t kReservedOffset = 40;
const size_t kHeaderCRCOffset = 44;
// Two counts: the smallest directory.
const uint32_t kMinDirectorySize = 8;

bool StartsWithSignature(const void* bytes, size_t size, const char* signature)
{
    const size_t length = std::strlen(signature) + 1; // with its NUL
    return size >= length && std::memcmp(bytes, signature, length) == 0;
}

// Whether the flags name a known kind and use the streamed bit only with LZMA.
bool AreValidFlags(uint32_t flags)
{
    if ((flags & ~static_cast<uint32_t>(kArchiveKnownFlags)) != 0)
        return false;
    const uint32_t kind = flags & kArchiveCompressionMask;
    if (kind > 3)
        return false;
    return (flags & kArchiveBlockStreamed) == 0 || kind == 1;
}
} // namespace

bool IsArchiveFile(const void* bytes, size_t size)
{
    if (bytes == nullptr)
        return false;
    if (StartsWithSignature(bytes, size, kOurSignature))
        return true;
    for (const char* signature : kOtherSignatures) {
        if (StartsWithSignature(bytes, size, signature))
            return true;
    }
    return false;
}

ArchiveHeaderResult ReadArchiveHeader(const uint8_t* bytes, ArchiveHeader& header, const char*& error)
{
    if (!StartsWithSignature(bytes, kArchiveHeaderSize, kOurSignature)) {
        const bool other = IsArchiveFile(bytes, kArchiveHeaderSize);
        error = other ? "the archive format is not supported" : "no archive signature";
        return other ? kArchiveHeaderUnsupported : kArchiveHeaderNotAnArchive;
    }
    if (ReadBigEndian32(bytes + kHeaderCRCOffset) != ArchiveChecksum(bytes, kHeaderCRCOffset)) {
        error = "the header checksum does not match";
        return kArchiveHeaderCorrupt;
    }
    header.version = ReadBigEndian32(bytes + kVersionOffset);
    header.flags = ReadBigEndian32(bytes + kFlagsOffset);
    header.fileSize = ReadBigEndian64(bytes + kFileSizeOffset);
    header.dataSize = ReadBigEndian64(bytes + kDataSizeOffset);
    header.directorySize = ReadBigEndian32(bytes + kDirectorySizeOffset);
    header.directoryCRC = ReadBigEndian32(bytes + kDirectoryCRCOffset);
    if (header.version != kArchiveFormatVersion) {
        error = "the archive format version is not supported";
        return kArchiveHeaderUnsupported;
    }
    if (!AreValidFlags(header.flags) || ReadBigEndian32(bytes + kReservedOffset) != 0) {
        error = "unknown header flags";
        return kArchiveHeaderCorrupt;
    }
    if (header.directorySize < kMinDirectorySize || header.directorySize > kArchiveMaxDirectorySize) {
        error = "the directory size is out of range";
        return kArchiveHeaderCorrupt;
    }
    if (header.fileSize < kArchiveHeaderSize + header.directorySize) {
        error = "the archive size is smaller than its header and directory";
        return kArchiveHeaderCorrupt;
    }
    return kArchiveHeaderValid;
}

void WriteArchiveHeader(const ArchiveHeader& header, uint8_t out[kArchiveHeaderSize])
{
    std::memset(out, 0, kArchiveHeaderSize);
    std::memcpy(out, kOurSignature, sizeof(kOurSignature));
    WriteBigEndian32(out + kVersionOffset, header.version);
    WriteBigEndian32(out + kFlagsOffset, header.flags);
    WriteBigEndian64(out + kFileSizeOffset, header.fileSize);
    WriteBigEndian64(out + kDataSizeOffset, header.dataSize);
    WriteBigEndian32(out + kDirectorySizeOffset, header.directorySize);
    WriteBigEndian32(out + kDirectoryCRCOffset, header.directoryCRC);
    WriteBigEndian32(out + kHeaderCRCOffset, ArchiveChecksum(out, kHeaderCRCOffset));
}

bool IsValidArchivePath(const char* path, size_t length)
{
    if (path == nullptr || length == 0 || length > kArchiveMaxPathLength)
        return false;
    size_t partStart = 0;
    for (size_t i = 0; i <= length; ++i) {
        const char c = i < length ? path[i] : '/';
        if (c == '\\' || c == ':' || c == '\0')
            return false;
        if (c != '/')
            continue;
        const size_t partLength = i - partStart;
        if (partLength == 0)
            return false; // a leading "/", "//" or a trailing "/"
        if (path[partStart] == '.' && (partLength == 1 || (partLength == 2 && path[partStart + 1] == '.')))
            return false;
        partStart = i + 1;
    }
    return true;
}

bool CheckArchiveNodes(const ArchiveNode* nodes, size_t count, uint64_t dataSize, const char*& error)
{
    for (size_t i = 0; i < count; ++i) {
        const ArchiveNode& node = nodes[i];
        if (!IsValidArchivePath(node.path.c_str(), node.path.size())) {
            error = "a node path is not a valid relative path";
            return false;
        }
        if (i == 0 && node.path.find('/') != ArchiveString::npos) {
            error = "the first node's name holds a \"/\"";
            return false;
        }
        if ((node.flags & ~static_cast<uint32_t>(kArchiveNodeSerializedFile)) != 0) {
            error = "unknown node flags";
            return false;
        }
        if (node.offset > dataSize || node.size > dataSize - node.offset) {
            error = "a node lies outside the data";
            return false;
        }
    }
    return true;
}

bool ReadArchiveDirectory(const uint8_t* bytes, size_t size, const ArchiveHeader& header,
                          dynamic_array<ArchiveBlockInfo>& blocks, dynamic_array<ArchiveNode>& nodes,
                          const char*& error)
{
    blocks.clear();
    nodes.clear();
    if (size != header.directorySize || ArchiveChecksum(bytes, size) != header.directoryCRC) {
        error = "the directory checksum does not match";
        return false;
    }
    MetadataReader in(bytes, size, !NativeIsBigEndian());
    const uint32_t blockCount = in.U32();
    if (blockCount > in.Remaining() / kArchiveBlockRecordSize) {
        error = "the block count exceeds the directory";
        return false;
    }
    const bool streamed = (header.flags & kArchiveBlockStreamed) != 0;
    uint64_t uncompressedTotal = 0;
    uint64_t compressedTotal = 0;
    blocks.Reserve(blockCount);
    for (uint32_t i = 0; i < blockCount; ++i) {
        ArchiveBlockInfo block;
        block.uncompressedSize = in.U32();
        block.compressedSize = in.U32();
        block.flags = static_cast<uint16_t>(in.I16());
        block.crc = in.U32();
        const uint32_t kind = block.flags & kArchiveCompressionMask;
        if (!AreValidFlags(block.flags) || ((block.flags & kArchiveBlockStreamed) != 0) != streamed) {
            error = "a block has unknown or mixed flags";
            return false;
        }
        if (block.uncompressedSize > kArchiveMaxBlockSize || block.compressedSize > kArchiveMaxBlockSize) {
            error = "a block exceeds the largest block size";
            return false;
        }
        // Slices of the one stream may be empty on either side; separate blocks may not.
        const bool sizesValid = streamed ? (i != 0 || block.compressedSize >= 5)
                                         : block.uncompressedSize != 0 && block.compressedSize != 0 &&
                                               (kind != 0 || block.compressedSize == block.uncompressedSize) &&
                                               (kind != 1 || block.compressedSize > 5);
        if (!sizesValid) {
            error = "a block's sizes do not fit its compression";
            return false;
        }
        uncompressedTotal += block.uncompressedSize;
        compressedTotal += block.compressedSize;
        blocks.push_back(block);
    }
    if (uncompressedTotal != header.dataSize ||
        compressedTotal != header.fileSize - kArchiveHeaderSize - header.directorySize) {
        error = "the block sizes do not add up to the archive's sizes";
        return false;
    }

    const uint32_t nodeCount = in.U32();
    if (nodeCount > in.Remaining() / kArchiveNodeRecordSize) {
        error = "the node count exceeds the directory";
        return false;
    }
    nodes.Reserve(nodeCount);
    for (uint32_t i = 0; i < nodeCount && !in.Failed(); ++i) {
        ArchiveNode& node = nodes.emplace_back();
        node.offset = in.U64();
        node.size = in.U64();
        node.flags = in.U32();
        const uint16_t length = static_cast<uint16_t>(in.I16());
        if (length > in.Remaining()) {
            error = "a node path runs past the directory";
            return false;
        }
        node.path.resize(length);
        in.Bytes(node.path.data(), length);
    }
    if (in.Failed() || in.Remaining() != 0) {
        error = in.Failed() ? "the directory is truncated" : "the directory has trailing bytes";
        return false;
    }
    return CheckArchiveNodes(nodes.data(), nodes.size(), header.dataSize, error);
}

uint64_t ArchiveDirectorySize(size_t blockCount, const ArchiveNode* nodes, size_t nodeCount)
{
    uint64_t size = kMinDirectorySize + static_cast<uint64_t>(blockCount) * kArchiveBlockRecordSize;
    for (size_t i = 0; i < nodeCount; ++i)
        size += kArchiveNodeRecordSize + nodes[i].path.size();
    return size;
}

void WriteArchiveDirectory(const dynamic_array<ArchiveBlockInfo>& blocks, const ArchiveNode* nodes, size_t nodeCount,
                           dynamic_array<uint8_t>& out)
{
    out.clear();
    MetadataWriter writer(out, !NativeIsBigEndian());
    writer.U32(static_cast<uint32_t>(blocks.size()));
    for (const ArchiveBlockInfo& block : blocks) {
        writer.U32(block.uncompressedSize);
        writer.U32(block.compressedSize);
        writer.I16(static_cast<int16_t>(block.flags));
        writer.U32(block.crc);
    }
    writer.U32(static_cast<uint32_t>(nodeCount));
    for (size_t i = 0; i < nodeCount; ++i) {
        writer.U64(nodes[i].offset);
        writer.U64(nodes[i].size);
        writer.U32(nodes[i].flags);
        writer.I16(static_cast<int16_t>(nodes[i].path.size()));
        writer.Bytes(nodes[i].path.data(), nodes[i].path.size());
    }
}

bool AreValidLzmaProperties(const uint8_t* properties, size_t size)
{
    if (properties == nullptr || size < 5)
        return false;
    // lc + lp * 9 + pb * 45 with lc < 9, lp < 5, pb < 5.
    if (properties[0] >= 9 * 5 * 5)
        return false;
    uint32_t dictionary = 0;
    std::memcpy(&dictionary, properties + 1, 4);
    if (NativeIsBigEndian())
        dictionary = __builtin_bswap32(dictionary);
    return dictionary <= kArchiveMaxLzmaDictionarySize;
}

uint32_t ArchiveChecksum(const void* bytes, size_t size)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), bytes, size));
}

void ReportCorruptArchive(const char* source, const char* reason)
{
    ErrorFormat("Archive '%s' is corrupt: %s", source != nullptr ? source : "", reason);
}
