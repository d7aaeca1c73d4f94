#include "Runtime/textures/procedural/ProceduralCache.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "Platform/system/FileBackup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/foundation/compression/Lz4Compression.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/serialization/caching/Cache.h"
#include "Runtime/serialization/caching/CacheInfoFile.h"
#include "Runtime/serialization/caching/CachingManager.h"
#include "Runtime/serialization/filesystem/File.h"
#include "Runtime/serialization/filesystem/FileSystem.h"

namespace {

void* DefaultAllocate(size_t size)
{
    return LabelledMallocWithOptions(size, 16, kMemLabelTexture, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
}

void DefaultFree(void* data)
{
    VORLA_FREE(kMemLabelTexture, data);
}

ProceduralCache::Allocate g_Allocate = &DefaultAllocate;
ProceduralCache::Free g_Free = &DefaultFree;
Cache* g_Cache = nullptr;

Cache& CurrentCache()
{
    return g_Cache != nullptr ? *g_Cache : GetCachingManager().GetCurrentCache();
}

bool UsesCache(const ProceduralCacheMaterial& material)
{
    return material.loadingBehavior == 4 || material.loadingBehavior == 5;
}

EngineString FileName(const ProceduralOutputRecord& output)
{
    char name[16];
    std::snprintf(name, sizeof(name), "%u.cache", output.textureID);
    return EngineString(name);
}

EngineString FilePath(const EngineString& folder, const ProceduralOutputRecord& output)
{
    EngineString path = folder;
    path += "/";
    path += FileName(output);
    return path;
}

void PutU16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint16_t GetU16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint32_t GetU32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

void RemoveName(std::vector<EngineString>& names, const EngineString& name)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

bool HasName(const std::vector<EngineString>& names, const EngineString& name)
{
    for (const EngineString& listed : names) {
        if (listed == name)
            return true;
    }
    return false;
}

const ProceduralOutputRecord* FindOutput(const ProceduralCacheMaterial& material, int32_t key)
{
    for (const ProceduralOutputRecord& output : material.outputs) {
        if (output.key == key)
            return &output;
    }
    return nullptr;
}

} // namespace

EngineString ProceduralCache::GetFolderName(const uint8_t (&hash)[16])
{
    char name[16 * 3 + 1] = "";
    size_t used = 0;
    for (uint8_t byte : hash)
        used += static_cast<size_t>(std::snprintf(name + used, sizeof(name) - used, "%d", static_cast<int>(byte)));
    return EngineString(name);
}

EngineString ProceduralCache::GetFolder(const ProceduralCacheMaterial& material)
{
    return CurrentCache().GetFolderPath(GetFolderName(material.hash).c_str(), true);
}

uint32_t ProceduralCache::ImageDataSize(const ProceduralGeneratedImage& image, int32_t format)
{
    if (image.width == 0 || image.height == 0)
        return 0;
    const int levels = image.mipCount != 0 ? image.mipCount : CalculateMipMapCount3D(image.width, image.height, 1);
    const int size = CalculateImageMipMapSize(image.width, image.height, static_cast<TextureFormat>(format), levels);
    return size > 0 ? static_cast<uint32_t>(size) : 0;
}

bool ProceduralCache::LoadTexture(const ProceduralCacheMaterial&, EngineString& path, ProceduralImageMap& images,
                                  const EngineString& folder, const ProceduralOutputRecord& output, bool checkOnly)
{
    path = FilePath(folder, output);
    File file;
    if (!file.Open(path.c_str(), kFileReadMode))
        return false;
    uint8_t header[kProceduralCacheHeaderSize] = {};
    const int64_t length = file.GetLength();
    bool valid =
        length >= kProceduralCacheHeaderSize && file.Read(0, header, sizeof(header)) &&
        GetU32(header) == kProceduralCacheMagic &&
        static_cast<uint64_t>(length) == static_cast<uint64_t>(GetU32(header + 12)) + kProceduralCacheHeaderSize;
    if (valid && !checkOnly) {
        ProceduralGeneratedImage image;
        image.width = GetU16(header + 4);
        image.height = GetU16(header + 6);
        image.attributes[0] = header[8];
        image.attributes[1] = header[9];
        image.mipCount = header[10];
        const uint32_t compressed = GetU32(header + 12);
        const uint32_t size = GetU32(header + 16);
        // U is checked against what the header and the output's format give, before any
        // allocation of that size.
        valid = compressed != 0 && size != 0 && size == ImageDataSize(image, output.format);
        void* block = valid ? VORLA_MALLOC_NULL(kMemLabelTempAlloc, compressed) : nullptr;
        valid = valid && block != nullptr && file.Read(kProceduralCacheHeaderSize, block, compressed);
        void* data = valid ? g_Allocate(size) : nullptr;
        if (valid && data != nullptr) {
            Lz4Decompressor decompressor;
            uint32_t blockSize = compressed;
            uint32_t produced = size;
            valid = decompressor.Decompress(block, blockSize, data, produced) && produced == size;
        } else {
            valid = false;
        }
        if (block != nullptr)
            VORLA_FREE(kMemLabelTempAlloc, block);
        if (valid) {
            image.data = data;
            ProceduralGeneratedImage& slot = images[output.key];
            FreeImageData(slot.data);
            slot = image;
        } else if (data != nullptr) {
            g_Free(data);
        }
    }
    file.Close();
    return valid;
}

bool ProceduralCache::SaveTexture(const ProceduralCacheMaterial&, EngineString& path, const EngineString& folder,
                                  const ProceduralOutputRecord& output, const ProceduralGeneratedImage& image)
{
    path = FilePath(folder, output);
    if (FileExists(path.c_str()) && (output.state == 3 || output.state == 4))
        return true;
    const uint32_t size = ImageDataSize(image, output.format);
    if (size == 0 || image.data == nullptr)
        return false;
    File file;
    if (!file.Open(path.c_str(), kFileWriteMode))
        return false;
    bool ok = false;
    Lz4Compressor compressor;
    const int bound = compressor.GetMaxCompressedSize(size);
    void* block = bound > 0 ? VORLA_MALLOC_NULL(kMemLabelTempAlloc, static_cast<size_t>(bound)) : nullptr;
    if (block == nullptr) {
        ErrorFormat("Could not allocate %d bytes for cache data compression", bound);
    } else {
        uint32_t compressed = static_cast<uint32_t>(bound);
        if (!compressor.Compress(image.data, size, block, compressed) || compressed == 0) {
            ErrorString("LZ4 compression failure during cache data compression");
        } else if (CurrentCache().ReserveSpace(static_cast<uint64_t>(compressed) + kProceduralCacheHeaderSize)) {
            uint8_t header[kProceduralCacheHeaderSize] = {};
            PutU32(header, kProceduralCacheMagic);
            PutU16(header + 4, image.width);
            PutU16(header + 6, image.height);
            header[8] = image.attributes[0];
            header[9] = image.attributes[1];
            header[10] = image.mipCount;
            PutU32(header + 12, compressed);
            PutU32(header + 16, size);
            ok = file.Write(header, sizeof(header)) && file.Write(block, compressed);
            if (!ok)
                ErrorString("Error while writing compressed cache data");
        }
        VORLA_FREE(kMemLabelTempAlloc, block);
    }
    file.Close();
    SetFileNoBackup(path.c_str(), true);
    return ok;
}

bool ProceduralCache::LoadMaterial(const ProceduralCacheMaterial& material, std::set<uint32_t>& loaded,
                                   ProceduralImageMap& images)
{
    if (!UsesCache(material) || (material.flags & kProceduralFlagNoCacheLoad) != 0)
        return false;
    const EngineString folder = GetFolder(material);
    std::vector<EngineString> names;
    if (folder.empty() || !ReadCacheInfoFile(folder.c_str(), nullptr, names) || names.empty())
        return false;
    bool all = true;
    for (const ProceduralOutputRecord& output : material.outputs) {
        if (output.key == 0)
            continue;
        EngineString path;
        if (LoadTexture(material, path, images, folder, output, false)) {
            loaded.insert(output.textureID);
        } else {
            DeletePath(path.c_str());
            RemoveName(names, FileName(output));
            all = false;
        }
    }
    if (names.empty()) {
        DeletePath(folder.c_str());
        return false;
    }
    WriteCacheInfoFile(folder.c_str(), names);
    CurrentCache().UpdateEntryTime(folder.c_str(), static_cast<uint64_t>(std::time(nullptr)));
    return all;
}

void ProceduralCache::SaveMaterial(ProceduralCacheMaterial& material, const ProceduralImageMap& images,
                                   const std::set<uint32_t>& loaded)
{
    if (!UsesCache(material) || (material.flags & (kProceduralFlagSavedToCache | kProceduralFlagNoCacheLoad)) != 0)
        return;
    const EngineString folder = GetFolder(material);
    if (folder.empty())
        return;
    std::vector<EngineString> names;
    ReadCacheInfoFile(folder.c_str(), nullptr, names);
    for (const auto& [key, image] : images) {
        const ProceduralOutputRecord* output = FindOutput(material, key);
        if (output == nullptr || loaded.count(output->textureID) != 0)
            continue;
        EngineString path;
        if (!SaveTexture(material, path, folder, *output, image)) {
            DeletePath(path.c_str());
            RemoveName(names, FileName(*output));
        } else if (!HasName(names, FileName(*output))) {
            names.push_back(FileName(*output));
        }
    }
    if (names.empty()) {
        DeletePath(folder.c_str());
        return;
    }
    uint64_t total = 0;
    for (const EngineString& name : names) {
        EngineString path = folder;
        path += "/";
        path += name;
        const int64_t size = FileSize(path.c_str());
        total += size > 0 ? static_cast<uint64_t>(size) : 0;
    }
    CurrentCache().CheckEntryExpiry(folder.c_str(), total);
    WriteCacheInfoFile(folder.c_str(), names);
    material.flags |= kProceduralFlagSavedToCache;
}

void ProceduralCache::SetAllocator(Allocate allocate, Free free)
{
    const bool both = allocate != nullptr && free != nullptr;
    g_Allocate = both ? allocate : &DefaultAllocate;
    g_Free = both ? free : &DefaultFree;
}

void ProceduralCache::FreeImageData(void* data)
{
    if (data != nullptr)
        g_Free(data);
}

void ProceduralCache::SetCache(Cache* cache)
{
    g_Cache = cache;
}
