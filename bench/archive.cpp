// Reading a file stored in an LZ4 archive through its "archive:/" path against a raw read of
// the same stored bytes from the archive file plus raw LZ4 decompression of each block into
// the caller's buffer; 1, 16 and 64 MiB, interleaved per iteration. The archive keeps its
// guarantees (each block's checksum is verified), the baseline checks nothing. The ratio is
// archive time / raw time; the goal is a rate of at least 0.9 of the raw one (a ratio of at
// most 1/0.9 = 1.11).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <lz4.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/foundation/compression/Compression.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/serialization/archive/ArchiveFormat.h"
#include "Runtime/serialization/archive/ArchiveStorageReader.h"
#include "Runtime/serialization/archive/ArchiveStorageWriter.h"
#include "Runtime/serialization/archive/AssetBundleFileSystem.h"
#include "Runtime/serialization/filesystem/File.h"
#include "Runtime/serialization/filesystem/FileSystem.h"
#include "bench/Interleaved.h"

namespace {

// Data LZ4 compresses about threefold: runs of words from a small vocabulary with noise.
std::vector<uint8_t> MakeData(size_t size)
{
    static const char* const kWords[] = {"vorla ",  "engine ", "transform ", "mesh ",   "shader ",
                                         "tarnic ", "game ",   "frame ",     "buffer ", "texture "};
    std::vector<uint8_t> data;
    data.reserve(size);
    uint32_t state = 2026;
    while (data.size() < size) {
        state = state * 1664525u + 1013904223u;
        if ((state >> 28) == 0) {
            data.push_back(static_cast<uint8_t>(state >> 8));
            continue;
        }
        for (const char* c = kWords[(state >> 16) % 10]; *c != 0 && data.size() < size; ++c)
            data.push_back(static_cast<uint8_t>(*c));
    }
    return data;
}

struct Archive
{
    explicit Archive(size_t bytes) : size(bytes)
    {
        ExecuteInitCallbacks();
        InitializeMemory();
        path = (std::filesystem::temp_directory_path() /
                ("vorla-bench-archive-" + std::to_string(getpid()) + "-" + std::to_string(bytes) + ".bundle"))
                   .string();
        const std::vector<uint8_t> data = MakeData(bytes);
        ArchiveNode node;
        node.path = "CAB-bench";
        node.size = bytes;
        if (!WriteArchiveFile(path.c_str(), kCompressionLz4, kArchiveDefaultBlockSize, &node, 1, data.data(),
                              data.size()))
            return;
        reader = new ArchiveStorageReader();
        if (reader->Initialize(path.c_str()) != kArchiveInitialized)
            return;
        reader->SetMountFolder("CAB-bench");
        if (!GetAssetBundleFileSystem().MountArchive(reader))
            return;
        dataStart = kArchiveHeaderSize + reader->GetHeader().directorySize;
        for (const ArchiveBlockInfo& block : reader->GetBlocks())
            stored += block.compressedSize;
        fd = open(path.c_str(), O_RDONLY);
        ready = fd >= 0 && file.Open("archive:/CAB-bench/CAB-bench", kFileReadMode);
    }
    ~Archive()
    {
        file.Close();
        if (reader != nullptr)
            GetAssetBundleFileSystem().UnmountArchive(reader);
        if (fd >= 0)
            close(fd);
        std::filesystem::remove(path);
    }

    size_t size;
    std::string path;
    ArchiveStorageReader* reader = nullptr;
    uint64_t dataStart = 0;
    uint64_t stored = 0;
    int fd = -1;
    File file;
    bool ready = false;
};

void ArchiveReadAgainstRawLz4(benchmark::State& state)
{
    const size_t bytes = static_cast<size_t>(state.range(0)) << 20;
    Archive archive(bytes);
    if (!archive.ready) {
        state.SkipWithError("the archive could not be written or mounted");
        return;
    }
    std::vector<uint8_t> out(bytes), compressed(archive.stored);
    const auto& blocks = archive.reader->GetBlocks();
    bool rawOk = true, archiveOk = true;
    BenchInterleaved::Run(
        state, "archive:/ read vs raw read + raw LZ4, MiB " + std::to_string(state.range(0)),
        [&] { archiveOk = archive.file.Read(0, out.data(), bytes) && archiveOk; },
        [&] {
            rawOk = pread(archive.fd, compressed.data(), compressed.size(), static_cast<off_t>(archive.dataStart)) ==
                        static_cast<ssize_t>(compressed.size()) &&
                    rawOk;
            const char* in = reinterpret_cast<const char*>(compressed.data());
            char* to = reinterpret_cast<char*>(out.data());
            for (const ArchiveBlockInfo& block : blocks) {
                rawOk = LZ4_decompress_safe(in, to, static_cast<int>(block.compressedSize),
                                            static_cast<int>(block.uncompressedSize)) ==
                            static_cast<int>(block.uncompressedSize) &&
                        rawOk;
                in += block.compressedSize;
                to += block.uncompressedSize;
            }
        });
    if (!rawOk || !archiveOk)
        state.SkipWithError("a read failed");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes) * 2);
}
BENCHMARK(ArchiveReadAgainstRawLz4)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace
