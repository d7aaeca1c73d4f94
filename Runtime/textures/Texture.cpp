#include "Runtime/textures/Texture.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceEvents.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/textures/TextureDevicePtr.h"
#include "Runtime/textures/procedural/ProceduralMaterial.h"
#include "Runtime/textures/sprites/Sprite.h"

VORLA_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Texture)
VORLA_REGISTER_ENGINE_CLASS(Texture, nullptr, nullptr, nullptr);

namespace {
// Main-thread texture state.
std::map<TextureID, Texture*>& TextureRegistry()
{
    static std::map<TextureID, Texture*> s_Registry;
    return s_Registry;
}
int s_UserMinAniso = 1;
int s_UserMaxAniso = 16;
int s_AnisoMode = 1;
int s_MasterTextureLimit = 0;
int s_AsyncUploadBufferSizeMB = 4;
constexpr int kForcedMinAniso = 9;
constexpr int kMaxAniso = 16;
// Procedural textures rebuild their outputs themselves: texture reloads pass them over.
constexpr int32_t kProceduralTextureClassID = 186;

void ForEachTexture(void (*action)(Texture&))
{
    dynamic_array<Object*> textures(kMemLabelTempAlloc);
    Object::FindObjectsOfType(Texture::kClassID, textures, false);
    for (Object* object : textures)
        action(*static_cast<Texture*>(object));
}

// Every texture object but procedural ones goes up again when the device reloads.
void ReloadTexturesForDevice()
{
    Texture::ReloadAllTextures(false, true, false);
}
[[maybe_unused]] const bool kDeviceReloadRegistered =
    (GfxDeviceEvents::TextureReload().Register(&ReloadTexturesForDevice), true);
} // namespace

void GLTextureSettings::Apply(TextureID texture, int dimension, bool hasMipMap, int colorSpace, int compareMode,
                              bool npot) const
{
    GfxDevice* device = PresentTextureDevice();
    if (device == nullptr)
        return;
    int wrap = m_WrapMode;
    if (dimension == kTexDim2D && npot && GetGraphicsCapabilities().npotSupport < 2)
        wrap = 1;
    int aniso = 1;
    if (m_FilterMode != 0 && m_Aniso != 0)
        aniso = std::min(std::max(m_Aniso, s_UserMinAniso), s_UserMaxAniso);
    device->SetTextureParams(texture, dimension, m_FilterMode, wrap, aniso, m_MipBias, hasMipMap, colorSpace,
                             compareMode);
}

Texture::Texture(MemoryLabel label, CreationMode mode) : NamedObject(label, mode)
{
    GfxDevice* device = GetUnderlyingGfxDevicePtr();
    if (device == nullptr && IsGfxDevicePresent())
        device = &GetGfxDevice();
    if (device != nullptr)
        m_TextureID = device->AllocateTextureID();
}

Texture::~Texture() = default;

void Texture::SetDeviceMemory(GfxDevice* device, int64_t bytes)
{
    if (device != nullptr)
        device->AddTextureMemory(bytes - m_DeviceMemory);
    m_DeviceMemory = device != nullptr ? bytes : 0;
}

void Texture::CleanupOnMainThread()
{
    SetDeviceMemory(PresentTextureDevice(), 0);
    if (m_TextureID != 0) {
        UnregisterTextureID(m_TextureID);
        if (GfxDevice* device = PresentTextureDevice())
            device->FreeTextureID(m_TextureID);
        m_TextureID = 0;
    }
    Super::CleanupOnMainThread();
}

void Texture::CheckConsistency()
{
    m_TextureSettings.m_FilterMode = std::clamp(m_TextureSettings.m_FilterMode, 0, 2);
    m_TextureSettings.m_WrapMode = std::clamp(m_TextureSettings.m_WrapMode, 0, 1);
}

void Texture::Reset()
{
    Super::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

int Texture::GetActiveTextureColorSpace() const
{
    return GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    const bool npot = !IsPowerOfTwoSize(GetGPUWidth()) || !IsPowerOfTwoSize(GetGPUHeight());
    m_TextureSettings.Apply(m_TextureID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace(), GetCompareMode(),
                            npot);
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetLightmapFormat(int value)
{
    if (m_LightmapFormat == value)
        return;
    m_LightmapFormat = value;
    ApplySettings();
}

void Texture::SetStoredColorSpace(int value)
{
    if (m_ColorSpace == value)
        return;
    m_ColorSpace = value;
    ApplySettings();
}

Texture* Texture::FindTextureByID(TextureID id)
{
    auto it = TextureRegistry().find(id);
    return it != TextureRegistry().end() ? it->second : nullptr;
}

void Texture::RegisterTextureID(TextureID id, Texture* texture)
{
    TextureRegistry().emplace(id, texture);
}

void Texture::UnregisterTextureID(TextureID id)
{
    TextureRegistry().erase(id);
}

void Texture::SetGlobalAnisoLimits(int minimum, int maximum)
{
    s_UserMinAniso = minimum;
    s_UserMaxAniso = maximum;
    if (minimum < 1)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
}

void Texture::GetGlobalAnisoLimits(int& minimum, int& maximum)
{
    minimum = s_UserMinAniso;
    maximum = s_UserMaxAniso;
}

void Texture::SetAnisotropicFilteringMode(int mode, bool force)
{
    if (mode == s_AnisoMode && !force)
        return;
    s_AnisoMode = mode;
    if (mode == 0) {
        s_UserMinAniso = 1;
        s_UserMaxAniso = 1;
    } else if (mode == 2) {
        s_UserMinAniso = kForcedMinAniso;
        s_UserMaxAniso = kMaxAniso;
    } else {
        s_UserMinAniso = 1;
        s_UserMaxAniso = kMaxAniso;
    }
    ForEachTexture([](Texture& texture) { texture.ApplySettings(); });
}

int Texture::GetAnisotropicFilteringMode()
{
    return s_AnisoMode;
}

void Texture::SetMasterTextureLimit(int limit, bool reloadAll)
{
    if (limit == s_MasterTextureLimit)
        return;
    s_MasterTextureLimit = limit;
    // Sprite texture coordinates depend on the GPU size the limit changes.
    MarkAllSpritesDirty();
    if (!reloadAll)
        return;
    ForEachTexture([](Texture& texture) {
        if (texture.GetClassID() == kProceduralTextureClassID || !texture.CanReload())
            return;
        texture.UnloadFromGPU(false);
        texture.ReloadToGPU();
    });
}

int Texture::GetMasterTextureLimit()
{
    return s_MasterTextureLimit;
}

void Texture::SetAsyncUploadBufferSizeMB(int megabytes)
{
    s_AsyncUploadBufferSizeMB = megabytes;
}

int Texture::GetAsyncUploadBufferSizeMB()
{
    return s_AsyncUploadBufferSizeMB;
}

void Texture::ReloadAllTextures(bool unload, bool reload, bool force)
{
    // By id rather than by pointer: a reload re-reads stored objects and wakes them, so
    // every texture is resolved when its turn comes (stored ones gone from memory by then
    // are loaded again through the persistent manager).
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    FindInstanceIDsOfType(Texture::kClassID, ids, true);
    for (int32_t id : ids) {
        Texture* texture = dynamic_cast<Texture*>(PPtrToObject(id));
        if (texture == nullptr || texture->GetClassID() == kProceduralTextureClassID)
            continue;
        if (unload)
            texture->UnloadFromGPU(force);
        if (reload)
            texture->ReloadToGPU();
    }
    // Procedural textures are regenerated by their materials.
    ReloadAllProceduralMaterials(unload, reload);
}

// Texture adds no stored fields of its own; subclasses transfer theirs.
template <class TransferFunction> void Texture::TransferFields(TransferFunction& transfer)
{
    Super::TransferFields(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Texture)

template void Texture::TransferFields(StreamWriteTransfer&);
template void Texture::TransferFields(StreamReadTransfer&);
template void Texture::TransferFields(SwappedStreamReadTransfer&);
template void Texture::TransferFields(PPtrRemapTransfer&);
template void Texture::TransferFields(TypeTreeGenerator&);
template void Texture::TransferFields(CheckedReadTransfer&);

size_t UploadTexture2DData(const UploadTexture2DRequest& request)
{
    if (request.device == nullptr)
        return 0;
    int width = request.width, height = request.height;
    const uint8_t* data = request.data;
    const uint8_t* end = request.data + request.dataSize;
    int skip = std::min(request.masterTextureLimit, request.mipCount - 1);
    while (skip >= 1 && ((width >> skip) < 8 || (height >> skip) < 8))
        --skip;
    skip = std::max(skip, 0);
    auto skipLevel = [&]() {
        data += CalculateImageSize(width, height, request.format);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    };
    for (int i = 0; i < skip; ++i)
        skipLevel();
    const int maxSize = GetGraphicsCapabilities().maxTextureSize;
    while (skip < request.mipCount - 1 && (width > maxSize || height > maxSize)) {
        skipLevel();
        ++skip;
    }
    if (width > maxSize || height > maxSize || data > end) {
        static const uint8_t kFallback[4] = {0xFF, 0x80, 0x80, 0xFF};
        request.device->UploadTexture2D(request.texture, kTexDim2D, kFallback, sizeof(kFallback), 1, 1,
                                        kTexFormatARGB32, 1, request.uploadFlags, request.usageMode,
                                        request.colorSpace);
        return sizeof(kFallback);
    }
    request.device->UploadTexture2D(request.texture, kTexDim2D, data, static_cast<size_t>(end - data), width, height,
                                    request.format, request.mipCount - skip, request.uploadFlags, request.usageMode,
                                    request.colorSpace);
    return static_cast<size_t>(end - data);
}

int GetGPUSize(int size, bool mipmapped, TextureFormat format)
{
    const int block = GetTextureFormatBlockSize(format);
    // Rounded in 64 bits: a side near the integer limit (an unchecked stored size) must
    // not overflow; it stays out of range for the callers' size checks.
    const int64_t rounded = (static_cast<int64_t>(size) + block - 1) / block * block;
    size = static_cast<int>(std::min<int64_t>(rounded, INT_MAX));
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    if (IsCompressedTextureFormat(format) && caps.npotSupport <= 1 && caps.compressedNeedsPOT)
        size = NextPowerOfTwo(size);
    const bool keep = mipmapped ? caps.npotSupport == 2 : caps.npotSupport > 0;
    return keep ? size : NextPowerOfTwo(size);
}

bool IsNPOTUsable2D(TextureFormat format, bool hasMipMap)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    if (caps.npotSupport == 0)
        return false;
    if (caps.npotSupport == 1 && caps.compressedNeedsPOT && IsCompressedTextureFormat(format))
        return false;
    return caps.npotSupport == 2 || !hasMipMap;
}
