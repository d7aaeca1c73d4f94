#include "Runtime/player/splash/SplashScreen.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/ClearCurrentTarget.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/camera/gui/GUITexture.h"
#include "Runtime/foundation/math/ColorBytes.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/settings/PlayerSettings.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/textures/Texture2D.h"

namespace {

const double kSplashDuration = 4.0;
const double kFadeBegins = 3.8;
const double kFadeDuration = 0.5;
const int32_t kTexture2DClassID = 28;

// The engine's GUI texture draw with the GUI texture material, the tint packed as bytes.
void DrawThroughGUITexture(const Rectf& screenRect, Texture* texture, const ColorRGBA& tint)
{
    const ColorRGBA32 bytes = ColorBytes::FromColorRGBA(tint);
    uint32_t packed = 0;
    std::memcpy(&packed, &bytes, sizeof(packed));
    DrawGUITexture(screenRect, texture, packed, nullptr);
}

SplashTextureDrawFunction s_Draw = &DrawThroughGUITexture;
SplashClockFunction s_Clock = &TimeSinceStartup;
double s_SplashStart = 0.0;
bool s_FadeBegun = false;
double s_FadeStart = 0.0; // seconds after the splash start
PPtr<Texture2D> s_Watermark;
bool s_WatermarkLooked = false;

double Now()
{
    return s_Clock();
}

ColorRGBA AsBytes(const ColorRGBA& color)
{
    const ColorRGBA32 bytes = ColorBytes::FromColorRGBA(color);
    return ColorRGBA(bytes.r / 255.0f, bytes.g / 255.0f, bytes.b / 255.0f, bytes.a / 255.0f);
}

// A full-screen viewport and an orthographic matrix of the screen's pixels, y up.
void SetPixelMatrix(GfxDevice& device, int width, int height)
{
    RectInt viewport;
    viewport.width = width;
    viewport.height = height;
    device.SetViewport(viewport);
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 100.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());
}

bool ShowsSplash()
{
    const PlayerSettings* settings = GetPlayerSettingsIfAvailable();
    return settings != nullptr && settings->m_ShowVorlaSplashScreen;
}

void DrawWatermark(GfxDevice& device, int width, int height)
{
    if (!s_WatermarkLooked) {
        s_WatermarkLooked = true;
        Object* found = GetBuiltinResourceTable().GetResource(kTexture2DClassID, kWatermarkName);
        s_Watermark = PPtr<Texture2D>(found != nullptr ? found->GetInstanceID() : 0);
    }
    Texture2D* watermark = s_Watermark;
    if (watermark == nullptr)
        return;
    DeviceMatrixScope matrices(device);
    SetPixelMatrix(device, width, height);
    const float w = static_cast<float>(watermark->GetDataWidth()), h = static_cast<float>(watermark->GetDataHeight());
    s_Draw(Rectf(width - w - 1.0f, 3.0f + h, w, -h), watermark, ColorRGBA(0.5f, 0.5f, 0.5f, 0.5f));
}

void DrawSplash(GfxDevice& device, int width, int height, double now)
{
    Object* found = GetBuiltinResourceTable().GetResource(kTexture2DClassID, kSplashLogoName);
    Texture2D* logo =
        found != nullptr && found->GetClassID() == kTexture2DClassID ? static_cast<Texture2D*>(found) : nullptr;
    if (logo == nullptr)
        return;
    if (!device.IsValidState()) {
        device.HandleInvalidState();
        return;
    }
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    const PlayerSettings* settings = GetPlayerSettingsIfAvailable();
    const bool light = settings == nullptr || settings->m_SplashScreenStyle == 0;
    const ColorRGBA background = light ? ColorRGBA(1, 1, 1, 1) : ColorRGBA(33 / 255.0f, 44 / 255.0f, 55 / 255.0f, 1);
    ColorRGBA tint = light ? ColorRGBA(17 / 255.0f, 22 / 255.0f, 27 / 255.0f, 1) : ColorRGBA(1, 1, 1, 1);
    ClearCurrentTarget(kGfxClearAll, AsBytes(background), 1.0f, 0);
    {
        DeviceMatrixScope matrices(device);
        SetPixelMatrix(device, width, height);
        tint.a = GetSplashLogoAlpha(now - s_SplashStart);
        s_Draw(GetSplashLogoRect(width, height, logo->GetDataWidth(), logo->GetDataHeight()), logo, AsBytes(tint));
    }
    if (beganFrame)
        device.EndFrame();
}

} // namespace

void SetSplashTextureDrawFunction(SplashTextureDrawFunction draw)
{
    s_Draw = draw != nullptr ? draw : &DrawThroughGUITexture;
}

void SetSplashClock(SplashClockFunction clock)
{
    s_Clock = clock != nullptr ? clock : &TimeSinceStartup;
}

void StartSplashScreen()
{
    s_SplashStart = Now();
    s_FadeBegun = false;
    s_FadeStart = 0.0;
}

Rectf GetSplashLogoRect(int screenWidth, int screenHeight, int logoWidth, int logoHeight)
{
    const int shorter = std::min(screenWidth, screenHeight);
    const int base = shorter >= 512 ? 512 : (shorter >= 256 ? 256 : 512);
    const int width = static_cast<int>(base * 0.9);
    const int height = logoWidth > 0 ? static_cast<int>(static_cast<double>(width) * logoHeight / logoWidth) : 0;
    return Rectf(static_cast<float>(screenWidth / 2 - width / 2), static_cast<float>(screenHeight / 2 + height / 2),
                 static_cast<float>(width), static_cast<float>(-height));
}

float GetSplashLogoAlpha(double elapsed)
{
    if (elapsed < kFadeBegins)
        return 1.0f;
    if (!s_FadeBegun) {
        s_FadeBegun = true;
        s_FadeStart = elapsed;
    }
    const double t = elapsed - s_FadeStart;
    const float a = std::clamp(t > kFadeDuration ? 1.0f : static_cast<float>(2.0 * t), 0.0f, 1.0f);
    return 1.0f - (3.0f * a * a - 2.0f * a * a * a);
}

void DrawSplashAndWatermarks()
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    ScreenManager* screen = GetScreenManagerPtr();
    const int width = screen != nullptr ? screen->GetWidth() : 0, height = screen != nullptr ? screen->GetHeight() : 0;
    const BuildSettings* build = GetBuildSettingsIfAvailable();
    if (build != nullptr && build->isDebugBuild)
        DrawWatermark(device, width, height);
    const double now = Now();
    if (ShowsSplash() && now - s_SplashStart <= kSplashDuration)
        DrawSplash(device, width, height, now);
}

bool IsSplashScreenFinished()
{
    // The fade alone would leave it false for ever when the splash is off or no frame
    // fell between 3.8 and 4.0 s.
    const double elapsed = Now() - s_SplashStart;
    if (!ShowsSplash() || elapsed > kSplashDuration)
        return true;
    return s_FadeBegun && elapsed >= s_FadeStart + kFadeDuration;
}
