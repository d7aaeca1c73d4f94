// Texture3D and Texture2DArray: twins that keep all their levels in one plain buffer.
#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/shaders/GraphicsCaps.h"
#include "Runtime/textures/ImageConversion.h"
#include "Runtime/textures/ImageView.h"
#include "Runtime/textures/Texture2DArray.h"
#include "Runtime/textures/Texture3D.h"

VORLA_IMPLEMENT_OBJECT_CLASS(Texture3D)
VORLA_REGISTER_ENGINE_CLASS(Texture3D, nullptr, nullptr, nullptr);
VORLA_IMPLEMENT_OBJECT_CLASS(Texture2DArray)
VORLA_REGISTER_ENGINE_CLASS(Texture2DArray, nullptr, nullptr, nullptr);

namespace {
constexpr int kMaxVolumeSide = 2048;
constexpr int kMaxArraySide = 16384;
constexpr int64_t kMaxPixelBytes = int64_t(1) << 31;

GfxDevice* DevicePtr()
{
    return IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
}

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

// What the volume and the array share, over their members of the same names; Pixels is
// the buffer (m_VolumeData, m_SliceData).
template <class T> struct LayeredTextureOps
{
    static void Awake(T& texture, int mode)
    {
        if (texture.Pixels() != nullptr || (mode & ~4) != 0)
            texture.UploadTexture(false);
    }
    static bool CanReload(const T& texture)
    {
        if (texture.Pixels() != nullptr)
            return true;
        PersistentManager* manager = GetPersistentManagerPtr();
        return texture.IsPersistent() && manager != nullptr && manager->IsObjectAvailable(texture.GetInstanceID());
    }
    static void Unload(T& texture)
    {
        if (!texture.m_IsUploaded)
            return;
        GfxDevice* device = DevicePtr();
        if (device != nullptr)
            device->DeleteTexture(texture.GetTextureID());
        texture.m_IsUploaded = false;
        texture.SetDeviceMemory(device, 0);
    }
    // Readable: uploaded again from the buffer. Otherwise read back from its file, keeping
    // the sampler settings set since the load.
    static void Reload(T& texture)
    {
        if (texture.m_IsReadable) {
            texture.UploadTexture(true);
            return;
        }
        if (texture.IsPersistent()) {
            const GLTextureSettings settings = texture.GetSettings();
            if (PersistentManager* manager = GetPersistentManagerPtr())
                manager->ReloadFromDisk(&texture);
            texture.GetSettings() = settings;
        }
        texture.ApplySettings();
    }
    // Level 0 of the first slice into the destination.
    static bool Extract(const T& texture, ImageView& destination, unsigned blitMode)
    {
        uint8_t* data = texture.Pixels();
        if (data == nullptr)
            return false;
        const int width = texture.m_Width, height = texture.m_Height;
        const TextureFormat format = texture.m_Format;
        BlitImage(destination, ImageView(width, height, GetRowBytesFromWidthAndFormat(width, format), format, data),
                  blitMode);
        return true;
    }
};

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

Texture3D::Texture3D(MemoryLabel label, CreationMode mode) : Texture(label, mode) {}

Texture3D::~Texture3D()
{
    FreeVolumeData();
}

void Texture3D::FreeVolumeData()
{
    FreePixels(m_VolumeData);
}

void Texture3D::CleanupOnMainThread()
{
    UnloadFromGPU(true);
    Super::CleanupOnMainThread();
}

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings = GLTextureSettings();
}

void Texture3D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    LayeredTextureOps<Texture3D>::Awake(*this, mode);
}

bool Texture3D::CanReload() const
{
    return LayeredTextureOps<Texture3D>::CanReload(*this);
}

void Texture3D::UnloadFromGPU(bool)
{
    LayeredTextureOps<Texture3D>::Unload(*this);
}

void Texture3D::ReloadToGPU()
{
    LayeredTextureOps<Texture3D>::Reload(*this);
}

bool Texture3D::ExtractImage(ImageView& destination, unsigned blitMode, bool, int)
{
    return LayeredTextureOps<Texture3D>::Extract(*this, destination, blitMode);
}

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
    FreeVolumeData();
    UnloadFromGPU(true);
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    m_VolumeData = data;
    m_DataSize = static_cast<uint32_t>(dataSize);
    SetTexelSize(m_TexelSizeX, m_TexelSizeY, width, height);
    return true;
}

void Texture3D::Apply(bool updateMipmaps)
{
    if (updateMipmaps)
        RebuildMipMap();
    UploadTexture(false);
}

void Texture3D::UploadTexture(bool force)
{
    GfxDevice* device = DevicePtr();
    // Nothing to send without pixels (a volume that is not readable gave them up).
    if (device == nullptr || !GetGraphicsCapabilities().has3DTextures || m_VolumeData == nullptr)
        return;
    const uint32_t flags = (force || !m_IsUploaded) ? 2 : 0;
    device->UploadTexture3D(m_TextureID, m_VolumeData, m_DataSize, m_Width, m_Height, m_Depth, m_Format, m_MipCount,
                            flags);
    SetDeviceMemory(device, static_cast<int64_t>(m_DataSize));
    RegisterTextureID(m_TextureID, this);
    ApplySettings();
    device->SetTextureName(m_TextureID, GetName());
    m_IsUploaded = true;
    if (!m_IsReadable) {
        FreeVolumeData();
        m_DataSize = 0;
    }
}

void Texture3D::RebuildMipMap()
{
    if (m_MipCount <= 1 || m_VolumeData == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format)) {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    GenerateMipLevels(m_VolumeData, m_Width, m_Height, m_Depth, m_Format);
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
        int32_t count = m_VolumeData != nullptr ? static_cast<int32_t>(m_DataSize) : 0;
        transfer.TransferTypeless(&count, "image data");
        if constexpr (TransferFunction::IsWriting()) {
            transfer.WriteTypelessData(count, m_VolumeData);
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
            FreeVolumeData();
            UnloadFromGPU(true);
            m_VolumeData = ReadStoredPixels(transfer, count, valid && expected < kMaxPixelBytes, expected,
                                            valid ? GetTextureFormatPixelSize(m_Format) : 0, "Texture3D", *this);
            m_DataSize = m_VolumeData != nullptr ? static_cast<uint32_t>(count) : 0;
            if (!valid) {
                m_Width = m_Height = m_Depth = 0;
                m_MipCount = 1;
                m_Format = kTexFormatARGB32;
            }
            SetTexelSize(m_TexelSizeX, m_TexelSizeY, m_Width, m_Height);
        }
        transfer.EndTypeless();
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Texture3D)

// ---- Texture2DArray ----

Texture2DArray::Texture2DArray(MemoryLabel label, CreationMode mode) : Texture(label, mode) {}

Texture2DArray::~Texture2DArray()
{
    FreeSliceData();
}

void Texture2DArray::FreeSliceData()
{
    FreePixels(m_SliceData);
}

void Texture2DArray::CleanupOnMainThread()
{
    UnloadFromGPU(true);
    Super::CleanupOnMainThread();
}

void Texture2DArray::Reset()
{
    Super::Reset();
    m_TextureSettings = GLTextureSettings();
}

void Texture2DArray::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    LayeredTextureOps<Texture2DArray>::Awake(*this, mode);
}

bool Texture2DArray::CanReload() const
{
    return LayeredTextureOps<Texture2DArray>::CanReload(*this);
}

void Texture2DArray::UnloadFromGPU(bool)
{
    LayeredTextureOps<Texture2DArray>::Unload(*this);
}

void Texture2DArray::ReloadToGPU()
{
    LayeredTextureOps<Texture2DArray>::Reload(*this);
}

bool Texture2DArray::ExtractImage(ImageView& destination, unsigned blitMode, bool, int)
{
    return LayeredTextureOps<Texture2DArray>::Extract(*this, destination, blitMode);
}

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
    FreeSliceData();
    UnloadFromGPU(true);
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    m_SliceData = data;
    m_DataSize = static_cast<uint32_t>(dataSize);
    m_SliceSize = static_cast<int32_t>(sliceSize);
    SetTexelSize(m_TexelSizeX, m_TexelSizeY, width, height);
    return true;
}

void Texture2DArray::Apply(bool updateMipmaps)
{
    if (updateMipmaps)
        RebuildMipMap();
    UploadTexture(false);
}

void Texture2DArray::UploadTexture(bool force)
{
    GfxDevice* device = DevicePtr();
    if (device == nullptr || !GetGraphicsCapabilities().has2DArrayTextures || m_SliceData == nullptr ||
        m_SliceSize == 0)
        return;
    const uint32_t flags = (force || !m_IsUploaded) ? 2 : 0;
    device->UploadTexture2DArray(m_TextureID, m_SliceData, static_cast<size_t>(m_SliceSize), m_Width, m_Height, m_Depth,
                                 m_Format, m_MipCount, flags, GetActiveTextureColorSpace());
    SetDeviceMemory(device, static_cast<int64_t>(m_SliceSize) * m_Depth);
    RegisterTextureID(m_TextureID, this);
    ApplySettings();
    device->SetTextureName(m_TextureID, GetName());
    m_IsUploaded = true;
}

void Texture2DArray::RebuildMipMap()
{
    if (m_MipCount <= 1 || m_SliceData == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format)) {
        ErrorStringObject("Rebuilding mipmaps of compressed 2DArray textures is not supported", GetInstanceID());
        return;
    }
    for (int slice = 0; slice < m_Depth; ++slice)
        GenerateMipLevels(m_SliceData + static_cast<size_t>(slice) * m_SliceSize, m_Width, m_Height, 1, m_Format);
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
        int32_t count = m_SliceData != nullptr ? static_cast<int32_t>(m_DataSize) : 0;
        transfer.TransferTypeless(&count, "image data");
        if constexpr (TransferFunction::IsWriting()) {
            transfer.WriteTypelessData(count, m_SliceData);
        } else if constexpr (TransferFunction::IsReading()) {
            const auto inRange = [](int side) { return side >= 1 && side <= kMaxArraySide && IsPowerOfTwoSide(side); };
            const bool valid = inRange(m_Width) && inRange(m_Height) && m_Depth >= 1 &&
                               IsValidTextureFormat(m_Format) && m_MipCount >= 1 &&
                               m_MipCount <= CalculateMipMapCount3D(m_Width, m_Height, 1);
            const int64_t sliceSize = valid ? CalculateImageMipMapSize(m_Width, m_Height, m_Format, m_MipCount) : 0;
            const int64_t expected = sliceSize * (valid ? m_Depth : 0);
            FreeSliceData();
            UnloadFromGPU(true);
            m_SliceData = ReadStoredPixels(transfer, count, valid && expected < kMaxPixelBytes, expected, 0,
                                           "Texture2DArray", *this);
            m_DataSize = m_SliceData != nullptr ? static_cast<uint32_t>(count) : 0;
            m_SliceSize = m_SliceData != nullptr ? static_cast<int32_t>(sliceSize) : 0;
            if (!valid) {
                m_Width = m_Height = m_Depth = 0;
                m_MipCount = 1;
                m_Format = kTexFormatARGB32;
            }
            SetTexelSize(m_TexelSizeX, m_TexelSizeY, m_Width, m_Height);
        }
        transfer.EndTypeless();
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Texture2DArray)
