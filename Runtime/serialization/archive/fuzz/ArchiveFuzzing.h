// What the archive fuzz targets and the corrupt-input tests share: resealing mutated
// archive bytes (sizes and checksums rewritten) so that mutations reach the directory
// checks and the block decoders, and the two paths the program takes with outside
// archive bytes: a file opened by the reader and mounted under "archive:/", and a
// download fed to the converter. Header-only: fuzz folders hold no library code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/serialization/archive/ArchiveFormat.h"
#include "Runtime/serialization/archive/ArchiveStorageConverter.h"
#include "Runtime/serialization/archive/ArchiveStorageReader.h"
#include "Runtime/serialization/archive/AssetBundleFileSystem.h"
#include "Runtime/serialization/files/SerializedFileFormat.h"
#include "Runtime/serialization/filesystem/File.h"
#include "Runtime/serialization/filesystem/FileSystem.h"
#include "Runtime/serialization/filesystem/MemoryFileSystem.h"

namespace ArchiveFuzzing {
// How much data one input may make the reader decode or the converter write: valid
// archives of highly compressed data can expand a thousandfold.
const uint64_t kMaxFuzzDataSize = 64u << 20;

inline uint32_t Crc(const uint8_t* bytes, size_t size)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), bytes, size));
}

// Rewrites the archive size to size and every checksum whose bytes are there: the
// blocks', the directory's, then the header's.
inline void SealArchive(uint8_t* bytes, size_t size)
{
    using namespace SerializedFileFormat;
    if (size < kArchiveHeaderSize)
        return;
    WriteBigEndian64(bytes + 16, size);
    const uint32_t directorySize = ReadBigEndian32(bytes + 32);
    if (directorySize >= 4 && directorySize <= size - kArchiveHeaderSize) {
        uint8_t* directory = bytes + kArchiveHeaderSize;
        const uint32_t blockCount = ReadBigEndian32(directory);
        uint64_t stored = kArchiveHeaderSize + directorySize;
        for (uint32_t i = 0; i < blockCount && 4 + (i + 1) * uint64_t(kArchiveBlockRecordSize) <= directorySize; ++i) {
            uint8_t* record = directory + 4 + i * kArchiveBlockRecordSize;
            const uint32_t compressed = ReadBigEndian32(record + 4);
            if (compressed > size - stored)
                break;
            WriteBigEndian32(record + 10, Crc(bytes + stored, compressed));
            stored += compressed;
        }
        WriteBigEndian32(bytes + 36, Crc(directory, directorySize));
    }
    WriteBigEndian32(bytes + 44, Crc(bytes, 44));
}

inline bool WriteMemoryFile(const char* path, const uint8_t* bytes, size_t size)
{
    File file;
    return file.Open(path, kFileWriteMode) && file.Write(bytes, size);
}

// Opens the bytes as an archive file in "mem:/" and reads all its data: in pieces that
// grow, then through its mounted nodes. Returns the Initialize result.
inline int ReadArchiveBytes(const uint8_t* bytes, size_t size)
{
    AcquireMemoryFileSystem();
    CreateDirectory("mem:/fuzz");
    WriteMemoryFile("mem:/fuzz/input", bytes, size);
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    const int result = reader->Initialize("mem:/fuzz/input", 0);
    if (result == kArchiveInitialized) {
        dynamic_array<uint8_t> buffer(kMemLabelTempAlloc);
        buffer.resize_uninitialized(1 << 16);
        uint64_t offset = 0, got = 0, piece = 1;
        while (offset < reader->GetDataSize() && offset < kMaxFuzzDataSize &&
               reader->ReadDecompressed(offset, piece, buffer.data(), got) && got > 0) {
            offset += got;
            piece = piece * 3 < buffer.size() ? piece * 3 : buffer.size();
        }
        reader->SetMountFolder("fuzz-mount");
        if (GetAssetBundleFileSystem().MountArchive(reader)) {
            for (size_t i = 0; i < reader->GetNodes().size() && i < 16; ++i) {
                ArchiveString path("archive:/fuzz-mount/");
                path += reader->GetNodes()[i].path;
                File file;
                if (file.Open(path.c_str(), kFileReadMode))
                    file.Read(0, buffer.data(), buffer.size());
            }
            GetAssetBundleFileSystem().UnmountArchive(reader);
        }
    }
    reader->Release();
    ReleaseMemoryFileSystem();
    return result;
}

// Opens the converter's output once the directory is known, as a caller does that has
// room for what the converter estimates.
class OpeningListener : public IArchiveStorageConverterListener
{
public:
    OpeningListener(const char* path, int compression) : m_Path(path), m_Compression(compression) {}
    bool OnArchiveHeaderRead(ArchiveStorageConverter&) override { return true; }
    bool OnArchiveDirectoryRead(ArchiveStorageConverter& converter) override
    {
        return converter.EstimatedOutputSize() <= kMaxFuzzDataSize && converter.OpenOutput(m_Path, m_Compression, 4096);
    }

private:
    const char* m_Path;
    int m_Compression;
};

// Feeds the bytes to a converter in pieces of pieceSize; when the conversion finishes,
// reads the converted archive. Returns whether it finished.
inline bool ConvertArchiveBytes(const uint8_t* bytes, size_t size, size_t pieceSize, int compression)
{
    AcquireMemoryFileSystem();
    bool finished = false;
    {
        OpeningListener listener("mem:/converted", compression);
        ArchiveStorageConverter converter(&listener, true);
        bool fed = true;
        for (size_t at = 0; fed && at < size; at += pieceSize)
            fed = converter.Feed(bytes + at, size - at < pieceSize ? size - at : pieceSize) >= 0;
        uint32_t crc = 0;
        finished = fed && converter.Finish(crc);
    }
    if (finished) {
        ArchiveStorageReader* reader = new ArchiveStorageReader();
        if (reader->Initialize("mem:/converted", 0) == kArchiveInitialized) {
            dynamic_array<uint8_t> buffer(kMemLabelTempAlloc);
            buffer.resize_uninitialized(1 << 16);
            uint64_t offset = 0, got = 0;
            while (reader->ReadDecompressed(offset, buffer.size(), buffer.data(), got) && got > 0)
                offset += got;
        }
        reader->Release();
    }
    ReleaseMemoryFileSystem();
    return finished;
}

// The fuzz input: a control byte, then the archive. Control bit 0 keeps the bytes as
// they are (sizes and checksums unsealed), bits 1-2 choose the feeding piece size and
// bit 3 the converter's output compression.
inline void SplitFuzzInput(const uint8_t* data, size_t size, dynamic_array<uint8_t>& bytes, size_t& pieceSize,
                           int& compression)
{
    const uint8_t control = size > 0 ? data[0] : 0;
    bytes.AssignRange(size > 0 ? data + 1 : data, data + size);
    if ((control & 1) == 0)
        SealArchive(bytes.data(), bytes.size());
    const size_t pieces[4] = {1, 7, 4096, 1 << 20};
    pieceSize = pieces[(control >> 1) & 3];
    compression = (control & 8) != 0 ? 2 : 0;
}
} // namespace ArchiveFuzzing
