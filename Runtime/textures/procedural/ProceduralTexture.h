// ProceduralTexture: one texture output of a procedural material. Its device texture holds
// a one-pixel placeholder, the baked pixels or the last generated output, which the
// procedural texture system hands over on the main thread.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/textures/Texture.h"

class ProceduralMaterial;

struct TextureParameters
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = 62; // no valid format

    static const char* GetTypeString() { return "TextureParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

enum ProceduralTextureFlags : int32_t
{
    kProceduralTextureUploaded = 2,
    kProceduralTextureRebind = 4,
};

enum ProceduralUploadState : int32_t
{
    kProceduralUploadNone = 0,
    kProceduralUploadPlaceholder = 1,
    kProceduralUploadBaked = 3,
    kProceduralUploadGenerated = 4,
};

// What a material knows of one of its outputs; copied between the texture and the material.
struct ProceduralTextureRecord
{
    int32_t textureInstanceID = 0;
    int32_t type = 0;
    int32_t flags = 0;
    int32_t alphaSource = 0;
    int32_t linkerOutputUID = 0;
    int32_t targetFormat = 0;
    int32_t format = 0; // 0-3, 1 is RAW
    bool alphaSourceIsGrayscale = true;
    bool alphaSourceIsInverted = false;
    int32_t mipmaps = 0;
    uint64_t textureUID = 0;     // low: linked UID, high: source UID
    uint64_t alphaSourceUID = 0; // the same pair for the alpha source
    int32_t uploadState = 0;
    bool hasOutput = false;
    int32_t previousUsage = 0;

    uint32_t SourceUID() const { return static_cast<uint32_t>(textureUID >> 32); }
    uint32_t LinkedUID() const { return static_cast<uint32_t>(textureUID); }
    void SetLinkedUID(uint32_t uid) { textureUID = (textureUID & 0xFFFFFFFF00000000ull) | uid; }
    uint32_t AlphaSourceSourceUID() const { return static_cast<uint32_t>(alphaSourceUID >> 32); }
    uint32_t AlphaSourceLinkedUID() const { return static_cast<uint32_t>(alphaSourceUID); }
    void SetAlphaSourceLinkedUID(uint32_t uid) { alphaSourceUID = (alphaSourceUID & 0xFFFFFFFF00000000ull) | uid; }
    static uint64_t MakeUID(uint32_t source) { return static_cast<uint64_t>(source) << 32 | source; }
};

// A computed output as the engine delivers it: an RGBA8 mip chain (mipCount 0: full chain)
// allocated with the system's allocator.
struct ProceduralOutput
{
    void* buffer = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t format = 0;
    uint8_t unused = 0;
    uint8_t mipCount = 0;
    uint8_t spare = 0;
};

// The texture format of an engine output format; an unknown one is logged and read as 0.
TextureFormat ProceduralOutputTextureFormat(int outputFormat);
// The target format of a stored Format value (0-3; above 3 reads as 0).
TextureFormat ProceduralTargetFormat(int format);

class ProceduralTexture : public Texture
{
    VORLA_OBJECT_CLASS(ProceduralTexture, Texture, 186)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    ProceduralTexture(MemoryLabel label, CreationMode mode);
    ~ProceduralTexture() override;

    // Allocates the texture with the label, gives it an instance id, resets and wakes it.
    static ProceduralTexture* Create(int awakeMode, MemoryLabel label);
    // A copy of source for material (its record, name, usage and colour space); its
    // material's properties are re-pointed at it at its first upload.
    static ProceduralTexture* CloneFrom(const ProceduralTexture& source, ProceduralMaterial* material);

    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;
    bool HasMipMap() const override { return m_TextureParameters.mipLevels != 1; }
    int GetMipMapCount() const override { return m_TextureParameters.mipLevels; }
    int GetDataWidth() const override { return m_TextureParameters.width; }
    int GetDataHeight() const override { return m_TextureParameters.height; }
    int GetDimension() const override { return kTexDim2D; }
    void UnloadFromGPU(bool force) override;
    void ReloadToGPU() override;
    bool ExtractImage(ImageView& destination, unsigned blitMode, bool matchLevel, int imageIndex) override;

    // Main thread: uploads a generated output (mipCount 0 is replaced by the full chain).
    void UploadProceduralOutput(ProceduralOutput& output);

    ProceduralMaterial* GetProceduralMaterial() const { return m_Material; }
    void SetOwner(ProceduralMaterial* material);
    const ProceduralTextureRecord& GetRecord() const { return m_Record; }
    // Copies a record in, keeping this texture's flags and upload state.
    void SetRecord(const ProceduralTextureRecord& record);
    static void CopyRecordOut(const ProceduralTexture* texture, ProceduralTextureRecord& record);
    // The stored Format (a value above 3 reads as 0); recomputes the target format.
    void SetFormat(int format);
    void ComputeTargetFormat();
    bool HasGeneratedOutput() const { return m_Generated; }
    void ClearGenerated() { m_Generated = false; }
    const TextureParameters& GetTextureParameters() const { return m_TextureParameters; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    const dynamic_array<uint8_t>& GetBakedData() const { return m_BakedData; }
    void SetBakedData(const uint8_t* data, size_t size, const TextureParameters& parameters);
    void UploadBaked();

private:
    void UploadPlaceholder();
    void Rebind();
    // After a read: drops stored pixels and parameters that do not describe each other.
    void CheckStoredParameters();

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    ProceduralMaterial* m_Material = nullptr;
    TextureParameters m_TextureParameters;
    dynamic_array<uint8_t> m_BakedData{kMemLabelTexture};
    TextureParameters m_BakedParameters;
    int32_t m_RebindTextureID = 0;
    ProceduralTextureRecord m_Record;
    bool m_Generated = false;
};
