// PlayerSettings: the player's build-wide options, global manager 0. When it wakes, the
// per-log-type stack-trace settings are applied and the colour-space query is answered
// from here.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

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
    // Applies the stack-trace settings of the stored log types.
    void AwakeAfterLoad(int mode) override;

    // 1 (linear) when the settings ask for it, else 0 (gamma).
    int32_t GetDesiredColorSpace() const;

    // One stack-trace setting (0 none, 1 script only, 2 full) per log type 0-5.
    dynamic_array<int32_t> m_StackTraceTypes;
    int32_t m_DefaultCursorInstanceID = 0;
    float m_CursorHotspot[2] = {0.0f, 0.0f};
    int32_t defaultScreenOrientation = kScreenOrientationAutoRotation;
    // Samples per second; 0 turns the accelerometer off.
    int32_t accelerometerFrequency = 60;
    int32_t iosAppInBackgroundBehavior = 0;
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
    EngineString bundleIdentifier;
    EngineString cloudProjectId;
    ProductGUID productGUID;
};

// The manager of manager-context slot 0; the pointer form is null when absent.
PlayerSettings* GetPlayerSettingsIfAvailable();
PlayerSettings& GetPlayerSettings();
