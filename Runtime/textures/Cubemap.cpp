#include "Runtime/textures/Cubemap.h"

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ImageConversion.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/textures/SharedTextureData.h"

VORLA_IMPLEMENT_OBJECT_CLASS(Cubemap)
VORLA_REGISTER_ENGINE_CLASS(Cubemap, nullptr, nullptr, nullptr);

namespace {
constexpr int kFaceCount = 6;
}

Cubemap::Cubemap(MemoryLabel label, CreationMode mode) : Texture2D(label, mode), m_SourceTextures(label)
{
    m_SourceTextures.resize(kFaceCount);
}

bool Cubemap::InitTexture(int width, int height, TextureFormat format, int flags, int, int mipCount,
                          intptr_t nativeTexture)
{
    if ((width & (width - 1)) != 0 || (height & (height - 1)) != 0) {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height) {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Texture2D::InitTexture(width, width, format, flags, kFaceCount, mipCount, nativeTexture);
}

void Cubemap::UploadTexture(bool force)
{
    SharedTextureData* data = m_TexData;
    if (GetGPUWidth() != GetGPUHeight() || data == nullptr || data->GetImageCount() != kFaceCount)
        ErrorStringObject("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6", GetInstanceID());
    // Fewer than six faces would make the device read past the copy: those stop here.
    if (data == nullptr || !data->HasData() || data->GetImageCount() < kFaceCount)
        return;
    UnshareTextureData();
    data = m_TexData;
    GfxDevice* device = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    const int colorSpace = GetActiveTextureColorSpace();
    const uint32_t flags = (force || !m_IsUploaded) ? 3 : 1;
    const size_t faceSize = static_cast<size_t>(data->GetImageSize());
    if (device != nullptr) {
        data->AddRef();
        UploadCubemapData(m_TextureID, data->GetData(), faceSize * kFaceCount, faceSize, GetGPUWidth(), m_MipCount,
                          data->GetFormat(), flags, colorSpace, *device);
        device->ReleaseSharedTextureData(data);
    }
    SetDeviceMemory(device, static_cast<int64_t>(faceSize * kFaceCount));
    RegisterTextureID(m_TextureID, this);
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
    m_IsUploaded = true;
    if (device != nullptr)
        device->SetTextureName(m_TextureID, GetName());
    if (!IsReadable())
        DropTextureData();
}

void Cubemap::FillUploadRequest(AsyncUploadRequest& request)
{
    request.kind = kAsyncUploadCube;
    request.dimension = kTexDimCube;
    request.width = GetGPUWidth();
    request.height = GetGPUHeight();
    const int faces = m_TexData != nullptr ? m_TexData->GetImageCount() : kFaceCount;
    const uint32_t faceSize = m_TexData != nullptr
                                  ? static_cast<uint32_t>(m_TexData->GetImageSize())
                                  : static_cast<uint32_t>(CalculateImageMipMapSize(GetDataWidth(), GetDataHeight(),
                                                                                   GetTextureFormat(), m_MipCount));
    request.imageSize = faceSize * static_cast<uint32_t>(faces);
    request.imageCount = 1;
    m_TextureSettings.m_WrapMode = 1;
    request.wrap = 1;
    request.hasParts = false;
    request.uploadSecond = false;
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMap())
        return;
    const TextureFormat format = GetTextureFormatOrDefault();
    if (IsCompressedTextureFormat(format)) {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_TexData == nullptr || !m_TexData->HasData() || m_TexData->GetImageCount() != kFaceCount) {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    UnshareTextureData();
    const int side = m_TexData->GetWidth();
    for (int face = 0; face < kFaceCount; ++face)
        GenerateMipLevels(GetLevelData(face, 0), side, side, 1, format);
}

template <class TransferFunction> void Cubemap::TransferFields(TransferFunction& transfer)
{
    Super::TransferFields(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Cubemap)
