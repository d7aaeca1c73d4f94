// Compressed cache files of procedural textures: one LZ4 file "<texture id>.cache" per
// output texture in the engine cache's entry named after the material's content hash, so
// that a later start loads the outputs instead of generating them again. Only loading
// behaviours 4 and 5 use the cache. File layout (little-endian):
//   0 magic 0xF0000D01 | 4 width u16 | 6 height u16 | 8 two attribute bytes | 10 mip count
//   (0 = full chain) | 11 reserved | 12 compressed size C | 16 uncompressed size U |
//   20 C bytes: one LZ4 block of the U bytes of the mip chain.
// A file is used only when the magic matches, its length is exactly C + 20, neither side is
// 0, U is the mip-chain size for its header and the output's format, and the block yields
// exactly U bytes; any other file is deleted and its output generated again.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "Runtime/foundation/strings/EngineString.h"

class Cache;

enum : uint32_t
{
    kProceduralFlagSavedToCache = 0x10000,
    kProceduralFlagNoCacheLoad = 0x20000,
};
constexpr uint32_t kProceduralCacheMagic = 0xF0000D01;
constexpr uint32_t kProceduralCacheHeaderSize = 20;

// One output texture of a material.
struct ProceduralOutputRecord
{
    int32_t key = 0; // 0: no output
    int32_t format = 0;
    uint32_t textureID = 0;
    int32_t state = 0; // 3 and 4: the texture's data is in place
};

// One generated image; data comes from the procedural allocator (alignment 16).
struct ProceduralGeneratedImage
{
    void* data = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t attributes[2] = {};
    uint8_t mipCount = 0; // 0: the full chain for the size
};
typedef std::map<int32_t, ProceduralGeneratedImage> ProceduralImageMap;

// What the cache needs of a procedural material.
struct ProceduralCacheMaterial
{
    int32_t loadingBehavior = 0;
    uint32_t flags = 0;
    uint8_t hash[16] = {};
    std::vector<ProceduralOutputRecord> outputs;
};

class ProceduralCache
{
public:
    // The entry name of a hash: each byte in decimal, concatenated (16 to 48 digits).
    static EngineString GetFolderName(const uint8_t (&hash)[16]);
    // The material's entry folder, created when needed; empty when the cache refuses.
    static EngineString GetFolder(const ProceduralCacheMaterial& material);
    static bool LoadTexture(const ProceduralCacheMaterial& material, EngineString& path, ProceduralImageMap& images,
                            const EngineString& folder, const ProceduralOutputRecord& output, bool checkOnly);
    static bool SaveTexture(const ProceduralCacheMaterial& material, EngineString& path, const EngineString& folder,
                            const ProceduralOutputRecord& output, const ProceduralGeneratedImage& image);
    // Loads every output into images; true when all came from the cache (generation is
    // skipped). loaded receives the texture ids that did.
    static bool LoadMaterial(const ProceduralCacheMaterial& material, std::set<uint32_t>& loaded,
                             ProceduralImageMap& images);
    // Saves the generated images not loaded from the cache; sets kProceduralFlagSavedToCache.
    static void SaveMaterial(ProceduralCacheMaterial& material, const ProceduralImageMap& images,
                             const std::set<uint32_t>& loaded);

    // The U of an image: its mip chain's byte size in the output's format; 0 when a side is 0.
    static uint32_t ImageDataSize(const ProceduralGeneratedImage& image, int32_t format);

    // The procedural allocator for image data; null restores the default (texture label).
    typedef void* (*Allocate)(size_t size);
    typedef void (*Free)(void* data);
    static void SetAllocator(Allocate allocate, Free free);
    static void FreeImageData(void* data);
    // The cache used; null restores the caching manager's current cache (tests).
    static void SetCache(Cache* cache);
};
