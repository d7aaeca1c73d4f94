// Texture3D and Texture2DArray: layered textures that keep all their levels in one plain buffer.
#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageConversion.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/textures/LayeredTexture.h"
#include "Runtime/textures/Texture2DArray.h"
#include "Runtime/textures/Texture3D.h"
#include "Runtime/textures/TextureDevicePtr.h"

VORLA_IMPLEMENT_OBJECT_CLASS(Texture3D)
VORLA_REGISTER_ENGINE_CLASS(Texture3D, nullptr, nullptr, nullptr);
VORLA_IMPLEMENT_OBJECT_CLASS(Texture2DArray)
VORLA_REGISTER_ENGINE_CLASS(Texture2DArray, nullptr, nullptr, nullptr);

namespace {
constexpr int kMaxVolumeSide = 2048;
constexpr int kMaxArraySide = 16384;
constexpr int64_t kMaxPixelBytes = int64_t(1) << 31;

bool IsPowerOfTwoSide(int side)
{
    return (side & (side - 1)) == 0;
}

uint8_t* AllocatePixels(size_t size)
{
    return static_cast<uint8_t*>(
        LabelledMallocWithOptions(size, 32, kMemLabelTexture, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
}

void FreePixels(uint8_t*& data)
{
    if (data != nullptr)
        VORLA_FREE(kMemLabelTexture, data);
    data = nullptr;
}

// Bytes of every level of a volume, summed in 64 bits.
int64_t VolumeDataSize(int width, int height, int depth, TextureFormat format, int mipCount)
{
    const int64_t pixel = GetTextureFormatPixelSize(format);
    int64_t total = 0;
    for (int level = 0; level < mipCount; ++level)
        total += pixel * std::max(width >> level, 1) * std::max(height >> level, 1) * std::max(depth >> level, 1);
    return total;
}

void SetTexelSize(float& x, float& y, int width, int height)
{
    x = width > 0 ? 1.0f / static_cast<float>(width) : 1.0f;
    y = height > 0 ? 1.0f / static_cast<float>(height) : 1.0f;
}

// The stored pixels of a volume or array: the count must be what the description needs
// (or 0, no pixels) before anything is allocated; the bytes are read into a new buffer
// of the count plus padding. Returns the buffer (null when refused or empty).
template <class TransferFunction>
uint8_t* ReadStoredPixels(TransferFunction& transfer, int32_t count, bool descriptionValid, int64_t expected,
                          size_t padding, const char* what, const Object& object)
{
    if (count == 0) {
        transfer.ReadTypelessData(0, nullptr);
        return nullptr;
    }
    if (!descriptionValid || count < 0 || static_cast<int64_t>(count) != expected) {
        ErrorStringObject(FormatString("%s '%s' has corrupt stored pixel data (%d bytes); it is kept without pixels",
                                       what, object.GetName(), count)
                              .c_str(),
                          object.GetInstanceID());
        transfer.ReadTypelessData(count, nullptr);
        return nullptr;
    }
    uint8_t* data = AllocatePixels(static_cast<size_t>(count) + padding);
    if (data == nullptr) {
        ErrorStringObject(FormatString("Out of memory loading the pixels of %s '%s'", what, object.GetName()).c_str(),
                          object.GetInstanceID());
        transfer.ReadTypelessData(count, nullptr);
        return nullptr;
    }
    transfer.ReadTypelessData(count, data);
    return data;
}

} // namespace

// ---- What both share ----

LayeredTexture::LayeredTexture(MemoryLabel label, CreationMode mode) : Texture(label, mode) {}

LayeredTexture::~LayeredTexture()
{
    FreePixelData();
}

void LayeredTexture::FreePixelData()
{
    FreePixels(m_Pixels);
}

void LayeredTexture::CleanupOnMainThread()
{
    UnloadFromGPU(true);
    Texture::CleanupOnMainThread();
}

void LayeredTexture::Reset()
{
    Texture::Reset();
    m_TextureSettings = GLTextureSettings();
}

void LayeredTexture::AwakeAfterLoad(int mode)
{
    Texture::AwakeAfterLoad(mode);
    if (m_Pixels != nullptr || (mode & ~4) != 0)
        UploadTexture(false);
}

bool LayeredTexture::CanReload() const
{
    if (m_Pixels != nullptr)
        return true;
    PersistentManager* manager = GetPersistentManagerPtr();
    return IsPersistent() && manager != nullptr && manager->IsObjectAvailable(GetInstanceID());
}

void LayeredTexture::UnloadFromGPU(bool)
{
    if (!m_IsUploaded)
        return;
    GfxDevice* device = PresentTextureDevice();
    if (device != nullptr)
        device->DeleteTexture(GetTextureID());
    m_IsUploaded = false;
    SetDeviceMemory(device, 0);
}

// Readable: uploaded again from the buffer. Otherwise read back from its file, keeping
// the sampler settings set since the load.
void LayeredTexture::ReloadToGPU()
{
    if (m_IsReadable) {
        UploadTexture(true);
        return;
    }
    if (IsPersistent()) {
        const GLTextureSettings settings = GetSettings();
        if (PersistentManager* manager = GetPersistentManagerPtr())
            manager->ReloadFromDisk(this);
        GetSettings() = settings;
    }
    ApplySettings();
}

bool LayeredTexture::ExtractImage(ImageView& destination, unsigned blitMode, bool, int)
{
    if (m_Pixels == nullptr)
        return false;
    BlitImage(destination,
              ImageView(m_Width, m_Height, GetRowBytesFromWidthAndFormat(m_Width, m_Format), m_Format, m_Pixels),
              blitMode);
    return true;
}

void LayeredTexture::Apply(bool updateMipmaps)
{
    if (updateMipmaps)
        RebuildMipMap();
    UploadTexture(false);
}

void LayeredTexture::TakeStorage(uint8_t* data, uint32_t dataSize, int width, int height, int depth,
                                 TextureFormat format, int mipCount)
{
    FreePixelData();
    UnloadFromGPU(true);
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    m_Pixels = data;
    m_DataSize = dataSize;
    SetTexelSize(m_TexelSizeX, m_TexelSizeY, width, height);
}

template <class TransferFunction>
void LayeredTexture::ReadPixelData(TransferFunction& transfer, int32_t count, bool valid, int64_t expected,
                                   size_t padding, const char* what)
{
    FreePixelData();
    UnloadFromGPU(true);
    m_Pixels = ReadStoredPixels(transfer, count, valid && expected < kMaxPixelBytes, expected, padding, what, *this);
    m_DataSize = m_Pixels != nullptr ? static_cast<uint32_t>(count) : 0;
    if (!valid) {
        m_Width = m_Height = m_Depth = 0;
        m_MipCount = 1;
        m_Format = kTexFormatARGB32;
    }
    SetTexelSize(m_TexelSizeX, m_TexelSizeY, m_Width, m_Height);
}

namespace {
template <class TransferFunction> bool IsVersionOneRead(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        return transfer.IsVersion(1);
    (void)transfer;
    return false;
}
} // namespace

// ---- Texture3D ----

Texture3D::Texture3D(MemoryLabel label, CreationMode mode) : LayeredTexture(label, mode) {}

bool Texture3D::InitTexture(int width, int height, int depth, TextureFormat format, bool mipmap)
{
    if (!IsPowerOfTwoSide(width) || !IsPowerOfTwoSide(height) || !IsPowerOfTwoSide(depth)) {
        ErrorStringObject(FormatString("Texture3D has non-power of two size (%dx%dx%d)", width, height, depth).c_str(),
                          GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format)) {
        ErrorStringObject(FormatString("Invalid texture format (%d) for Texture3D", format).c_str(), GetInstanceID());
        return false;
    }
    if (IsCompressedTextureFormat(format)) {
        ErrorStringObject(FormatString("Texture3D does not support compressed formats (format %d)", format).c_str(),
                          GetInstanceID());
        return false;
    }
    if (static_cast<uint32_t>(width) > kMaxVolumeSide || static_cast<uint32_t>(height) > kMaxVolumeSide ||
        static_cast<uint32_t>(depth) > kMaxVolumeSide) {
        ErrorStringObject(FormatString("Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)",
                                       width, height, depth, kMaxVolumeSide)
                              .c_str(),
                          GetInstanceID());
        return false;
    }
    const int mipCount = mipmap ? CalculateMipMapCount3D(width, height, depth) : 1;
    const int64_t dataSize = VolumeDataSize(width, height, depth, format, mipCount);
    if (dataSize >= kMaxPixelBytes) {
        ErrorStringObject(
            FormatString("Texture3D (%dx%dx%d) is too large, currently up to 2GB is allowed", width, height, depth)
                .c_str(),
            GetInstanceID());
        return false;
    }
    const size_t allocated = static_cast<size_t>(dataSize) + GetTextureFormatPixelSize(format);
    uint8_t* data = AllocatePixels(allocated);
    if (data == nullptr)
        return false;
    std::memset(data, 0xCD, allocated);
    TakeStorage(data, static_cast<uint32_t>(dataSize), width, height, depth, format, mipCount);
    return true;
}

void Texture3D::UploadTexture(bool force)
{
    GfxDevice* device = PresentTextureDevice();
    // Nothing to send without pixels (a volume that is not readable gave them up).
    if (device == nullptr || !GetGraphicsCapabilities().has3DTextures || m_Pixels == nullptr)
        return;
    const uint32_t flags = (force || !m_IsUploaded) ? 2 : 0;
    device->UploadTexture3D(m_TextureID, m_Pixels, m_DataSize, m_Width, m_Height, m_Depth, m_Format, m_MipCount, flags);
    SetDeviceMemory(device, static_cast<int64_t>(m_DataSize));
    RegisterTextureID(m_TextureID, this);
    ApplySettings();
    device->SetTextureName(m_TextureID, GetName());
    m_IsUploaded = true;
    if (!m_IsReadable) {
        FreePixelData();
        m_DataSize = 0;
    }
}

void Texture3D::RebuildMipMap()
{
    if (m_MipCount <= 1 || m_Pixels == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format)) {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    GenerateMipLevels(m_Pixels, m_Width, m_Height, m_Depth, m_Format);
}

template <class TransferFunction> void Texture3D::TransferFields(TransferFunction& transfer)
{
    Super::TransferFields(transfer);
    transfer.SetVersion(2);
    if constexpr (!TransferFunction::IsRemapping()) {
        const bool versionOne = IsVersionOneRead(transfer);
        transfer.Transfer(m_Width, "m_Width", 16);
        transfer.Transfer(m_Height, "m_Height", 16);
        transfer.Transfer(m_Depth, "m_Depth", 16);
        transfer.Transfer(m_Format, "m_Format");
        bool mipMap = false;
        if (versionOne)
            transfer.Transfer(mipMap, "m_MipMap", 16 | 0x4000);
        else
            transfer.Transfer(m_MipCount, "m_MipCount", 16);
        transfer.Transfer(m_DataSize, "m_DataSize", 16);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_IsReadable, "m_IsReadable", 0x4000);
        int32_t count = m_Pixels != nullptr ? static_cast<int32_t>(m_DataSize) : 0;
        transfer.TransferTypeless(&count, "image data");
        if constexpr (TransferFunction::IsWriting()) {
            transfer.WriteTypelessData(count, m_Pixels);
        } else if constexpr (TransferFunction::IsReading()) {
            // The description is checked before any size is derived from it.
            const auto inRange = [](int side) { return side >= 1 && side <= kMaxVolumeSide && IsPowerOfTwoSide(side); };
            const bool sidesValid = inRange(m_Width) && inRange(m_Height) && inRange(m_Depth);
            const int maxLevels = sidesValid ? CalculateMipMapCount3D(m_Width, m_Height, m_Depth) : 1;
            if (versionOne)
                m_MipCount = mipMap ? maxLevels : 1;
            const bool valid = sidesValid && IsValidTextureFormat(m_Format) && !IsCompressedTextureFormat(m_Format) &&
                               m_MipCount >= 1 && m_MipCount <= maxLevels;
            const int64_t expected = valid ? VolumeDataSize(m_Width, m_Height, m_Depth, m_Format, m_MipCount) : -1;
            ReadPixelData(transfer, count, valid, expected, valid ? GetTextureFormatPixelSize(m_Format) : 0,
                          "Texture3D");
        }
        transfer.EndTypeless();
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Texture3D)

// ---- Texture2DArray ----

Texture2DArray::Texture2DArray(MemoryLabel label, CreationMode mode) : LayeredTexture(label, mode) {}

bool Texture2DArray::InitTexture(int width, int height, int depth, TextureFormat format, bool mipmap)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    if (!caps.has2DArrayTextures) {
        ErrorStringObject("Texture2DArray is not supported on this platform/GPU", GetInstanceID());
        return false;
    }
    if (!IsPowerOfTwoSide(width) || !IsPowerOfTwoSide(height)) {
        ErrorStringObject("Texture2DArray has non-power of two size", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format)) {
        ErrorStringObject(FormatString("Invalid texture format (%i) for Texture2DArray", format).c_str(),
                          GetInstanceID());
        return false;
    }
    const struct
    {
        int value;
        int maximum;
        const char* message;
    } ranges[] = {
        {width, caps.maxTextureSize, "Texture2DArray has out of range width (got %i max supported %i)"},
        {height, caps.maxTextureSize, "Texture2DArray has out of range height (got %i max supported %i)"},
        {depth, caps.maxTextureArraySlices, "Texture2DArray has out of range depth (got %i max supported %i)"},
    };
    for (const auto& range : ranges) {
        if (range.value < 1 || range.value > range.maximum) {
            ErrorStringObject(FormatString(range.message, range.value, range.maximum).c_str(), GetInstanceID());
            return false;
        }
    }
    const int mipCount = mipmap ? CalculateMipMapCount3D(width, height, 1) : 1;
    const int64_t sliceSize = CalculateImageMipMapSize(width, height, format, mipCount);
    const int64_t dataSize = sliceSize * depth;
    if (dataSize >= kMaxPixelBytes) {
        ErrorStringObject("Texture2DArray is too large; only support up to 2GB sizes", GetInstanceID());
        return false;
    }
    uint8_t* data = AllocatePixels(static_cast<size_t>(dataSize));
    if (data == nullptr)
        return false;
    std::memset(data, 0xFF, static_cast<size_t>(dataSize));
    TakeStorage(data, static_cast<uint32_t>(dataSize), width, height, depth, format, mipCount);
    m_SliceSize = static_cast<int32_t>(sliceSize);
    return true;
}

void Texture2DArray::UploadTexture(bool force)
{
    GfxDevice* device = PresentTextureDevice();
    if (device == nullptr || !GetGraphicsCapabilities().has2DArrayTextures || m_Pixels == nullptr || m_SliceSize == 0)
        return;
    const uint32_t flags = (force || !m_IsUploaded) ? 2 : 0;
    device->UploadTexture2DArray(m_TextureID, m_Pixels, static_cast<size_t>(m_SliceSize), m_Width, m_Height, m_Depth,
                                 m_Format, m_MipCount, flags, GetActiveTextureColorSpace());
    SetDeviceMemory(device, static_cast<int64_t>(m_SliceSize) * m_Depth);
    RegisterTextureID(m_TextureID, this);
    ApplySettings();
    device->SetTextureName(m_TextureID, GetName());
    m_IsUploaded = true;
}

void Texture2DArray::RebuildMipMap()
{
    if (m_MipCount <= 1 || m_Pixels == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format)) {
        ErrorStringObject("Rebuilding mipmaps of compressed 2DArray textures is not supported", GetInstanceID());
        return;
    }
    for (int slice = 0; slice < m_Depth; ++slice)
        GenerateMipLevels(m_Pixels + static_cast<size_t>(slice) * m_SliceSize, m_Width, m_Height, 1, m_Format);
}

template <class TransferFunction> void Texture2DArray::TransferFields(TransferFunction& transfer)
{
    Super::TransferFields(transfer);
    transfer.SetVersion(1);
    if constexpr (!TransferFunction::IsRemapping()) {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_Depth, "m_Depth");
        transfer.Transfer(m_Format, "m_Format");
        transfer.Transfer(m_MipCount, "m_MipCount");
        transfer.Transfer(m_DataSize, "m_DataSize");
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        transfer.Transfer(m_IsReadable, "m_IsReadable", 0x4000);
        int32_t count = m_Pixels != nullptr ? static_cast<int32_t>(m_DataSize) : 0;
        transfer.TransferTypeless(&count, "image data");
        if constexpr (TransferFunction::IsWriting()) {
            transfer.WriteTypelessData(count, m_Pixels);
        } else if constexpr (TransferFunction::IsReading()) {
            const auto inRange = [](int side) { return side >= 1 && side <= kMaxArraySide && IsPowerOfTwoSide(side); };
            const bool valid = inRange(m_Width) && inRange(m_Height) && m_Depth >= 1 &&
                               IsValidTextureFormat(m_Format) && m_MipCount >= 1 &&
                               m_MipCount <= CalculateMipMapCount3D(m_Width, m_Height, 1);
            const int64_t sliceSize = valid ? CalculateImageMipMapSize(m_Width, m_Height, m_Format, m_MipCount) : 0;
            const int64_t expected = sliceSize * (valid ? m_Depth : 0);
            ReadPixelData(transfer, count, valid, expected, 0, "Texture2DArray");
            m_SliceSize = m_Pixels != nullptr ? static_cast<int32_t>(sliceSize) : 0;
        }
        transfer.EndTypeless();
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Texture2DArray)
