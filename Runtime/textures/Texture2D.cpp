#include "Runtime/textures/Texture2D.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <stb/stb_dxt.h>

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageConversion.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/textures/ImageDecoder.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/TextureDevicePtr.h"

VORLA_IMPLEMENT_OBJECT_CLASS(Texture2D)
VORLA_REGISTER_ENGINE_CLASS(Texture2D, nullptr, nullptr, nullptr);

namespace {
constexpr int kMaxTextureSide = 16384;

// The levels a CPU copy really holds: its mip count comes from the GPU size, which may
// be larger than the data's own size (2x2 DXT data rounds to 4x4, 509 to 512), while a
// mip-mapped buffer holds only the chain of the data's own size.
int StoredLevelCount(const SharedTextureData& data)
{
    return std::max(1, std::min(data.GetMipCount(), CalculateMipMapCount3D(data.GetWidth(), data.GetHeight(), 1)));
}

bool IsSideInRange(int side)
{
    return static_cast<uint32_t>(side) <= kMaxTextureSide;
}

// The mount folder ("archive:/<folder>") of the serialized file being read when that file
// lies inside a mounted archive, else empty. Readers hold the persistent manager's lock,
// which guards its active file and path table.
EngineString ArchiveFolderOfFileBeingRead()
{
    static const char kPrefix[] = "archive:/";
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr || manager->GetActiveReadFileIndex() < 0)
        return EngineString();
    const EngineString path = manager->PathIndexToPathName(manager->GetActiveReadFileIndex());
    if (std::strncmp(path.c_str(), kPrefix, sizeof(kPrefix) - 1) != 0)
        return EngineString();
    // A file directly under "archive:/" belongs to an archive mounted without a folder,
    // which has no folder of its own to confine reads to.
    const char* folder = path.c_str() + sizeof(kPrefix) - 1;
    const char* slash = std::strchr(folder, '/');
    if (slash == nullptr || slash == folder)
        return EngineString();
    return EngineString(path.c_str(), static_cast<size_t>(slash - path.c_str()));
}

void ReleaseData(SharedTextureData*& data)
{
    if (data != nullptr)
        data->Release();
    data = nullptr;
}

// Hands a reference to the device, which releases it when it is done with the pixels.
void HandToDevice(SharedTextureData* data)
{
    if (data == nullptr)
        return;
    if (GfxDevice* device = PresentTextureDevice())
        device->ReleaseSharedTextureData(data);
    else
        data->Release();
}

bool ImageSizeFits(int64_t imageSize, int64_t imageCount, TextureFormat format)
{
    const int64_t total = imageSize * imageCount;
    return total <= INT_MAX && total + GetTextureDataPadding(format) <= INT_MAX;
}
} // namespace

Texture2D::Texture2D(MemoryLabel label, CreationMode mode) : Texture(label, mode)
{
    GfxDevice* device = GetUnderlyingGfxDevicePtr();
    if (device == nullptr && IsGfxDevicePresent())
        device = &GetGfxDevice();
    if (device != nullptr)
        m_UnscaledTextureID = device->AllocateTextureID();
}

Texture2D::~Texture2D()
{
    ReleaseData(m_TexData);
}

void Texture2D::CleanupOnMainThread()
{
    UnloadFromGPU(true);
    if (m_UnscaledTextureID != 0) {
        UnregisterTextureID(m_UnscaledTextureID);
        if (GfxDevice* device = PresentTextureDevice())
            device->FreeTextureID(m_UnscaledTextureID);
        m_UnscaledTextureID = 0;
    }
    Super::CleanupOnMainThread();
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings = GLTextureSettings();
}

MemoryLabel Texture2D::TextureDataLabel() const
{
    return GetMemoryLabel() == kMemLabelTextureCache ? kMemLabelTextureCache : kMemLabelTexture;
}

TextureFormat Texture2D::GetTextureFormatOrDefault() const
{
    const TextureFormat format = m_TexData != nullptr ? m_TexData->GetFormat() : m_TextureFormat;
    return format == -1 ? kTexFormatARGB32 : format;
}

TextureID Texture2D::GetUnscaledTextureID() const
{
    return m_IsUnscaledUploaded ? m_UnscaledTextureID : m_TextureID;
}

bool Texture2D::IsNPOTUsable() const
{
    return IsNPOTUsable2D(GetTextureFormatOrDefault(), HasMipMap());
}

bool Texture2D::CanReload() const
{
    if (m_IsUnreloadable)
        return false;
    if (m_TexData != nullptr || m_IsReadable)
        return true;
    // The pixels are only in the file: it must still hold the texture.
    PersistentManager* manager = GetPersistentManagerPtr();
    return IsPersistent() && manager != nullptr && manager->IsObjectAvailable(GetInstanceID());
}

void Texture2D::DropTextureData()
{
    ReleaseData(m_TexData);
}

void Texture2D::UnshareTextureData()
{
    if (m_TexData == nullptr || m_TexData->GetRefCount() == 1)
        return;
    SharedTextureData* copy = m_TexData->Clone();
    if (copy == nullptr) {
        ErrorStringObject("Out of memory copying texture pixels", GetInstanceID());
        return;
    }
    m_TexData->Release();
    m_TexData = copy;
}

bool Texture2D::GetImage(ImageView& view, int imageIndex, int mipLevel)
{
    if (m_TexData == nullptr)
        return false;
    UnshareTextureData();
    return m_TexData->GetImage(view, imageIndex, mipLevel);
}

bool Texture2D::InitTexture(int width, int height, TextureFormat format, int flags, int imageCount, int mipCount,
                            intptr_t nativeTexture)
{
    if (!IsSideInRange(width) || !IsSideInRange(height)) {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format)) {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mipmapped = (flags & kTextureCreateMipMap) != 0;
    int imageSize;
    if (mipCount != -1) {
        imageSize =
            mipmapped ? CalculateMipChainSize(width, height, format) : CalculateImageSize(width, height, format);
    } else if (mipmapped) {
        mipCount = CalculateMipMapCount3D(GetGPUSize(width, true, format), GetGPUSize(height, true, format), 1);
        imageSize = CalculateMipChainSize(width, height, format);
    } else {
        mipCount = 1;
        imageSize = CalculateImageSize(width, height, format);
    }
    if (imageCount < 1 || !ImageSizeFits(imageSize, imageCount, format))
        return false;
    if (nativeTexture != 0) {
        if (GfxDevice* device = PresentTextureDevice())
            device->RegisterNativeTexture(m_TextureID, nativeTexture, kTexDim2D);
        flags |= kTextureCreateNative;
    }
    DropTextureData();
    if ((flags & kTextureCreateKeepGPU) == 0)
        UnloadFromGPU(true);
    m_CreationFlags = flags;
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_GPUWidth = GetGPUSize(width, mipmapped, format);
    m_GPUHeight = GetGPUSize(height, mipmapped, format);
    m_MipCount = (mipCount >= 1 && mipCount <= CalculateMipMapCount3D(m_GPUWidth, m_GPUHeight, 1)) ? mipCount : 1;
    if ((flags & kTextureCreateNative) == 0) {
        const int dataFlags =
            kSharedTextureDataAllocate | ((flags & kTextureCreateNoFill) ? 0 : kSharedTextureDataFill);
        m_TexData = new SharedTextureData(TextureDataLabel(), width, height, format, imageSize, imageCount, m_MipCount,
                                          dataFlags);
        if (m_TexData->IsAllocationFailed()) {
            ErrorStringObject(
                FormatString("Out of memory allocating the pixels of a %dx%d texture", width, height).c_str(),
                GetInstanceID());
            DropTextureData();
            return false;
        }
    }
    m_TexelSizeX = m_GPUWidth > 0 ? 1.0f / static_cast<float>(m_GPUWidth) : 1.0f;
    m_TexelSizeY = m_GPUHeight > 0 ? 1.0f / static_cast<float>(m_GPUHeight) : 1.0f;
    m_IsPowerOfTwo = IsPowerOfTwoSize(width) && IsPowerOfTwoSize(height);
    return true;
}

bool Texture2D::PrepareUploadData(SharedTextureData*& main, SharedTextureData*& unscaled)
{
    if (m_TextureDimension == 1)
        m_TextureDimension = kTexDim2D;
    const TextureFormat format = m_TexData->GetFormat();
    const int width = m_TexData->GetWidth(), height = m_TexData->GetHeight();
    const int block = GetTextureFormatBlockSize(format);
    const bool pot = IsPowerOfTwoSize(width) && IsPowerOfTwoSize(height);
    if (width % block == 0 && height % block == 0 && (pot || IsNPOTUsable())) {
        m_TexData->AddRef();
        m_TexData->AddRef();
        main = m_TexData;
        unscaled = m_TexData;
        m_TexelSizeX = 1.0f / static_cast<float>(width);
        m_TexelSizeY = 1.0f / static_cast<float>(height);
        return true;
    }
    const bool mipmapped = HasMipMap();
    const bool compressed = IsCompressedTextureFormat(format);
    const int gpuWidth = GetGPUSize(width, mipmapped, format), gpuHeight = GetGPUSize(height, mipmapped, format);
    const int levels = mipmapped ? CalculateMipMapCount3D(gpuWidth, gpuHeight, 1) : 1;
    const int imageCount = m_TexData->GetImageCount();
    auto makeData = [&](TextureFormat f) {
        const int size =
            mipmapped ? CalculateMipChainSize(gpuWidth, gpuHeight, f) : CalculateImageSize(gpuWidth, gpuHeight, f);
        return new SharedTextureData(kMemLabelTexture, gpuWidth, gpuHeight, f, size, imageCount, levels,
                                     kSharedTextureDataAllocate | kSharedTextureDataFill);
    };
    const bool padOnly = m_LightmapFormat == 6;
    SharedTextureData* rescaled = padOnly ? nullptr : makeData(compressed ? kTexFormatRGBA32 : format);
    SharedTextureData* padded = makeData(format);
    if ((rescaled != nullptr && !rescaled->HasData()) || !padded->HasData()) {
        ErrorStringObject(
            FormatString("Out of memory preparing the %dx%d upload of texture '%s'", gpuWidth, gpuHeight, GetName())
                .c_str(),
            GetInstanceID());
        ReleaseData(rescaled);
        ReleaseData(padded);
        return false;
    }
    TextureImageSet source;
    source.data = m_TexData->GetData();
    source.format = format;
    source.imageSize = static_cast<size_t>(m_TexData->GetImageSize());
    TextureImageSet paddedSet, rescaledSet;
    paddedSet.data = padded->GetData();
    paddedSet.format = format;
    paddedSet.imageSize = static_cast<size_t>(padded->GetImageSize());
    if (rescaled != nullptr) {
        rescaledSet.data = rescaled->GetData();
        rescaledSet.format = rescaled->GetFormat();
        rescaledSet.imageSize = static_cast<size_t>(rescaled->GetImageSize());
    }
    MakeGPUSizedImages(source, width, height, StoredLevelCount(*m_TexData), imageCount, gpuWidth, gpuHeight,
                       std::min(levels, m_MipCount), paddedSet, rescaledSet);
    if (padOnly) {
        main = padded;
        m_TexData->AddRef();
        unscaled = m_TexData;
    } else {
        main = rescaled;
        unscaled = padded;
    }
    return true;
}

void Texture2D::UploadTexture(bool force)
{
    if (m_TexData == nullptr) {
        ErrorStringObject("No texture data available to upload", GetInstanceID());
        return;
    }
    if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0 || !m_TexData->HasData())
        return;
    SharedTextureData* main = nullptr;
    SharedTextureData* unscaled = nullptr;
    if (!PrepareUploadData(main, unscaled))
        return;
    if (m_LightmapFormat == 6) {
        m_GPUWidth = main->GetWidth();
        m_GPUHeight = main->GetHeight();
        m_TexelSizeX = 1.0f / static_cast<float>(m_GPUWidth);
        m_TexelSizeY = 1.0f / static_cast<float>(m_GPUHeight);
    }
    GfxDevice* device = PresentTextureDevice();
    const int colorSpace = GetActiveTextureColorSpace();
    uint32_t flags = (force || !m_IsUploaded) ? 3 : 1;
    if (m_CreationFlags & kTextureCreateUploadFlag4)
        flags |= 4;
    if (m_IsReadable)
        flags |= 16;
    int64_t bytes = 0;
    bytes += UploadTexture2DData({m_TextureID, main->GetData(), static_cast<size_t>(main->GetImageSize()),
                                  main->GetWidth(), main->GetHeight(), main->GetMipCount(), main->GetFormat(), flags,
                                  m_LightmapFormat, colorSpace, GetMasterTextureLimit(), device});
    RegisterTextureID(m_TextureID, this);
    m_TextureSettings.Apply(m_TextureID, GetDimension(), main->GetMipCount() > 1, colorSpace, GetCompareMode(),
                            !IsPowerOfTwoSize(main->GetWidth()) || !IsPowerOfTwoSize(main->GetHeight()));
    m_IsUploaded = true;
    HandToDevice(main);

    const int dataWidth = m_TexData->GetWidth(), dataHeight = m_TexData->GetHeight();
    if ((dataWidth != m_GPUWidth || dataHeight != m_GPUHeight) && m_LightmapFormat != 6) {
        uint32_t unscaledFlags = (force || !m_IsUnscaledUploaded) ? 3 : 1;
        if (m_CreationFlags & kTextureCreateUploadFlag4)
            unscaledFlags |= 4;
        m_IsUnscaledUploaded = true;
        const TextureID id = GetUnscaledTextureID();
        bytes += UploadTexture2DData({id, unscaled->GetData(), static_cast<size_t>(unscaled->GetImageSize()),
                                      unscaled->GetWidth(), unscaled->GetHeight(), unscaled->GetMipCount(),
                                      unscaled->GetFormat(), unscaledFlags, m_LightmapFormat, colorSpace,
                                      GetMasterTextureLimit(), device});
        RegisterTextureID(id, this);
        m_TextureSettings.Apply(id, GetDimension(), unscaled->GetMipCount() > 1, colorSpace, GetCompareMode(),
                                !IsPowerOfTwoSize(unscaled->GetWidth()) || !IsPowerOfTwoSize(unscaled->GetHeight()));
        HandToDevice(unscaled);
    } else {
        unscaled->Release();
    }
    SetDeviceMemory(device, bytes);
    if (device != nullptr)
        device->SetTextureName(m_TextureID, GetName());
    if (!m_IsReadable)
        DropTextureData();
}

void Texture2D::ApplySettings()
{
    const TextureFormat format = GetTextureFormatOrDefault();
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    if ((IsHalfFormat(format) && !caps.hasFloatTextureFilteringHalf) ||
        (IsFloatFormat(format) && !caps.hasFloatTextureFiltering))
        m_TextureSettings.m_FilterMode = 0;
    const int colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(m_TextureID, GetDimension(), HasMipMap(), colorSpace, GetCompareMode(), !m_IsPowerOfTwo);
    if (m_IsUnscaledUploaded)
        m_TextureSettings.Apply(GetUnscaledTextureID(), GetDimension(), HasMipMap(), colorSpace, GetCompareMode(),
                                !m_IsPowerOfTwo);
}

void Texture2D::UnloadFromGPU(bool force)
{
    if (m_IsUnreloadable && !force)
        return;
    GfxDevice* device = PresentTextureDevice();
    if ((m_CreationFlags & kTextureCreateNative) && device != nullptr)
        device->UnregisterNativeTexture(m_TextureID);
    if (m_IsUploaded) {
        if (device != nullptr)
            device->DeleteTexture(m_TextureID);
        m_IsUploaded = false;
    }
    if (m_IsUnscaledUploaded) {
        if (device != nullptr)
            device->DeleteTexture(GetUnscaledTextureID());
        m_IsUnscaledUploaded = false;
    }
    SetDeviceMemory(device, 0);
}

void Texture2D::ReloadToGPU()
{
    if (m_IsUnreloadable)
        return;
    if (m_TexData != nullptr || m_IsReadable) {
        UploadTexture(true);
    } else if (IsPersistent()) {
        // Without a CPU copy the pixels come from the file again; its awake step uploads
        // them. The sampler settings set since the load are kept over the stored ones.
        const GLTextureSettings settings = m_TextureSettings;
        if (PersistentManager* manager = GetPersistentManagerPtr())
            manager->ReloadFromDisk(this);
        m_TextureSettings = settings;
    }
    ApplySettings();
}

void Texture2D::FillUploadRequest(AsyncUploadRequest& request)
{
    const TextureFormat format = m_TextureFormat;
    const int width = m_Width, height = m_Height;
    request.wrap = m_TextureSettings.m_WrapMode;
    request.imageCount = m_TexData != nullptr ? m_TexData->GetImageCount() : 1;
    request.imageSize =
        m_TexData != nullptr
            ? static_cast<uint32_t>(m_TexData->GetImageSize())
            : static_cast<uint32_t>(CalculateImageMipMapSize(width, height, format, std::max(m_MipCount, 1)));
    if (width <= 0 || height <= 0 || !IsValidTextureFormat(format))
        return;
    // The same test as the synchronous upload's: block-multiple sides of a usable size are
    // uploaded as read.
    const int block = GetTextureFormatBlockSize(format);
    const bool pot = IsPowerOfTwoSize(width) && IsPowerOfTwoSize(height);
    if (width % block == 0 && height % block == 0 && (pot || IsNPOTUsable())) {
        m_TexelSizeX = 1.0f / static_cast<float>(width);
        m_TexelSizeY = 1.0f / static_cast<float>(height);
        return;
    }
    const bool mipmapped = HasMipMap();
    const int gpuWidth = GetGPUSize(width, mipmapped, format), gpuHeight = GetGPUSize(height, mipmapped, format);
    const int levels = mipmapped ? CalculateMipMapCount3D(gpuWidth, gpuHeight, 1) : 1;
    auto describe = [&](AsyncUploadPart& part, TextureFormat f) {
        part.format = f;
        part.width = gpuWidth;
        part.height = gpuHeight;
        part.mipCount = levels;
        part.imageSize = static_cast<uint32_t>(mipmapped ? CalculateMipChainSize(gpuWidth, gpuHeight, f)
                                                         : CalculateImageSize(gpuWidth, gpuHeight, f));
    };
    request.hasParts = true;
    request.padOnly = m_LightmapFormat == 6;
    describe(request.firstPart, request.padOnly || !IsCompressedTextureFormat(format) ? format : kTexFormatRGBA32);
    describe(request.secondPart, format);
    if ((width != m_GPUWidth || height != m_GPUHeight) && m_LightmapFormat != 6) {
        request.uploadSecond = true;
        m_IsUnscaledUploaded = true;
        request.secondTextureID = GetUnscaledTextureID();
    }
    if (request.padOnly) {
        m_GPUWidth = gpuWidth;
        m_GPUHeight = gpuHeight;
        m_TexelSizeX = 1.0f / static_cast<float>(gpuWidth);
        m_TexelSizeY = 1.0f / static_cast<float>(gpuHeight);
    }
}

void Texture2D::QueueStreamedUpload()
{
    AsyncUploadManager& manager = GetAsyncUploadManager();
    AsyncUploadRequest* request = manager.AcquireUploadRequest();
    request->textureID = GetTextureID();
    request->dataSize = m_StreamData.size;
    request->width = m_Width;
    request->height = m_Height;
    request->format = m_TextureFormat;
    request->mipCount = m_MipCount;
    request->dimension = kTexDim2D;
    request->filter = m_TextureSettings.m_FilterMode;
    request->wrap = m_TextureSettings.m_WrapMode;
    request->anisoLevel = m_TextureSettings.m_Aniso;
    request->mipBias = m_TextureSettings.m_MipBias;
    request->colorSpace = m_ColorSpace;
    request->fileOffset = m_StreamData.offset;
    request->filePath = m_StreamData.path.c_str();
    request->archiveFolder = m_StreamArchive.c_str();
    request->name = GetName();
    FillUploadRequest(*request);
    m_UploadRequest = request;
    m_UploadTicket = manager.QueueUploadRequest(request);
    m_IsUploaded = true;
}

void Texture2D::AwakeOnLoadingThread()
{
    Super::AwakeOnLoadingThread();
    m_UploadQueuedOnRead = false;
    if (m_StreamData.path.empty())
        return;
    // The reads and uploads start while the loading thread goes on; the awake step on the
    // main thread only waits for what is left.
    QueueStreamedUpload();
    m_UploadQueuedOnRead = true;
}

void Texture2D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (mode & 32)
        return;
    if (!m_StreamData.path.empty()) {
        const bool queuedOnRead = m_UploadQueuedOnRead;
        m_UploadQueuedOnRead = false;
        if (!queuedOnRead) {
            // Not read from a file (the description was set in code): queued now and
            // uploaded by the frames.
            DropTextureData();
            QueueStreamedUpload();
            SetDeviceMemory(PresentTextureDevice(), static_cast<int64_t>(m_StreamData.size));
            return;
        }
        RegisterTextureID(m_TextureID, this);
        if ((m_Width != m_GPUWidth || m_Height != m_GPUHeight) && m_LightmapFormat != 6)
            RegisterTextureID(GetUnscaledTextureID(), this);
        // The texture is usable once it wakes: what the frames have not uploaded yet is
        // read and uploaded now. A failed read completes the request as well.
        if (m_UploadRequest->completionTicket.load() == m_UploadTicket && IsGfxDevicePresent())
            GetGfxDevice().SyncAsyncResourceUpload(m_TextureID, reinterpret_cast<uint64_t>(m_UploadRequest),
                                                   m_UploadTicket, Texture::GetAsyncUploadBufferSizeMB());
        SetDeviceMemory(PresentTextureDevice(), static_cast<int64_t>(m_StreamData.size));
        DropTextureData();
        return;
    }
    if (m_TexData != nullptr)
        UploadTexture(false);
}

void Texture2D::SetStreamData(const StreamingInfo& info)
{
    m_StreamData = info;
    if (m_TexData != nullptr && m_TexData->HasData()) {
        SharedTextureData* description = new SharedTextureData(
            TextureDataLabel(), m_TexData->GetWidth(), m_TexData->GetHeight(), m_TexData->GetFormat(),
            m_TexData->GetImageSize(), m_TexData->GetImageCount(), m_TexData->GetMipCount(), 0);
        DropTextureData();
        m_TexData = description;
    }
}

void Texture2D::RebuildMipMap()
{
    if ((m_CreationFlags & kTextureCreateMipMap) == 0 && !HasMipMap())
        return;
    if (m_TexData == nullptr || !m_TexData->HasData())
        return;
    const TextureFormat format = m_TexData->GetFormat();
    if (IsCompressedTextureFormat(format)) {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    UnshareTextureData();
    for (int image = 0; image < m_TexData->GetImageCount(); ++image)
        GenerateMipLevels(m_TexData->GetData() + static_cast<size_t>(image) * m_TexData->GetImageSize(),
                          m_TexData->GetWidth(), m_TexData->GetHeight(), 1, format);
}

void Texture2D::UploadWithNewMipMaps()
{
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UploadAsIs()
{
    UploadTexture(false);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable) {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    const TextureFormat format = GetTextureFormatOrDefault();
    if (IsCompressedTextureFormat(format) || !updateMipmaps)
        UploadAsIs();
    else
        UploadWithNewMipMaps();
}

bool Texture2D::LoadRawTextureData(const uint8_t* bytes, size_t length)
{
    // Without a CPU copy there is nothing to fill.
    if (m_TexData == nullptr || !m_TexData->HasData())
        return false;
    if (bytes == nullptr || length < static_cast<size_t>(m_TexData->GetImageSize()))
        return false;
    UnshareTextureData();
    std::memcpy(m_TexData->GetData(), bytes, static_cast<size_t>(m_TexData->GetImageSize()));
    return true;
}

namespace {
// The 8x8 question mark shown for image bytes that do not decode.
const char kPlaceholderRows[8][9] = {"WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW",
                                     "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW"};

// Compresses RGBA32 levels into DXT5 blocks (4x4 blocks, edges repeated).
void CompressLevelToDXT5(const uint8_t* rgba, int width, int height, uint8_t* blocks)
{
    for (int by = 0; by < (height + 3) / 4; ++by) {
        for (int bx = 0; bx < (width + 3) / 4; ++bx) {
            uint8_t block[64];
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x) {
                    const int sx = std::min(bx * 4 + x, width - 1), sy = std::min(by * 4 + y, height - 1);
                    std::memcpy(block + (y * 4 + x) * 4, rgba + (static_cast<size_t>(sy) * width + sx) * 4, 4);
                }
            }
            stb_compress_dxt_block(blocks, block, 1, STB_DXT_NORMAL);
            blocks += 16;
        }
    }
}
} // namespace

bool Texture2D::DecodeImageIntoTexture(const uint8_t* bytes, size_t length, bool jpeg, bool compress)
{
    PngDecoder png;
    JpegDecoder jpegDecoder;
    ImageDecoder& decoder = jpeg ? static_cast<ImageDecoder&>(jpegDecoder) : static_cast<ImageDecoder&>(png);
    decoder.SetMemorySource(bytes, length);
    if (decoder.IsFailed())
        return false;
    const int width = decoder.GetWidth(), height = decoder.GetHeight();
    const TextureFormat target = jpeg ? kTexFormatRGB24 : kTexFormatARGB32;
    const TextureFormat format = compress ? kTexFormatDXT5 : target;
    const bool mipmapped = (m_CreationFlags & kTextureCreateMipMap) || HasMipMap();
    if (!(m_TexData != nullptr && m_TexData->HasData() && m_TexData->GetWidth() == width &&
          m_TexData->GetHeight() == height && m_TexData->GetFormat() == format)) {
        if (!InitTexture(width, height, format, (mipmapped ? kTextureCreateMipMap : 0) | kTextureCreateNoFill, 1, -1,
                         0))
            return false;
    }
    if (!compress) {
        ImageView view;
        if (!GetImage(view, 0, 0))
            return false;
        decoder.Decode(view.GetImageData(), view.GetRowBytes(), true, target);
        return !decoder.IsFailed();
    }
    // Decode into RGBA32 scratch levels, then compress each into the DXT5 chain.
    const int levels = mipmapped ? StoredLevelCount(*m_TexData) : 1;
    const int scratchSize = mipmapped ? CalculateImageMipMapSize(width, height, kTexFormatRGBA32, levels)
                                      : CalculateImageSize(width, height, kTexFormatRGBA32);
    if (scratchSize <= 0 || scratchSize == INT_MAX)
        return false;
    uint8_t* scratch = static_cast<uint8_t*>(VORLA_MALLOC_NULL(kMemLabelTempAlloc, static_cast<size_t>(scratchSize)));
    if (scratch == nullptr) {
        ErrorStringObject("Out of memory decoding an image", GetInstanceID());
        return false;
    }
    decoder.Decode(scratch, width * 4, true, kTexFormatRGBA32);
    const bool ok = !decoder.IsFailed();
    if (ok) {
        if (mipmapped)
            GenerateMipLevels(scratch, width, height, 1, kTexFormatRGBA32);
        UnshareTextureData();
        for (int level = 0; level < levels; ++level) {
            const int lw = std::max(width >> level, 1), lh = std::max(height >> level, 1);
            CompressLevelToDXT5(scratch + CalculateImageMipMapSize(width, height, kTexFormatRGBA32, level), lw, lh,
                                m_TexData->GetData() + CalculateImageMipMapSize(width, height, kTexFormatDXT5, level));
        }
    }
    VORLA_FREE(kMemLabelTempAlloc, scratch);
    return ok;
}

bool Texture2D::LoadImage(const uint8_t* bytes, size_t length, bool compress, bool makeNoLongerReadable)
{
    UnshareTextureData();
    const bool dxt = compress && GetGraphicsCapabilities().hasS3TCCompression;
    bool decoded = false;
    if (bytes != nullptr && length > 0) {
        if (bytes[0] == 0xFF)
            decoded = DecodeImageIntoTexture(bytes, length, true, dxt);
        else if (bytes[0] == 0x89)
            decoded = DecodeImageIntoTexture(bytes, length, false, dxt);
    }
    if (!decoded) {
        if (!InitTexture(8, 8, kTexFormatRGB24, 0, 1, -1, 0))
            return false;
        uint8_t* p = m_TexData->GetData();
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x, p += 3) {
                const bool red = kPlaceholderRows[y][x] == 'R';
                p[0] = 0xFF;
                p[1] = red ? 0x00 : 0xFF;
                p[2] = red ? 0x00 : 0xFF;
            }
        }
    }
    if (makeNoLongerReadable) {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    return true;
}

bool Texture2D::LoadImageAndUpload(const uint8_t* bytes, size_t length, bool compress, bool makeNoLongerReadable)
{
    if (!LoadImage(bytes, length, compress, makeNoLongerReadable))
        return false;
    const TextureFormat format = GetTextureFormatOrDefault();
    if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        UploadAsIs();
    else
        UploadWithNewMipMaps();
    return true;
}

namespace {
template <class TransferFunction, class = void> struct IsSwappedRead
{
    static constexpr bool value = false;
};
template <class TransferFunction>
struct IsSwappedRead<TransferFunction, std::void_t<decltype(TransferFunction::IsSwapped())>>
{
    static constexpr bool value = TransferFunction::IsSwapped();
};

void SwapPixelUnits(uint8_t* data, size_t size, TextureFormat format)
{
    if (format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kTexFormatRGBA4444) {
        for (size_t i = 0; i + 1 < size; i += 2)
            std::swap(data[i], data[i + 1]);
    } else if (format == kTexFormatARGBFloat) {
        for (size_t i = 0; i + 3 < size; i += 4) {
            std::swap(data[i], data[i + 3]);
            std::swap(data[i + 1], data[i + 2]);
        }
    }
}
} // namespace

template <class TransferFunction> void Texture2D::TransferFields(TransferFunction& transfer)
{
    Super::TransferFields(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsRemapping()) {
        (void)transfer;
    } else {
        UnshareTextureData();
        int32_t width = m_TexData != nullptr ? m_TexData->GetWidth() : 0;
        int32_t height = m_TexData != nullptr ? m_TexData->GetHeight() : 0;
        int32_t completeImageSize = m_TexData != nullptr ? m_TexData->GetImageSize() : 0;
        int32_t format = m_TexData != nullptr ? m_TexData->GetFormat() : 0;
        int32_t mipCount = m_TexData != nullptr ? m_TexData->GetMipCount() : 1;
        int32_t imageCount = m_TexData != nullptr ? m_TexData->GetImageCount() : 0;
        if constexpr (!TransferFunction::IsWriting()) {
            width = height = completeImageSize = format = imageCount = 0;
            mipCount = 1;
        }
        transfer.Transfer(width, "m_Width", 16);
        transfer.Transfer(height, "m_Height", 16);
        transfer.Transfer(completeImageSize, "m_CompleteImageSize", 16);
        transfer.Transfer(format, "m_TextureFormat", 1);
        bool versionOne = false;
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            versionOne = transfer.IsVersion(1);
        bool mipMap = false;
        if (versionOne)
            transfer.Transfer(mipMap, "m_MipMap", 16);
        else
            transfer.Transfer(mipCount, "m_MipCount", 16);
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", 16 | 0x4000);
        transfer.Transfer(imageCount, "m_ImageCount", 16);
        transfer.Transfer(m_TextureDimension, "m_TextureDimension", 1);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");

        int32_t byteCount = m_TexData != nullptr && m_TexData->HasData() ? completeImageSize * imageCount : 0;
        transfer.TransferTypeless(&byteCount, "image data");
        if constexpr (TransferFunction::IsWriting()) {
            transfer.WriteTypelessData(byteCount, m_TexData != nullptr ? m_TexData->GetData() : nullptr);
        } else if constexpr (TransferFunction::IsReading()) {
            // Stored sizes are checked before anything is allocated or read, and the sides
            // before any size is derived from them.
            const bool sidesValid = IsSideInRange(width) && IsSideInRange(height);
            if (versionOne)
                mipCount = mipMap && sidesValid ? CalculateMipMapCount3D(GetGPUSize(width, true, format),
                                                                         GetGPUSize(height, true, format), 1)
                                                : 1;
            const int gpuWidth = sidesValid ? GetGPUSize(width, mipCount > 1, format) : 0;
            const int gpuHeight = sidesValid ? GetGPUSize(height, mipCount > 1, format) : 0;
            const bool sizesValid = sidesValid && IsValidTextureFormat(format) && imageCount >= 1 && imageCount <= 6 &&
                                    mipCount >= 1 && mipCount <= CalculateMipMapCount3D(gpuWidth, gpuHeight, 1) &&
                                    completeImageSize >= 0 && ImageSizeFits(completeImageSize, imageCount, format);
            const bool imageSizeValid =
                sizesValid &&
                completeImageSize >=
                    CalculateImageMipMapSize(width, height, format,
                                             std::min(mipCount, CalculateMipMapCount3D(width, height, 1))) &&
                completeImageSize <= CalculateMipChainSize(width, height, format);
            const bool countValid = byteCount == 0 || static_cast<int64_t>(byteCount) ==
                                                          static_cast<int64_t>(completeImageSize) * imageCount;
            DropTextureData();
            UnloadFromGPU(true);
            if (!sizesValid || !imageSizeValid || !countValid) {
                ErrorStringObject(FormatString("Texture '%s' has corrupt stored pixel data (%dx%d, format %d, %d "
                                               "levels, %d bytes); it is kept without pixels",
                                               GetName(), width, height, format, mipCount, byteCount)
                                      .c_str(),
                                  GetInstanceID());
                transfer.ReadTypelessData(byteCount, nullptr);
                width = height = 0;
                mipCount = 1;
                format = -1;
            } else {
                const bool allocate =
                    byteCount != 0 || m_IsReadable || (transfer.GetFlags() & kTransferAllocateTexturePixels) != 0;
                m_TexData = new SharedTextureData(TextureDataLabel(), width, height, format, completeImageSize,
                                                  imageCount, mipCount,
                                                  allocate ? (kSharedTextureDataAllocate | kSharedTextureDataFill) : 0);
                if (m_TexData->IsAllocationFailed()) {
                    ErrorStringObject(
                        FormatString("Out of memory loading the pixels of texture '%s'", GetName()).c_str(),
                        GetInstanceID());
                    DropTextureData();
                    transfer.ReadTypelessData(byteCount, nullptr);
                } else {
                    transfer.ReadTypelessData(byteCount, m_TexData->GetData());
                    if constexpr (IsSwappedRead<TransferFunction>::value)
                        SwapPixelUnits(m_TexData->GetData(), static_cast<size_t>(byteCount), format);
                }
            }
            m_Width = width;
            m_Height = height;
            m_TextureFormat = format;
            m_MipCount = mipCount;
            m_GPUWidth = GetGPUSize(width, mipCount > 1, format);
            m_GPUHeight = GetGPUSize(height, mipCount > 1, format);
            m_TexelSizeX = m_GPUWidth > 0 ? 1.0f / static_cast<float>(m_GPUWidth) : 1.0f;
            m_TexelSizeY = m_GPUHeight > 0 ? 1.0f / static_cast<float>(m_GPUHeight) : 1.0f;
            m_IsPowerOfTwo = IsPowerOfTwoSize(width) && IsPowerOfTwoSize(height);
        }
        transfer.EndTypeless();
        transfer.Transfer(m_StreamData, "m_StreamData");
        if constexpr (TransferFunction::IsReading())
            m_StreamArchive =
                (transfer.GetFlags() & kTransferSerializedFile) != 0 ? ArchiveFolderOfFileBeingRead() : EngineString();
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Texture2D)

// Cubemap transfers its Texture2D part first.
template void Texture2D::TransferFields(StreamWriteTransfer&);
template void Texture2D::TransferFields(StreamReadTransfer&);
template void Texture2D::TransferFields(SwappedStreamReadTransfer&);
template void Texture2D::TransferFields(PPtrRemapTransfer&);
template void Texture2D::TransferFields(TypeTreeGenerator&);
template void Texture2D::TransferFields(CheckedReadTransfer&);
