// Turns an archive arriving as a byte stream (a download, typically of the streamed
// form) into an archive file that can be read in place, without keeping the download:
// Feed takes the bytes in pieces of any size and converts inline, block by block, each
// stored block checked against its CRC-32 before it is decoded. The listener learns
// when the header and when the directory are known; the output is opened (OpenOutput)
// once the directory is known, at the latest from the listener's second call.
// Progress, the sizes and the directory may be asked from another thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/serialization/archive/ArchiveBlockDecoder.h"
#include "Runtime/serialization/archive/ArchiveFormat.h"
#include "Runtime/serialization/archive/ArchiveStorageWriter.h"

class ArchiveStorageConverter;

class IArchiveStorageConverterListener
{
public:
    virtual ~IArchiveStorageConverterListener() {}
    // The header is read: the archive's size is known. False aborts the conversion.
    virtual bool OnArchiveHeaderRead(ArchiveStorageConverter& converter) = 0;
    // The directory is read (GetDirectory). False aborts the conversion.
    virtual bool OnArchiveDirectoryRead(ArchiveStorageConverter& converter) = 0;
};

class ArchiveStorageConverter
{
public:
    // computeCRC: keep the CRC-32 of the uncompressed data for Finish.
    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool computeCRC);
    // An unfinished output is closed and deleted.
    ~ArchiveStorageConverter();
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    // Converts what the bytes complete; the count taken, or negative once the
    // conversion failed (reported) or was aborted by the listener.
    int Feed(const void* bytes, size_t count);
    // Share of the archive fed, 0 until the header is read.
    float Progress() const;
    // The incoming archive's nodes once its directory is read, else null.
    const dynamic_array<ArchiveNode>* GetDirectory() const;
    // The incoming archive's total size once its header is read, else 0.
    uint64_t GetArchiveFileSize() const;
    // Bytes the converted archive needs at most (0 until the header is read).
    uint64_t EstimatedOutputSize() const;
    // Conversion runs inline in Feed, on the caller's thread; the priority is kept for
    // the caller that owns that thread.
    void SetPriority(int priority) { m_Priority.store(priority); }
    int GetPriority() const { return m_Priority.load(); }

    // Opens the converted archive at path: compression 0 (none) or 2 (LZ4), blockSize
    // 0 for the default. Needs the directory; false, reported, otherwise.
    bool OpenOutput(const char* path, int compression, uint32_t blockSize);
    // After the last byte: completes the output. crc receives the CRC-32 of the
    // uncompressed data (0 when not computed). False when the stream was incomplete or
    // failed, or the output could not be completed.
    bool Finish(uint32_t& crc);

private:
    enum Stage
    {
        kReadingHeader,
        kReadingDirectory,
        kReadingData,
        kComplete,
        kFailed,
    };

    int Fail(const char* reason);
    int Abort();
    bool HeaderComplete();
    bool DirectoryComplete();
    bool BlockComplete();
    bool DecodeStreamed();
    bool Emit(const uint8_t* bytes, size_t size);

    IArchiveStorageConverterListener* m_Listener;
    bool m_ComputeCRC;
    Stage m_Stage;
    ArchiveHeader m_Header;
    dynamic_array<ArchiveBlockInfo> m_Blocks;
    dynamic_array<ArchiveNode> m_Nodes;
    dynamic_array<uint8_t> m_Pending; // the header, directory or stored block being filled
    dynamic_array<uint8_t> m_Decoded;
    size_t m_Block; // the next stored block
    uint64_t m_Produced;
    uint32_t m_CRC;
    ArchiveBlockDecoder m_Decoder;
    ArchiveStorageWriter m_Writer;
    bool m_OutputOpen;
    uint32_t m_OutputCompression;
    uint32_t m_OutputBlockSize;

    std::atomic<uint64_t> m_Fed;
    std::atomic<uint64_t> m_Total;
    std::atomic<bool> m_DirectoryRead;
    std::atomic<int> m_Priority;
};
