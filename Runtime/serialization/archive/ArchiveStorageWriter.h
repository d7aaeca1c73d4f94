// Writes an archive file ("VorlaFS") from node data handed over in order. The data size
// and node list are given up front, so the header and directory (written last, at the
// start of the file) have a known size. Blocks of kinds 0 (none), 1 (LZMA) and 2 (LZ4)
// are compressed one by one as they fill; a block that does not shrink is stored as it
// is. The streamed form (LZMA with kArchiveBlockStreamed) is one LZMA stream across all
// blocks, the download form: its data is kept until Finish, then encoded and cut into
// blocks of at most the block size on both sides.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/serialization/archive/ArchiveFormat.h"
#include "Runtime/serialization/filesystem/File.h"

class ICompressor;

class ArchiveStorageWriter
{
public:
    ArchiveStorageWriter();
    // An archive not finished is abandoned: its file is closed and deleted.
    ~ArchiveStorageWriter();
    ArchiveStorageWriter(const ArchiveStorageWriter&) = delete;
    ArchiveStorageWriter& operator=(const ArchiveStorageWriter&) = delete;

    // Starts the archive at path (any file system that can be written). compression is
    // 0, 1 or 2, or 1 | kArchiveBlockStreamed; blockSize 1 to kArchiveMaxWriteBlockSize.
    // Failures are reported and give false.
    bool Begin(const char* path, uint32_t compression, uint32_t blockSize, uint64_t dataSize, const ArchiveNode* nodes,
               size_t nodeCount);
    // Appends node data; more than the announced size fails.
    bool Write(const void* data, size_t size);
    // Writes the last block, the header and the directory, and closes the file; false
    // (the file deleted) unless every announced byte was written.
    bool Finish();
    // Closes and deletes an unfinished archive.
    void Abandon();

    bool IsOpen() const { return m_File.IsOpen(); }
    // The finished archive's size.
    uint64_t GetArchiveSize() const { return m_Header.fileSize; }

private:
    bool Fail(const char* reason);
    bool FlushBlock();
    bool EncodeStreamed();
    bool WriteStoredBlock(const uint8_t* bytes, uint32_t size, uint32_t uncompressedSize, uint16_t flags);

    File m_File;
    ArchiveString m_Path;
    ArchiveHeader m_Header;
    dynamic_array<ArchiveNode> m_Nodes;
    dynamic_array<ArchiveBlockInfo> m_Blocks;
    dynamic_array<uint8_t> m_Pending; // the block being filled (the whole data when streamed)
    dynamic_array<uint8_t> m_Compressed;
    ICompressor* m_Lz4;
    uint32_t m_Compression;
    uint32_t m_BlockSize;
    uint64_t m_Written;     // data bytes received
    uint64_t m_DataOffset;  // where the data starts: header and directory come before
    uint64_t m_WriteOffset; // where the next block goes in the file
};

// Writes a whole archive from data in memory.
bool WriteArchiveFile(const char* path, uint32_t compression, uint32_t blockSize, const ArchiveNode* nodes,
                      size_t nodeCount, const void* data, uint64_t size);
