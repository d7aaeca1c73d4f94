// The realtime GI output textures: one set of three textures per atlas of the scene mapping
// (outputs 0 and 1, and the directionality copied from the systems' data), shared by every
// system of the atlas; the engine's solver system, which marks its atlas for upload after
// each solve; and the output objects through which the solver writes each system's
// rectangle straight into the textures' pixels.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Platform/enlighten/EnlightenUpdate.h"

class SharedTextureData;
class Texture2D;

// GI texture types: 0 (sized as 3, no pixels), 1 albedo, 2 emission, 3 solver output 0
// (RGBM), 4 output 1 and directionality, 5 and 6 (display variants), 7 input lighting.
enum GITextureType : int32_t
{
    kGITextureNone = 0,
    kGITextureAlbedo = 1,
    kGITextureEmission = 2,
    kGITextureOutput = 3,
    kGITextureDirectionality = 4,
    kGITextureInputLighting = 7,
};

// A hidden, unsaved RGBA32 texture of the type's settings, zeroed and uploaded; null when
// the size is refused.
Texture2D* CreateGITexture(int32_t width, int32_t height, int32_t textureType, const char* name);

// RGBM with range 5: the largest channel / 5 rounded up to 1/255 in alpha, the colour
// divided by 5 x alpha. Both to and from 8-bit texels (r, g, b, a).
void EncodeRGBM(const float colour[3], uint8_t out[4]);
void DecodeRGBM(const uint8_t texel[4], float out[3]);

struct AtlasTextureSet
{
    static constexpr int kSlotCount = 3;

    AtlasTextureSet();
    ~AtlasTextureSet();
    AtlasTextureSet(const AtlasTextureSet&) = delete;
    AtlasTextureSet& operator=(const AtlasTextureSet&) = delete;

    // Destroys the three textures; refused (reported, textures kept) while in use.
    bool Release();

    // Slot 0 "Vorla GI SystemTex RGBM" (output 0), 1 (output 1), 2 directionality.
    uint32_t textureIDs[kSlotCount] = {0, 0, 0};
    // Set by the solver thread after a solve and by the main thread on creation; cleared
    // by the main thread when it uploads the slot.
    std::atomic<uint8_t> dirty[kSlotCount];
    // 1 on creation, +1 per further output a system acquires, -2 per destroyed system.
    std::atomic<int32_t> userCount{1};
    std::atomic<int32_t> secondCount{0};
    // Each slot's pixels, referenced so that solver writes never outlive them.
    SharedTextureData* pixels[kSlotCount] = {nullptr, nullptr, nullptr};
    // Held by the solver thread while it writes the set's pixels and by the main thread
    // while it uploads them.
    std::mutex pixelLock;
};

// The engine's solver system: the kit's CPU system with the set of its atlas.
class AtlasedSystem : public Enlighten::BaseSystem
{
public:
    using Enlighten::BaseSystem::BaseSystem;
    ~AtlasedSystem() override;
    // Marks slots 0 and 1 of the set for upload.
    void CommitOutput() override;

    AtlasTextureSet* m_AtlasSet = nullptr;
};

// Where the solver writes one output of one system.
struct VorlaGPUTextureUpdater
{
    int32_t textureType = 3;
    int32_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* pixels = nullptr; // the system's first texel in the atlas texture
    int32_t linearColorSpace = 0;
    int32_t value5 = 5;
    int32_t outputIndex = 0;
};

// Output 0 is stored as RGBM, output 1 as 8-bit values; the rectangle is width x height of
// the updater, clipped to what the solver gives. Allocated through the kit's allocator and
// released with the solution space that holds it.
class VorlaGPUTexture : public Enlighten::IOutputTexture
{
public:
    static VorlaGPUTexture* Create(const VorlaGPUTextureUpdater& updater, AtlasTextureSet* set);
    void Release() override;
    void WriteOutput(const float* texels, int32_t width, int32_t height) override;
    const VorlaGPUTextureUpdater& GetUpdater() const { return m_Updater; }

private:
    VorlaGPUTexture(const VorlaGPUTextureUpdater& updater, AtlasTextureSet* set) : m_Updater(updater), m_Set(set) {}
    VorlaGPUTextureUpdater m_Updater;
    AtlasTextureSet* m_Set;
};
