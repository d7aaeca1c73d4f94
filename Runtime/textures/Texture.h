// Texture: the abstract base of every texture, with its sampler settings, device texture
// id and the engine-wide texture state (id registry, anisotropy limits, master limit).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/objects/NamedObject.h"

class GfxDevice;
class SharedTextureData;
class ImageView;

// Sampler settings, stored as "m_TextureSettings".
struct GLTextureSettings
{
    int32_t m_FilterMode = 1; // 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;
    float m_MipBias = 0.0f;
    int32_t m_WrapMode = 0; // 0 repeat, 1 clamp

    static const char* GetTypeString() { return "GLTextureSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }

    // Sends the settings for a device texture, with the wrap and anisotropy rules.
    void Apply(TextureID texture, int dimension, bool hasMipMap, int colorSpace, int compareMode, bool npot) const;
};

class Texture : public NamedObject
{
    VORLA_OBJECT_CLASS(Texture, NamedObject, 27)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    Texture(MemoryLabel label, CreationMode mode);
    ~Texture() override;

    void CleanupOnMainThread() override;
    void CheckConsistency() override;
    void Reset() override;

    virtual void ApplySettings();
    virtual TextureID GetUnscaledTextureID() const { return m_TextureID; }
    virtual int GetGPUWidth() const { return GetDataWidth(); }
    virtual int GetGPUHeight() const { return GetDataHeight(); }
    virtual bool HasUnscaledTexture() const { return false; }
    virtual bool HasMipMap() const { return m_MipCount > 1; }
    virtual int GetMipMapCount() const { return m_MipCount; }
    virtual int GetCompareMode() const { return 2; }
    virtual bool IsNPOTUsable() const { return false; }
    virtual bool CanReload() const { return true; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual int GetImageCount() const { return 1; }
    virtual int GetDimension() const = 0;
    virtual void UnloadFromGPU(bool force) = 0;
    virtual void ReloadToGPU() = 0;
    // Copies the pixels of an image into a destination of any size and format: scaled with
    // blitMode (0 copies unscaled and repeats the edges), from the level matching the
    // destination's size when matchLevel is set, else level 0.
    virtual bool ExtractImage(ImageView& destination, unsigned blitMode, bool matchLevel, int imageIndex) = 0;

    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetAnisoLevel(int level);
    void SetLightmapFormat(int value);
    void SetStoredColorSpace(int value);
    void SetStoredColorSpaceNoApply(int value) { m_ColorSpace = value; }

    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    TextureID GetTextureID() const { return m_TextureID; }
    // Bytes this texture holds on the device (counted in the device's texture memory).
    int64_t GetDeviceMemory() const { return m_DeviceMemory; }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    int GetLightmapFormat() const { return m_LightmapFormat; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    // m_ColorSpace when the project renders in linear space, else 0.
    int GetActiveTextureColorSpace() const;

    static Texture* FindTextureByID(TextureID id);
    static void RegisterTextureID(TextureID id, Texture* texture);
    static void UnregisterTextureID(TextureID id);

    static void SetGlobalAnisoLimits(int minimum, int maximum);
    static void GetGlobalAnisoLimits(int& minimum, int& maximum);
    static void SetAnisotropicFilteringMode(int mode, bool force);
    static int GetAnisotropicFilteringMode();
    static void SetMasterTextureLimit(int limit, bool reloadAll);
    static int GetMasterTextureLimit();
    // The staging buffer size (megabytes) of background uploads finished when a texture
    // wakes: the current quality level's, set when the level is applied; 4 until then.
    static void SetAsyncUploadBufferSizeMB(int megabytes);
    static int GetAsyncUploadBufferSizeMB();
    static void ReloadAllTextures(bool unload, bool reload, bool force);

protected:
    // Sets the bytes held on `device` after an upload (0 after a release), keeping the
    // device's texture memory total.
    void SetDeviceMemory(GfxDevice* device, int64_t bytes);

    GLTextureSettings m_TextureSettings;
    TextureID m_TextureID = 0;
    SharedTextureData* m_TexData = nullptr;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int32_t m_MipCount = 1;
    int64_t m_DeviceMemory = 0;
};

// The master-limit upload of a 2D mip chain.
struct UploadTexture2DRequest
{
    TextureID texture;
    const uint8_t* data;
    size_t dataSize;
    int width;
    int height;
    int mipCount;
    TextureFormat format;
    uint32_t uploadFlags;
    int usageMode;
    int colorSpace;
    int masterTextureLimit;
    GfxDevice* device;
};
// Answers the bytes handed to the device (0 without one).
size_t UploadTexture2DData(const UploadTexture2DRequest& request);

// The size a data side has on the GPU.
int GetGPUSize(int size, bool mipmapped, TextureFormat format);
// Whether a 2D texture of this format and mip state may use a non-power-of-two size.
bool IsNPOTUsable2D(TextureFormat format, bool hasMipMap);
