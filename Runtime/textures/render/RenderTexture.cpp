#include "Runtime/textures/render/RenderTexture.h"

#include <algorithm>
#include <unordered_map>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceEvents.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/textures/render/RenderTexturePool.h"

VORLA_IMPLEMENT_OBJECT_CLASS(RenderTexture)
VORLA_REGISTER_ENGINE_CLASS(RenderTexture, nullptr, nullptr, nullptr);

namespace {
// Bytes per pixel of each colour format, for the memory estimate.
constexpr int kBytesPerPixel[kRTFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4, 4};
constexpr int kDepthBytes[3] = {0, 2, 4};

typedef std::unordered_map<RenderSurfaceHandle, RenderTexture*> OwnerMap;
OwnerMap* s_Owners = nullptr;
RenderTexture* s_ListHead = nullptr;
RenderTextureCameraHooks s_CameraHooks = {};

GfxDevice* Device()
{
    return IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
}

bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

bool IsDepthFormat(int format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

void EnterOwner(RenderSurfaceHandle surface, RenderTexture* texture)
{
    if (surface == nullptr)
        return;
    if (s_Owners == nullptr)
        CreateRenderSurfaceOwnerRegistry();
    (*s_Owners)[surface] = texture;
}

RenderTexture* FindOwner(RenderSurfaceHandle surface)
{
    if (surface == nullptr || s_Owners == nullptr)
        return nullptr;
    const OwnerMap::const_iterator it = s_Owners->find(surface);
    return it != s_Owners->end() ? it->second : nullptr;
}

int ResolveColorFormat(int format, const GfxDevice& device)
{
    if (format == kRTFormatDefaultHDR)
        return device.GetDefaultHDRRTFormat();
    if (format == kRTFormatDefault)
        return device.GetDefaultRTFormat();
    return format;
}

// A device reload makes the render textures give their surfaces back.
[[maybe_unused]] const bool kDeviceReleaseRegistered =
    (GfxDeviceEvents::RenderTextureRelease().Register(&RenderTexture::ReleaseAll), true);
} // namespace

RenderTextureCameraHooks& GetRenderTextureCameraHooks()
{
    return s_CameraHooks;
}

int DepthBufferFormatFromBits(int bits)
{
    return bits <= 0 ? kDepthFormatNone : (bits <= 16 ? kDepthFormat16 : kDepthFormat24);
}

void CreateRenderSurfaceOwnerRegistry()
{
    if (s_Owners == nullptr)
        s_Owners = VorlaNew<OwnerMap>(kMemLabelGfxDevice);
}

void DestroyRenderSurfaceOwnerRegistry()
{
    VorlaDelete(s_Owners, kMemLabelGfxDevice);
    s_Owners = nullptr;
}

RenderTexture::RenderTexture(MemoryLabel label, CreationMode mode) : Texture(label, mode)
{
    m_TextureSettings.m_WrapMode = 1;
    GfxDevice* device = GetUnderlyingGfxDevicePtr();
    if (device != nullptr)
        m_SecondaryTextureID = device->AllocateTextureID();
}

RenderTexture::~RenderTexture()
{
    if (m_SecondaryTextureID != 0) {
        if (GfxDevice* device = GetUnderlyingGfxDevicePtr())
            device->FreeTextureID(m_SecondaryTextureID);
    }
}

void RenderTexture::CleanupOnMainThread()
{
    Release();
    if (s_CameraHooks.renderTextureReleased != nullptr)
        s_CameraHooks.renderTextureReleased(this);
    // A temporary destroyed by a script leaves the pool's records with it.
    if (RenderTexturePool* pool = GetRenderTexturePoolPtr())
        pool->TextureDestroyed(GetInstanceID());
    Unlink();
    if (m_SecondaryTextureID != 0)
        UnregisterTextureID(m_SecondaryTextureID);
    Super::CleanupOnMainThread();
}

int RenderTexture::GetImageCount() const
{
    if (m_Dimension == kTexDim3D || m_Dimension == kTexDim2DArray)
        return m_VolumeDepth;
    return m_Dimension == kTexDimCube ? 6 : 1;
}

void RenderTexture::Link()
{
    Unlink();
    m_Next = s_ListHead;
    if (s_ListHead != nullptr)
        s_ListHead->m_Previous = this;
    s_ListHead = this;
    m_Linked = true;
}

void RenderTexture::Unlink()
{
    if (!m_Linked)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_ListHead = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    m_Previous = m_Next = nullptr;
    m_Linked = false;
}

void RenderTexture::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthFormat(m_ColorFormat))
        m_MipMap = false;
    if (m_Dimension == kTexDimCube)
        m_Height = m_Width;
    const bool npot = !IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height);
    if ((npot && m_TextureSettings.m_WrapMode == 0) || IsDepthFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = 1;
    Link();
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::UpdateTexelSizeAndMipCount(bool useMips)
{
    m_MipCount = 1;
    if (m_Width != 0 && m_Height != 0) {
        m_TexelSizeX = 1.0f / static_cast<float>(m_Width);
        m_TexelSizeY = 1.0f / static_cast<float>(m_Height);
        if (useMips)
            m_MipCount = CalculateMipMapCount3D(m_Width, m_Height, 1);
    }
}

bool RenderTexture::MipMapsAllowed(bool requested) const
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    return requested && caps.hasMipMappedRenderTextures &&
           !(m_Dimension == kTexDimCube && caps.noMipMapsOnCubeRenderTextures) &&
           !(m_Dimension == kTexDim3D && caps.noMipMapsOnVolumeRenderTextures);
}

int RenderTexture::GetRuntimeMemorySize() const
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    int64_t bpp = m_ColorFormat >= 0 && m_ColorFormat < kRTFormatCount ? kBytesPerPixel[m_ColorFormat] : 4;
    if ((m_ColorFormat == kRTFormatDepth && caps.hasNativeDepthTexture) ||
        (m_ColorFormat == kRTFormatShadowMap && caps.hasNativeShadowMap))
        bpp = 0;
    const int64_t pixels = static_cast<int64_t>(m_Width) * m_Height;
    int64_t color = pixels * bpp;
    if (m_Dimension == kTexDim3D || m_Dimension == kTexDim2DArray)
        color *= m_VolumeDepth;
    else if (m_Dimension == kTexDimCube)
        color *= 6;
    if (m_MipMap && caps.hasMipMappedRenderTextures)
        color += color / 3;
    const int64_t depth = pixels * kDepthBytes[std::clamp(m_DepthFormat, 0, 2)];
    const int64_t total = (color + depth) * m_AntiAliasing;
    return static_cast<int>(std::clamp<int64_t>(total, 0, 2147483647));
}

int64_t RenderTexture::GetCreatedMemoryTotal()
{
    GfxDevice* device = Device();
    return device != nullptr ? device->GetRenderTextureMemory() : 0;
}

bool RenderTexture::Create()
{
    GfxDevice* device = Device();
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    if (device == nullptr || !caps.hasRenderTextures)
        return false;
    if (IsCreated())
        return true;
    DestroySurfaces();

    if (m_Width < 1 || m_Height < 1) {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", GetInstanceID());
        return false;
    }
    if (m_Dimension == kTexDimCube && (!IsPowerOfTwo(m_Width) || m_Width != m_Height)) {
        ErrorStringObject("RenderTexture.Create failed: cube maps must be power of two and width must match height",
                          GetInstanceID());
        return false;
    }
    // Power-of-two sizes the device refuses are halved until it accepts; at 4x4 the
    // halving stops, and a device that still refuses there fails instead of looping.
    while (!device->IsRenderTargetSizeSupported(m_Width, m_Height, m_ColorFormat, m_DepthFormat)) {
        if (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height) || (m_Width <= 4 && m_Height <= 4)) {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", GetInstanceID());
            return false;
        }
        if (caps.maxRenderTextureSize <= 3) {
            ErrorFormatObject(GetInstanceID(), "RenderTexture.Create failed: maxRenderTextureSize(%d) is too small",
                              caps.maxRenderTextureSize);
            return false;
        }
        m_Width = std::max(m_Width / 2, 4);
        m_Height = std::max(m_Height / 2, 4);
    }
    if (m_ColorFormat < 0 || m_ColorFormat >= kRTFormatCount || !caps.renderTextureFormatSupported[m_ColorFormat]) {
        ErrorFormatObject(GetInstanceID(), "RenderTexture.Create failed: format unsupported - %d.", m_ColorFormat);
        return false;
    }
    const int renderer = device->GetRenderer();
    if (m_EnableRandomWrite && (renderer == 8 || renderer == 11 || renderer == 17) &&
        !caps.randomWriteFormatSupported[m_ColorFormat]) {
        ErrorFormatObject(GetInstanceID(), "RenderTexture.Create failed: format unsupported for random writes - %d.",
                          m_ColorFormat);
        return false;
    }
    const bool pot = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    if (!pot && caps.npotRenderTextureSupport == 0) {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", GetInstanceID());
        return false;
    }
    if (m_Dimension == kTexDimCube && (!caps.hasCubeRenderTextures || IsDepthFormat(m_ColorFormat))) {
        ErrorStringObject("RenderTexture.Create failed: cubemap not supported.", GetInstanceID());
        return false;
    }
    if (m_Dimension == kTexDim3D && (!caps.has3DTextures || !caps.has3DRenderTextures)) {
        ErrorStringObject("RenderTexture.Create failed: volume texture not supported.", GetInstanceID());
        return false;
    }
    if (m_Dimension == kTexDim2DArray && !caps.has2DArrayTextures) {
        ErrorStringObject("RenderTexture.Create failed: 2DArray textures are not supported.", GetInstanceID());
        return false;
    }

    const bool nativeDepth = (m_ColorFormat == kRTFormatDepth && caps.hasNativeDepthTexture) ||
                             (m_ColorFormat == kRTFormatShadowMap && caps.hasNativeShadowMap);
    if (nativeDepth && m_DepthFormat == kDepthFormatNone) {
        WarningStringObject("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                            "Changing to a 16 bit depth buffer.",
                            GetInstanceID());
        m_DepthFormat = kDepthFormat16;
    }
    bool useMips = MipMapsAllowed(m_MipMap) && pot;
    const int deviceFormat = ResolveColorFormat(m_ColorFormat, *device);

    int samples = std::clamp(m_AntiAliasing, 1, 8);
    if (caps.hasMultiSample) {
        const int safeFormat = std::clamp(deviceFormat, 0, kRTFormatCount - 1);
        const int colorMask = m_SRGB ? caps.sampleCountMasksSRGB[safeFormat] : caps.sampleCountMasks[safeFormat];
        const int depthMask = caps.depthSampleCountMasks[std::clamp(m_DepthFormat, 0, kDepthFormatCount - 1)];
        while (samples >= 2 && (!(colorMask & (1 << samples)) || !(depthMask & (1 << samples))))
            samples /= 2;
    } else {
        samples = 1;
    }
    if (m_Dimension != kTexDim2D)
        samples = 1;
    const bool singleSample = samples < 2;
    useMips = useMips && singleSample;

    TextureID colorHandle = 0, resolveHandle = 0, depthHandle = 0;
    if (nativeDepth) {
        depthHandle = singleSample ? m_TextureID : 0;
        m_DepthIsTexture = false;
    } else {
        if (singleSample || caps.hasMultiSampleAutoResolve)
            colorHandle = m_TextureID;
        else
            resolveHandle = m_TextureID;
        m_DepthIsTexture = singleSample && m_Dimension == kTexDim2D && m_DepthFormat != kDepthFormatNone &&
                           caps.hasReadableDepthBuffer && !caps.forbidDepthBufferSampling;
        depthHandle = m_DepthIsTexture ? m_SecondaryTextureID : 0;
    }

    uint32_t colorFlags = 0;
    if (useMips)
        colorFlags |= kSurfaceCreateMipmap;
    if (m_GenerateMips)
        colorFlags |= kSurfaceCreateAutoGenMips;
    if (m_SRGB)
        colorFlags |= kSurfaceCreateSRGB;
    if (m_EnableRandomWrite)
        colorFlags |= 0x10;
    if (nativeDepth || (singleSample && colorHandle == 0))
        colorFlags |= kSurfaceCreateNeverUsed;
    if (m_VRUsage != 0)
        colorFlags |= 0x400;
    m_ColorSurface = device->CreateRenderColorSurface(colorHandle, m_Width, m_Height, samples, m_VolumeDepth,
                                                      m_Dimension, deviceFormat, colorFlags);
    if (samples >= 2 && !caps.hasMultiSampleAutoResolve)
        m_ResolveSurface = device->CreateRenderColorSurface(resolveHandle, m_Width, m_Height, 1, m_VolumeDepth,
                                                            m_Dimension, deviceFormat, colorFlags);

    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap) {
        depthFlags |= 8;
        m_CompareMode = 0;
    }
    if (m_DepthOptionFlag)
        depthFlags |= 0x20;
    if (depthHandle == 0 && m_DepthFormat == kDepthFormatNone)
        depthFlags |= kSurfaceCreateNeverUsed;
    m_DepthSurface = device->CreateRenderDepthSurface(depthHandle, m_Width, m_Height, samples, m_Dimension,
                                                      m_DepthFormat, depthFlags);

    if (m_ColorSurface == nullptr || m_DepthSurface == nullptr) {
        ErrorStringObject("RenderTexture.Create failed", GetInstanceID());
        DestroySurfaces();
        return false;
    }

    m_AccountedMemory = GetRuntimeMemorySize();
    device->AddRenderTextureMemory(m_AccountedMemory);
    RegisterTextureID(m_TextureID, this);
    if (m_DepthIsTexture)
        RegisterTextureID(m_SecondaryTextureID, this);
    if (m_CreatedFromScript) {
        device->ModifyRenderSurfaceFlags(m_ColorSurface, 2, ~0);
        device->ModifyRenderSurfaceFlags(m_DepthSurface, 2, ~0);
    }
    device->SetRenderSurfaceName(m_ColorSurface, GetName());
    device->SetRenderSurfaceName(m_DepthSurface, GetName());
    EnterOwner(m_ColorSurface, this);
    EnterOwner(m_DepthSurface, this);
    SetStoredColorSpaceNoApply(m_SRGB ? 1 : 0);
    UpdateTexelSizeAndMipCount(useMips);
    ApplySettings();
    return true;
}

void RenderTexture::DestroySurfaces()
{
    if (!IsCreated())
        return;
    if (s_Owners != nullptr) {
        s_Owners->erase(m_ColorSurface);
        s_Owners->erase(m_DepthSurface);
    }
    GfxDevice* device = Device();
    if (device != nullptr)
        device->AddRenderTextureMemory(-static_cast<int64_t>(m_AccountedMemory));
    m_AccountedMemory = 0;
    for (RenderSurfaceHandle* surface : {&m_ColorSurface, &m_ResolveSurface, &m_DepthSurface}) {
        if (*surface == nullptr)
            continue;
        if (s_CameraHooks.renderSurfaceReleased != nullptr)
            s_CameraHooks.renderSurfaceReleased(*surface, this);
        if (device != nullptr)
            device->DestroyRenderSurface(*surface);
        *surface = nullptr;
    }
}

void RenderTexture::Release()
{
    if (IsCreated() && Device() != nullptr && GetActive(0) == this) {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        SetActive(nullptr, 0, -1, 0, 0);
    }
    DestroySurfaces();
}

void RenderTexture::DiscardContents()
{
    if (IsCreated())
        DiscardSurfaceContents(this, true, true);
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (IsCreated())
        DiscardSurfaceContents(this, color, depth);
}

void RenderTexture::DiscardSurfaceContents(RenderTexture* texture, bool color, bool depth)
{
    GfxDevice* device = Device();
    if (device == nullptr)
        return;
    RenderSurfaceHandle surfaces[3] = {};
    if (texture != nullptr) {
        surfaces[0] = color ? texture->m_ColorSurface : nullptr;
        surfaces[1] = color ? texture->m_ResolveSurface : nullptr;
        surfaces[2] = depth ? texture->m_DepthSurface : nullptr;
    } else {
        surfaces[0] = color ? device->GetBackBufferColorSurface() : nullptr;
        surfaces[2] = depth ? device->GetBackBufferDepthSurface() : nullptr;
    }
    for (RenderSurfaceHandle surface : surfaces) {
        if (surface != nullptr)
            device->DiscardContents(surface);
    }
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    GfxDevice* device = Device();
    if (device != nullptr && m_ResolveSurface != nullptr)
        device->ResolveColorSurface(m_ColorSurface, m_ResolveSurface);
}

void RenderTexture::ApplySettings()
{
    if (IsDepthFormat(m_ColorFormat) || m_DepthIsTexture || m_VRUsage != 0)
        m_TextureSettings.m_Aniso = 0;
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const bool half = m_ColorFormat == kRTFormatARGBHalf || m_ColorFormat == 13 || m_ColorFormat == 15;
    const bool floats = m_ColorFormat == 11 || m_ColorFormat == 12 || m_ColorFormat == 14;
    if ((half && !caps.hasFloatTextureFilteringHalf) || (floats && !caps.hasFloatTextureFiltering))
        m_TextureSettings.m_FilterMode = 0;
    const bool npot = !IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height);
    const int colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(m_TextureID, m_Dimension, HasMipMap(), colorSpace, m_CompareMode, npot);
    if (m_DepthIsTexture)
        m_TextureSettings.Apply(m_SecondaryTextureID, m_Dimension, HasMipMap(), colorSpace, m_CompareMode, npot);
}

// ---- description setters ----------------------------------------------------------------

bool RenderTexture::RefuseWhenCreated(const char* message) const
{
    if (!IsCreated())
        return false;
    ErrorStringObject(message, GetInstanceID());
    return true;
}

void RenderTexture::SetWidth(int width)
{
    if (RefuseWhenCreated("Setting width of already created render texture is not supported!"))
        return;
    m_Width = width;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetHeight(int height)
{
    if (RefuseWhenCreated("Setting height of already created render texture is not supported!"))
        return;
    m_Height = height;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8) {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (samples == m_AntiAliasing ||
        RefuseWhenCreated("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_AntiAliasing = samples;
}

void RenderTexture::SetDepthFormat(int format)
{
    if (format < 0 || format > 2) {
        ErrorString("Invalid DepthBufferFormat!");
        return;
    }
    if (format == m_DepthFormat ||
        RefuseWhenCreated("Setting depth format of already created render texture is not supported!"))
        return;
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int format)
{
    if (format == kRTFormatDefault && Device() != nullptr)
        format = Device()->GetDefaultRTFormat();
    if (format < 0 || format >= kRTFormatCount) {
        ErrorString("Invalid RenderTextureFormat!");
        return;
    }
    if (RefuseWhenCreated("Setting color format of already created render texture is not supported!"))
        return;
    m_ColorFormat = format;
    if (IsDepthFormat(format) || m_VRUsage != 0)
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    if (RefuseWhenCreated("Setting mipmap mode of already created render texture is not supported!"))
        return;
    m_MipMap = MipMapsAllowed(mipMap);
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetGenerateMips(bool generate)
{
    if (m_MipMap && m_DepthFormat != kDepthFormatNone && !generate) {
        WarningStringObject("Mipmapped RenderTextures with manual mip generation can't have depth buffer",
                            GetInstanceID());
        generate = true;
    }
    if (generate == m_GenerateMips ||
        RefuseWhenCreated("Setting mipmap generation of already created render texture is not supported!"))
        return;
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    GfxDevice* device = Device();
    const int hdr = device != nullptr ? device->GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    const bool value = sRGB && GetActiveColorSpace() == 1 && m_ColorFormat != hdr;
    if (value == m_SRGB || RefuseWhenCreated("Setting sRGB mode of already created render texture is not supported!"))
        return;
    m_SRGB = value;
}

void RenderTexture::SetVRUsage(int usage)
{
    if (usage == m_VRUsage || RefuseWhenCreated("Setting VR usage of already created render texture is not supported!"))
        return;
    m_VRUsage = usage;
}

void RenderTexture::SetDimension(int dimension)
{
    if (dimension < kTexDim2D || dimension > kTexDim2DArray) {
        ErrorFormatObject(GetInstanceID(),
                          "Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray are supported)",
                          dimension);
        return;
    }
    if (dimension == m_Dimension ||
        RefuseWhenCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::SetCompareMode(int mode)
{
    if (m_ColorFormat != kRTFormatShadowMap || mode == m_CompareMode)
        return;
    m_CompareMode = mode;
    ApplySettings();
}

// ---- active target ----------------------------------------------------------------------

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int face, int slice, int flags)
{
    GfxDevice* device = Device();
    if (device == nullptr)
        return true;
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    if (texture != nullptr && GetGraphicsCapabilities().hasRenderTextures) {
        texture->Create();
        if (texture->IsCreated()) {
            color = texture->m_ColorSurface;
            depth = texture->m_DepthSurface;
            if (!texture->HasMipMap())
                mipLevel = 0;
        }
    }
    if (color == nullptr && depth == nullptr) {
        texture = nullptr;
        mipLevel = 0;
    }
    return SetActiveTargets(1, &color, depth, &texture, mipLevel, face, slice, flags);
}

bool RenderTexture::SetActiveTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                     RenderTexture* const*, int mipLevel, int face, int slice, int flags)
{
    GfxDevice* device = Device();
    if (device == nullptr)
        return true;
    count = std::clamp(count, 1, kMaxColorRenderTargets);
    const bool noRenderTextures = !GetGraphicsCapabilities().hasRenderTextures;
    if (noRenderTextures)
        count = 1;

    RenderTargetSetup setup = {};
    setup.colorCount = count;
    for (int i = 0; i < count; ++i) {
        RenderSurfaceHandle surface = noRenderTextures ? nullptr : colors[i];
        if (surface == nullptr)
            surface = device->GetBackBufferColorSurface();
        setup.color[i] = surface;
        if (surface != nullptr) {
            setup.colorLoadAction[i] = (flags & 4) ? 2 : surface->backendByte;
            setup.colorStoreAction[i] = surface->clientByte;
            surface->backendByte = surface->clientByte = 0;
        }
    }
    RenderSurfaceHandle depthSurface = noRenderTextures ? nullptr : depth;
    if (depthSurface == nullptr)
        depthSurface = device->GetBackBufferDepthSurface();
    setup.depth = depthSurface;
    if (depthSurface != nullptr) {
        setup.depthLoadAction = (flags & 8) ? 2 : depthSurface->backendByte;
        setup.depthStoreAction = depthSurface->clientByte;
        depthSurface->backendByte = depthSurface->clientByte = 0;
    }

    const RenderSurfaceHandle first = setup.color[0];
    // A device without a back buffer record (nothing to render into yet) keeps its targets.
    if (first == nullptr && setup.depth == nullptr)
        return true;
    const bool backBuffer = first == nullptr || first->backBuffer;
    if (mipLevel < 0 || backBuffer)
        mipLevel = 0;
    else
        mipLevel = std::min(mipLevel, CalculateMipMapCount3D(first->width, first->height, 1) - 1);
    setup.mipLevel = mipLevel;
    setup.cubemapFace = face;
    setup.depthSlice = slice;
    setup.flags =
        ((flags & 4) ? 1 : 0) | ((flags & 8) ? 2 : 0) | ((flags & 2) ? 8 : 0) | (flags & 0x10) | (flags & 0x20);

    if (!(setup.flags & 0x20)) {
        const int active = device->GetActiveRenderTargetCount();
        for (int i = 0; i < active; ++i) {
            const RenderSurfaceHandle bound = device->GetActiveRenderColorSurface(i);
            if (bound == nullptr)
                continue;
            const bool kept = std::find(setup.color, setup.color + count, bound) != setup.color + count;
            if (!kept || (setup.flags & 8)) {
                RenderTexture* owner = FindOwner(bound);
                if (owner != nullptr && owner->m_AntiAliasing >= 2)
                    owner->ResolveAntiAliasedSurface();
            }
        }
    }
    device->SetRenderTargets(setup);

    if (!(flags & 1)) {
        RectInt viewport;
        if (backBuffer) {
            const bool known =
                s_CameraHooks.backBufferViewport != nullptr && s_CameraHooks.backBufferViewport(viewport);
            if (!known && first != nullptr) {
                viewport.width = first->width;
                viewport.height = first->height;
            }
        } else {
            viewport.width = std::max(1, first->width >> mipLevel);
            viewport.height = std::max(1, first->height >> mipLevel);
        }
        device->SetViewport(viewport);
    }
    device->SetInvertProjectionMatrix(!backBuffer && !GetGraphicsCapabilities().usesOpenGLTextureCoords);
    return true;
}

RenderTexture* RenderTexture::GetActive(int index)
{
    GfxDevice* device = Device();
    if (device == nullptr)
        return nullptr;
    RenderSurfaceHandle surface = device->GetActiveRenderColorSurface(index);
    if (surface == nullptr)
        surface = device->GetActiveRenderDepthSurface();
    if (surface == nullptr || surface->backBuffer)
        return nullptr;
    return FindOwner(surface);
}

void RenderTexture::ReleaseAll()
{
    SetActive(nullptr, 0, -1, 0, 0);
    for (RenderTexture* texture = s_ListHead; texture != nullptr; texture = texture->m_Next)
        texture->Release();
}

// ---- copying and binding ----------------------------------------------------------------

void RenderTexture::ClipToTexture(int& x, int& y, int& width, int& height) const
{
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!IsCreated())
        Create();
    const RenderSurfaceHandle target = m_AntiAliasing > 1 ? m_ResolveSurface : m_ColorSurface;
    if (target == nullptr)
        return;
    ClipToTexture(x, y, width, height);
    GrabIntoSurface(target, m_DepthSurface, x, y, width, height);
}

void RenderTexture::GrabIntoSurface(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                                    int height)
{
    if (GfxDevice* device = Device())
        device->GrabIntoRenderTexture(color, depth, x, y, width, height);
}

void RenderTexture::CorrectVerticalTexelSize(bool upright)
{
    if (GetGraphicsCapabilities().usesOpenGLTextureCoords)
        return;
    const float size = m_TexelSizeY < 0.0f ? -m_TexelSizeY : m_TexelSizeY;
    m_TexelSizeY = upright ? size : -size;
}

void RenderTexture::SetGlobalTextureProperty(int nameID, ShaderPassState& state)
{
    state.properties.SetTextureWithScaleOffset(nameID, this, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

// ---- serialized form --------------------------------------------------------------------

template <class TransferFunction> void RenderTexture::TransferFields(TransferFunction& transfer)
{
    Super::TransferFields(transfer);
    if constexpr (!TransferFunction::IsRemapping()) {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
        transfer.Transfer(m_DepthFormat, "m_DepthFormat");
        transfer.Transfer(m_ColorFormat, "m_ColorFormat");
        transfer.Transfer(m_MipMap, "m_MipMap");
        transfer.Transfer(m_GenerateMips, "m_GenerateMips");
        transfer.Transfer(m_SRGB, "m_SRGB");
        transfer.Align();
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(RenderTexture)
