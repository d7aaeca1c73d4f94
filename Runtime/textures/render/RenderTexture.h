// RenderTexture: a texture the GPU renders into. It describes the target (size, formats,
// anti-aliasing, dimension, mips, sRGB) and owns up to three device surfaces (colour, the
// single-sample resolve of a multisampled colour, depth), made lazily by Create and given
// back by Release. Once created the description is frozen. Also the active-target switch
// all rendering into textures goes through, and the map from surfaces back to owners.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurfaceOwners.h"
#include "Runtime/textures/Texture.h"

class ShaderPassState;

enum RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatDefault = 7,
    kRTFormatDefaultHDR = 9,
    kRTFormatCount = 23,
};

enum DepthBufferFormat
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2,
};

// What the render textures ask of the cameras (filled by the camera code at start-up; the
// textures sit below it). Every entry may be null.
struct RenderTextureCameraHooks
{
    // The current camera's pixel viewport; false without a current camera.
    bool (*currentCameraViewport)(RectInt& viewport);
    // The viewport of the back buffer: the current camera's while it renders, else the
    // whole screen; false when neither exists (the back buffer's own size is used).
    bool (*backBufferViewport)(RectInt& viewport);
    // The current camera renders with high dynamic range this frame.
    bool (*currentCameraHDR)();
    // The current camera's render rectangle (an intermediate target's full size, else its
    // viewport); false without a current camera.
    bool (*currentCameraRenderRect)(RectInt& rect);
    // A render texture goes away: cameras targeting it drop it.
    void (*renderTextureReleased)(Texture* texture);
    // A surface goes away: cameras whose target buffers use it drop them.
    void (*renderSurfaceReleased)(RenderSurfaceHandle surface, Texture* texture);
};
RenderTextureCameraHooks& GetRenderTextureCameraHooks();

// Maps 0 or less to 0, 1-16 to 1, more to 2.
int DepthBufferFormatFromBits(int bits);

class RenderTexture : public Texture
{
    VORLA_OBJECT_CLASS(RenderTexture, Texture, 84)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    RenderTexture(MemoryLabel label, CreationMode mode);
    ~RenderTexture() override;

    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;
    void ApplySettings() override;
    int GetCompareMode() const override { return m_CompareMode; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetImageCount() const override;
    int GetDimension() const override { return m_Dimension; }
    void UnloadFromGPU(bool) override {}
    void ReloadToGPU() override {}
    bool ExtractImage(ImageView&, unsigned, bool, int) override { return false; }

    // Bytes the texture takes on the GPU, summed in 64 bits and saturated to int32.
    int GetRuntimeMemorySize() const;

    bool Create();
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }
    void Release();
    void DiscardContents();
    void DiscardContents(bool color, bool depth);
    static void DiscardSurfaceContents(RenderTexture* texture, bool color, bool depth);
    void ResolveAntiAliasedSurface();

    // Description setters: each refuses (with an error) while created.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetAntiAliasing(int samples);
    void SetDepthFormat(int format);
    void SetColorFormat(int format);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generate);
    void SetSRGBReadWrite(bool sRGB);
    void SetVRUsage(int usage);
    void SetDimension(int dimension);
    void SetCompareMode(int mode);
    void SetEnableRandomWrite(bool enable) { m_EnableRandomWrite = enable; }
    void SetCreatedFromScript(bool fromScript) { m_CreatedFromScript = fromScript; }
    void SetDepthOptionFlag(bool flag) { m_DepthOptionFlag = flag; }
    void SetVolumeDepth(int depth) { m_VolumeDepth = depth; }

    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetDepthFormat() const { return m_DepthFormat; }
    int GetColorFormat() const { return m_ColorFormat; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    int GetVRUsage() const { return m_VRUsage; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    bool GetCreatedFromScript() const { return m_CreatedFromScript; }
    bool GetDepthOptionFlag() const { return m_DepthOptionFlag; }
    bool IsDepthTexture() const { return m_DepthIsTexture; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTextureID; }
    int GetAccountedMemory() const { return m_AccountedMemory; }
    RenderSurfaceHandle GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceHandle GetResolveSurface() const { return m_ResolveSurface; }
    RenderSurfaceHandle GetDepthSurface() const { return m_DepthSurface; }

    // The active target.
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, int face = -1, int slice = 0, int flags = 0);
    static bool SetActiveTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                 RenderTexture* const* textures, int mipLevel, int face, int slice, int flags);
    static RenderTexture* GetActive(int index = 0);
    // Back buffer, then every render texture released (device reset).
    static void ReleaseAll();
    // Bytes of every created render texture.
    static int64_t GetCreatedMemoryTotal();

    void GrabPixels(int x, int y, int width, int height);
    void ClipToTexture(int& x, int& y, int& width, int& height) const;
    static void GrabIntoSurface(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                                int height);
    void CorrectVerticalTexelSize(bool upright);
    void SetGlobalTextureProperty(int nameID, ShaderPassState& state);

private:
    // Tests write descriptions no setter accepts, as a stored file may hold them.
    friend struct RenderTextureTestAccess;
    void DestroySurfaces();
    void UpdateTexelSizeAndMipCount(bool useMips);
    bool MipMapsAllowed(bool requested) const;
    bool RefuseWhenCreated(const char* message) const;
    void Link();
    void Unlink();

    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;
    int32_t m_VolumeDepth = 1;
    int32_t m_ColorFormat = 0;
    int32_t m_DepthFormat = 2;
    int32_t m_Dimension = kTexDim2D;
    int32_t m_CompareMode = 2;
    int32_t m_VRUsage = 0;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_EnableRandomWrite = false;
    bool m_CreatedFromScript = false;
    bool m_DepthOptionFlag = false;
    TextureID m_SecondaryTextureID = 0;
    RenderSurfaceHandle m_ColorSurface = nullptr;
    RenderSurfaceHandle m_ResolveSurface = nullptr;
    RenderSurfaceHandle m_DepthSurface = nullptr;
    int32_t m_AccountedMemory = 0;
    bool m_DepthIsTexture = false;
    // Global list of render textures.
    RenderTexture* m_Previous = nullptr;
    RenderTexture* m_Next = nullptr;
    bool m_Linked = false;
};
