// Reader of an archive file ("VorlaFS"): Initialize reads and checks the header and the
// directory; ReadDecompressed then serves any range of the uncompressed data, decoding
// the blocks it touches (each checked against its CRC-32) through one cached block. An
// archive of the streamed form (one LZMA stream across its blocks) can only be decoded
// from its start: reads go forward through the stream and restart it to go back, so
// such archives are meant to be converted first (HasStreamedBlocks). The reader opens
// its file through File (disk and "mem:/" alike). Shared between threads by reference
// count; allocated on label 54.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"
#include "Runtime/serialization/archive/ArchiveBlockDecoder.h"
#include "Runtime/serialization/archive/ArchiveFormat.h"
#include "Runtime/serialization/filesystem/File.h"

enum ArchiveInitializeResult : int
{
    kArchiveInitialized = 0,
    kArchiveCannotOpen = 1,
    kArchiveNotAnArchive = 2,
    kArchiveUnsupported = 3,
    kArchiveCorrupt = 4,
};

class ArchiveStorageReader : public ThreadSharedObject
{
public:
    ArchiveStorageReader();
    ~ArchiveStorageReader() override;

    static void* operator new(size_t size);
    static void operator delete(void* ptr) noexcept;
    // The reader holds a Mutex (cache-line aligned): these forms keep its alignment.
    static void* operator new(size_t size, std::align_val_t align);
    static void operator delete(void* ptr, std::align_val_t) noexcept;

    // Opens the archive that starts at offset of the file at path and runs to its end;
    // 0 on success, else an ArchiveInitializeResult (reported).
    int Initialize(const char* path, uint64_t offset = 0);
    bool IsDirectoryRead() const { return m_DirectoryRead; }
    // Whether the blocks form one compressed stream that cannot be read in place.
    bool HasStreamedBlocks() const;

    // Reads up to size bytes of the uncompressed data at offset: fewer only at the end
    // (0 at or past it). False, reported, when the file or a block is unreadable.
    bool ReadDecompressed(uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead);

    // Uses of the reader's file: Initialize leaves one; the last release closes the
    // file and frees the cached blocks, which the next read opens and decodes again.
    void AcquireFileUse();
    void ReleaseFileUse();

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const dynamic_array<ArchiveBlockInfo>& GetBlocks() const { return m_Blocks; }
    const dynamic_array<ArchiveNode>& GetNodes() const { return m_Nodes; }
    // Index of the node with this path, or -1.
    int FindNode(const char* path) const;
    uint64_t GetFileSize() const { return m_Header.fileSize; }
    uint64_t GetDataSize() const { return m_Header.dataSize; }
    const ArchiveString& GetPath() const { return m_Path; }
    // The folder under which the archive's nodes are mounted ("archive:/" + folder).
    const ArchiveString& GetMountFolder() const { return m_MountFolder; }
    void SetMountFolder(const char* folder) { m_MountFolder = folder != nullptr ? folder : ""; }

private:
    bool Refuse(const char* reason);
    bool EnsureOpen();
    void CloseFile();
    bool ReadStoredBlock(size_t index, dynamic_array<uint8_t>& out);
    bool LoadBlock(size_t index);
    // A whole block of the non-streamed form decoded (or, stored plainly, read) straight
    // into the caller's memory, past the block cache.
    bool DecodeBlockInto(size_t index, uint8_t* out);
    void RestartStream();
    bool DecodeNextStreamedBlock();

    // Guards the file, the cached and stored blocks and the stream position; the
    // directory does not change after Initialize.
    mutable Mutex m_Mutex;
    File m_File;
    ArchiveString m_Path;
    ArchiveString m_MountFolder;
    uint64_t m_Offset;
    ArchiveHeader m_Header;
    dynamic_array<ArchiveBlockInfo> m_Blocks;
    dynamic_array<ArchiveNode> m_Nodes;
    dynamic_array<uint64_t> m_BlockStarts;      // uncompressed offset of each block
    dynamic_array<uint64_t> m_BlockFileOffsets; // stored offset of each block in the archive
    bool m_DirectoryRead;
    int32_t m_FileUses;

    dynamic_array<uint8_t> m_Cached; // the decoded block m_CachedIndex
    dynamic_array<uint8_t> m_Stored; // stored bytes of the block (or stream slice) being decoded
    size_t m_CachedIndex;
    ArchiveBlockDecoder m_Decoder;
    // The streamed form: next block to decode, next slice of the stream to load and the
    // read position in the loaded slice (m_Stored).
    size_t m_StreamNextBlock;
    size_t m_StreamNextSlice;
    size_t m_StreamInputPosition;
};
