// PlayerSettings: the player's build-wide options, global manager 0. When it wakes, the
// per-log-type stack-trace settings are applied and the colour-space query is answered
// from here.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"

// The product identifier, stored as four words "data[0]" to "data[3]".
struct ProductGUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    static const char* GetTypeString() { return "GUID"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }
};

// The default cursor's texture: a reference stored as "PPtr<Texture2D>" (the texture classes
// sit above the settings, so the reference is held by instance id here).
struct CursorTextureReference
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<Texture2D>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

enum ScreenOrientationSetting : int32_t
{
    kScreenOrientationPortrait = 0,
    kScreenOrientationPortraitUpsideDown = 1,
    kScreenOrientationLandscapeRight = 2,
    kScreenOrientationLandscapeLeft = 3,
    kScreenOrientationAutoRotation = 4,
};

class PlayerSettings : public GlobalGameManager
{
    VORLA_OBJECT_CLASS(PlayerSettings, GlobalGameManager, 129)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    PlayerSettings(MemoryLabel label, CreationMode mode);

    void Reset() override;
    // Applies the stack-trace settings of the stored log types and, once loaded with the
    // engine's graphics started, the default cursor.
    void AwakeAfterLoad(int mode) override;

    // Gives the default cursor (its texture, or none when the reference is not a texture,
    // and the hot spot) to the cursor state.
    void ApplyDefaultCursor() const;

    // 1 (linear) when the settings ask for it, else 0 (gamma).
    int32_t GetDesiredColorSpace() const;

    // One stack-trace setting (0 none, 1 script only, 2 full) per log type 0-5.
    dynamic_array<int32_t> m_StackTraceTypes;
    CursorTextureReference defaultCursor;
    Vector2f cursorHotspot{0.0f, 0.0f};
    int32_t defaultScreenOrientation = kScreenOrientationAutoRotation;
    // Samples per second; 0 turns the accelerometer off.
    int32_t accelerometerFrequency = 60;
    int32_t iosAppInBackgroundBehavior = 0;
    // The screen size of a build that runs in a web page (older data:
    // "defaultWebScreenWidth" and "defaultWebScreenHeight").
    int32_t defaultScreenWidthWeb = 640;
    int32_t defaultScreenHeightWeb = 1136;
    bool useOSAutorotation = true;
    bool disableDepthAndStencilBuffers = false;
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool m_GraphicsJobs = false;
    bool uiUse16BitDepthBuffer = false;
    bool m_GPUSkinning = false;
    bool m_ShowVorlaSplashScreen = false;
    bool submitAnalytics = false;
    // Used by cameras whose own rendering path is -1.
    int32_t m_RenderingPath = 1;
    int32_t m_SplashScreenStyle = 0;
    int32_t m_ActiveColorSpace = 0;
    // Older data: "iPhoneBundleIdentifier" and "iPhoneBundleVersion".
    EngineString bundleIdentifier;
    EngineString bundleVersion{"1.0"};
    EngineString cloudProjectId;
    ProductGUID productGUID;
};

// The manager of manager-context slot 0; the pointer form is null when absent.
PlayerSettings* GetPlayerSettingsIfAvailable();
PlayerSettings& GetPlayerSettings();
