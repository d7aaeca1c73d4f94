#include "Runtime/lighting/gi/GIOutputTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/lighting/gi/GIColourBytes.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"

namespace {
constexpr int kGITextureHideFlags = 61;
constexpr float kRGBMRange = 5.0f;
} // namespace

Texture2D* CreateGITexture(int32_t width, int32_t height, int32_t textureType, const char* name)
{
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return nullptr;
    Texture2D* texture =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(kGITextureHideFlags);
    if (!texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, 0)) {
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetName(name);
    const bool hdr = textureType == kGITextureEmission || textureType == kGITextureOutput;
    texture->SetLightmapFormat(hdr ? 2 : 0);
    texture->SetStoredColorSpace(hdr ? 0 : 1);
    texture->UnshareTextureData();
    if (SharedTextureData* data = texture->GetTextureData())
        std::memset(data->GetData(), 0, data->GetDataSize());
    texture->UploadAsIs();
    if (textureType == kGITextureNone || textureType == kGITextureAlbedo || textureType == kGITextureEmission ||
        textureType == kGITextureInputLighting)
        texture->SetFilterMode(0);
    return texture;
}

void EncodeRGBM(const float colour[3], uint8_t out[4])
{
    const float largest = std::max({colour[0], colour[1], colour[2], 0.0f});
    const float multiplier = std::clamp(std::ceil(largest / kRGBMRange * 255.0f), 1.0f, 255.0f) / 255.0f;
    for (int c = 0; c < 3; ++c)
        out[c] = GIChannelToByte(colour[c] / (multiplier * kRGBMRange));
    out[3] = static_cast<uint8_t>(multiplier * 255.0f + 0.5f);
}

void DecodeRGBM(const uint8_t texel[4], float out[3])
{
    const float scale = texel[3] / 255.0f * kRGBMRange;
    for (int c = 0; c < 3; ++c)
        out[c] = texel[c] / 255.0f * scale;
}

AtlasTextureSet::AtlasTextureSet()
{
    for (std::atomic<uint8_t>& byte : dirty)
        byte.store(0);
}

AtlasTextureSet::~AtlasTextureSet()
{
    for (SharedTextureData*& data : pixels) {
        if (data != nullptr)
            data->Release();
        data = nullptr;
    }
}

bool AtlasTextureSet::Release()
{
    if (userCount.load() > 0) {
        ErrorString("Attempting to release atlas texture that is in use. Cannot release texture.");
        return false;
    }
    for (uint32_t& id : textureIDs) {
        if (id != 0) {
            if (Object* texture = Object::IDToPointer(static_cast<int32_t>(id)))
                DestroySingleObject(texture);
        }
        id = 0;
    }
    return true;
}

AtlasedSystem::~AtlasedSystem()
{
    if (m_AtlasSet != nullptr) {
        m_AtlasSet->userCount.fetch_sub(1);
        m_AtlasSet->userCount.fetch_sub(1);
    }
}

void AtlasedSystem::CommitOutput()
{
    if (m_AtlasSet == nullptr)
        return;
    m_AtlasSet->dirty[0].store(1);
    m_AtlasSet->dirty[1].store(1);
}

VorlaGPUTexture* VorlaGPUTexture::Create(const VorlaGPUTextureUpdater& updater, AtlasTextureSet* set)
{
    void* memory = Geo::GeoAlloc(sizeof(VorlaGPUTexture), alignof(VorlaGPUTexture), "VorlaGPUTexture");
    return memory != nullptr ? new (memory) VorlaGPUTexture(updater, set) : nullptr;
}

void VorlaGPUTexture::Release()
{
    this->~VorlaGPUTexture();
    Geo::GeoFree(this, "VorlaGPUTexture");
}

void VorlaGPUTexture::WriteOutput(const float* texels, int32_t width, int32_t height)
{
    if (m_Updater.pixels == nullptr || m_Set == nullptr || texels == nullptr)
        return;
    const int32_t w = std::min(width, m_Updater.width);
    const int32_t h = std::min(height, m_Updater.height);
    std::lock_guard<std::mutex> lock(m_Set->pixelLock);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = m_Updater.pixels + size_t(y) * size_t(m_Updater.rowBytes);
        for (int32_t x = 0; x < w; ++x) {
            const float* texel = texels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            uint8_t* out = row + size_t(x) * 4;
            if (m_Updater.outputIndex == 0) {
                EncodeRGBM(texel, out);
            } else {
                for (int c = 0; c < 4; ++c)
                    out[c] = GIChannelToByte(texel[c]);
            }
        }
    }
}
