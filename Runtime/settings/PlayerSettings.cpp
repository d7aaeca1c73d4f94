#include "Runtime/settings/PlayerSettings.h"

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/log/LogEntry.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/CursorState.h"

namespace {

// The texture base class, which the default cursor's reference must name.
constexpr int32_t kTextureClassID = 27;
// Awake modes of loaded objects (bit 1 or 2; a file load wakes with both).
constexpr int kLoadedAwakeBits = 1 | 2;

// Set once the engine's graphics have started: settings loaded after that apply their
// cursor when they wake; those loaded before it apply it then.
bool gEngineGraphicsStarted = false;

void ApplyCursorOnceGraphicsStart()
{
    gEngineGraphicsStarted = true;
    if (const PlayerSettings* settings = GetPlayerSettingsIfAvailable())
        settings->ApplyDefaultCursor();
}

int32_t DesiredColorSpaceOfSettings()
{
    const PlayerSettings* settings = GetPlayerSettingsIfAvailable();
    return settings != nullptr ? settings->GetDesiredColorSpace() : -1;
}

void InitializePlayerSettingsClass()
{
    SetDesiredColorSpaceFunction(&DesiredColorSpaceOfSettings);
    GetEngineCallbacks().onEngineGraphicsInitialized.Register(&ApplyCursorOnceGraphicsStart);
}

void CleanupPlayerSettingsClass()
{
    SetDesiredColorSpaceFunction(nullptr);
    GetEngineCallbacks().onEngineGraphicsInitialized.Unregister(&ApplyCursorOnceGraphicsStart);
    gEngineGraphicsStarted = false;
}

} // namespace

VORLA_IMPLEMENT_OBJECT_CLASS(PlayerSettings)
VORLA_REGISTER_ENGINE_CLASS(PlayerSettings, &InitializePlayerSettingsClass, nullptr, &CleanupPlayerSettingsClass);

PlayerSettings::PlayerSettings(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_StackTraceTypes(label)
{
}

void PlayerSettings::Reset()
{
    GlobalGameManager::Reset();
    // The engine's own defaults: logs without a trace, every other type with the scripts'.
    m_StackTraceTypes.clear();
    for (int32_t type = 0; type < kLogTypeCount; ++type)
        m_StackTraceTypes.push_back(type == kLogTypeLog ? kStackTraceLogNone : kStackTraceLogScriptOnly);
}

template <class TransferFunction> void PlayerSettings::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(m_StackTraceTypes, "m_StackTraceTypes");
    transfer.Transfer(defaultCursor, "defaultCursor");
    if constexpr (TransferFunction::IsRemapping())
        return;
    transfer.Transfer(cursorHotspot, "cursorHotspot");
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(m_GraphicsJobs, "graphicsJobs");
    transfer.Transfer(uiUse16BitDepthBuffer, "uiUse16BitDepthBuffer");
    transfer.Transfer(m_GPUSkinning, "gpuSkinning");
    transfer.Transfer(m_ShowVorlaSplashScreen, "m_ShowVorlaSplashScreen");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Align();
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_SplashScreenStyle, "m_SplashScreenStyle");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(bundleIdentifier, "bundleIdentifier");
    transfer.Transfer(bundleVersion, "bundleVersion");
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Transfer(productGUID, "productGUID");
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(PlayerSettings)

void PlayerSettings::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    const size_t typeCount = static_cast<size_t>(kLogTypeCount);
    const size_t count = m_StackTraceTypes.size() < typeCount ? m_StackTraceTypes.size() : typeCount;
    for (size_t type = 0; type < count; ++type) {
        const int32_t value = m_StackTraceTypes[type];
        if (value < kStackTraceLogNone || value > kStackTraceLogFull) {
            ErrorFormatObject(GetInstanceID(), "Unknown stack trace setting %d of log type %d", value,
                              static_cast<int>(type));
            continue;
        }
        SetStackTraceLogType(static_cast<int32_t>(type), value);
    }
    if ((mode & kLoadedAwakeBits) != 0 && gEngineGraphicsStarted)
        ApplyDefaultCursor();
}

void PlayerSettings::ApplyDefaultCursor() const
{
    Object* texture = PPtrToObject(defaultCursor.instanceID);
    if (texture != nullptr && !IsDerivedFrom(texture, kTextureClassID))
        texture = nullptr;
    SetDefaultCursor(texture, cursorHotspot);
}

int32_t PlayerSettings::GetDesiredColorSpace() const
{
    return m_ActiveColorSpace == 1 ? 1 : 0;
}

PlayerSettings* GetPlayerSettingsIfAvailable()
{
    return static_cast<PlayerSettings*>(GetManagerFromContext(ManagerContext::kPlayerSettings));
}

PlayerSettings& GetPlayerSettings()
{
    return *GetPlayerSettingsIfAvailable();
}
