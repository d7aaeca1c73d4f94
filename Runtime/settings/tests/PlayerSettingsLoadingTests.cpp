// The player settings as the player gets them: a "globalgamemanagers" written with the
// engine's writer (this build's form and the older field names, in both byte orders),
// loaded through the persistent manager with the game-manager loader and woken.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/foundation/log/LogEntry.h"
#include "Runtime/objects/managers/GlobalManagerLoading.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/PreloadData.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/transfer/TransferUtility.h"
#include "Runtime/settings/CursorState.h"
#include "Runtime/settings/PlayerSettings.h"
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel});

namespace {

// The settings as a build stores them. oldNames stores the five fields under the names
// older data has; a field left out (the web size when withWebSize is false) is absent.
class StoredPlayerSettings : public PlayerSettings
{
public:
    StoredPlayerSettings() : PlayerSettings(kMemLabelBaseObject, kCreateUnregistered) { Reset(); }

    bool oldNames = false;
    bool withWebSize = true;

    template <class TransferFunction> void Fields(TransferFunction& transfer)
    {
        transfer.Transfer(m_StackTraceTypes, "m_StackTraceTypes");
        transfer.Transfer(defaultCursor, "defaultCursor");
        transfer.Transfer(cursorHotspot, "cursorHotspot");
        transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
        transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
        transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
        if (withWebSize) {
            transfer.Transfer(defaultScreenWidthWeb, oldNames ? "defaultWebScreenWidth" : "defaultScreenWidthWeb");
            transfer.Transfer(defaultScreenHeightWeb, oldNames ? "defaultWebScreenHeight" : "defaultScreenHeightWeb");
        }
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
        transfer.Transfer(submitAnalytics, oldNames ? "enableHWStatistics" : "submitAnalytics");
        transfer.Align();
        transfer.Transfer(m_RenderingPath, "m_RenderingPath");
        transfer.Transfer(m_SplashScreenStyle, "m_SplashScreenStyle");
        transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
        transfer.Transfer(bundleIdentifier, oldNames ? "iPhoneBundleIdentifier" : "bundleIdentifier");
        transfer.Transfer(bundleVersion, oldNames ? "iPhoneBundleVersion" : "bundleVersion");
        transfer.Transfer(cloudProjectId, "cloudProjectId");
        transfer.Transfer(productGUID, "productGUID");
    }
    void Transfer(StreamWriteTransfer& transfer) override { Fields(transfer); }
    void Transfer(TypeTreeGenerator& transfer) override
    {
        transfer.BeginField("Base", "PlayerSettings", this, 0);
        Fields(transfer);
        transfer.EndField();
    }
};

enum class Form
{
    kPlain,     // no type trees, this byte order
    kSwapped,   // no type trees, the other byte order
    kTypeTrees, // type trees: read by the checked reader where the layouts differ
};

class PlayerSettingsLoadingTest : public StoredObjectTest
{
protected:
    // Waking settings changes the process-wide stack-trace kinds: they are put back after.
    void SetUp() override
    {
        StoredObjectTest::SetUp();
        for (int32_t type = 0; type < kLogTypeCount; ++type)
            m_StackTraceKinds[type] = GetStackTraceLogType(type);
    }
    void TearDown() override
    {
        SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
        for (int32_t type = 0; type < kLogTypeCount; ++type)
            SetStackTraceLogType(type, m_StackTraceKinds[type]);
        StoredObjectTest::TearDown();
    }

    // Writes a global managers file holding the stored settings in slot 0, loads it with
    // the game-manager loader and returns the settings it put into the slot.
    PlayerSettings* Load(PlayerSettings& stored, Form form)
    {
        SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
        const std::string index = std::to_string(m_Files++);
        const std::string path = m_Folder + "/globalgamemanagers" + index;
        SerializedFileWriter writer(form == Form::kTypeTrees, form == Form::kSwapped);
        EXPECT_TRUE(writer.AddObject(ManagerContext::kPlayerSettings + 1, stored));
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        const std::string assets = m_Folder + "/sharedassets" + index + ".assets";
        Object* preload = CreateObjectByClassID(PreloadData::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        EXPECT_TRUE(WriteObjectsToFile(assets, {preload}));
        DestroySingleObject(preload);
        EXPECT_STREQ(LoadGlobalGameManagers(path.c_str(), assets.c_str(), 1 << ManagerContext::kPlayerSettings).c_str(),
                     "");
        for (const std::string& file : {path, assets}) {
            for (int64_t id = 1; id <= ManagerContext::kGlobalManagerCount; ++id) {
                const int32_t instanceID = GetPersistentManager().PathAndLocalIDToInstanceID(file.c_str(), id);
                if (Object::IDToPointer(instanceID) != nullptr)
                    m_Loaded.push_back(instanceID);
            }
        }
        return GetPlayerSettingsIfAvailable();
    }

    int32_t m_StackTraceKinds[kLogTypeCount] = {};
};

void FillStoredValues(PlayerSettings& stored)
{
    stored.m_StackTraceTypes.clear();
    for (int32_t value : {2, 0, 1, 2, 0, 1})
        stored.m_StackTraceTypes.push_back(value);
    stored.cursorHotspot = Vector2f(3.5f, -2.0f);
    stored.defaultScreenOrientation = kScreenOrientationLandscapeLeft;
    stored.accelerometerFrequency = 30;
    stored.iosAppInBackgroundBehavior = 1;
    stored.defaultScreenWidthWeb = 750;
    stored.defaultScreenHeightWeb = 1334;
    stored.useOSAutorotation = false;
    stored.allowedAutorotateToLandscapeLeft = false;
    stored.m_GraphicsJobs = true;
    stored.uiUse16BitDepthBuffer = true;
    stored.submitAnalytics = true;
    stored.m_RenderingPath = 3;
    stored.m_SplashScreenStyle = 1;
    stored.m_ActiveColorSpace = 1;
    stored.bundleIdentifier = "org.vorla.tests";
    stored.bundleVersion = "2.7.1";
    stored.cloudProjectId = "vorla-cloud";
    stored.productGUID.data[0] = 0x01020304u;
    stored.productGUID.data[3] = 0xA0B0C0D0u;
}

void ExpectStoredValues(const PlayerSettings& settings)
{
    ASSERT_EQ(settings.m_StackTraceTypes.size(), 6u);
    EXPECT_EQ(settings.m_StackTraceTypes[0], 2);
    EXPECT_EQ(settings.m_StackTraceTypes[5], 1);
    EXPECT_FLOAT_EQ(settings.cursorHotspot.x, 3.5f);
    EXPECT_FLOAT_EQ(settings.cursorHotspot.y, -2.0f);
    EXPECT_EQ(settings.defaultScreenOrientation, kScreenOrientationLandscapeLeft);
    EXPECT_EQ(settings.accelerometerFrequency, 30);
    EXPECT_EQ(settings.iosAppInBackgroundBehavior, 1);
    EXPECT_EQ(settings.defaultScreenWidthWeb, 750);
    EXPECT_EQ(settings.defaultScreenHeightWeb, 1334);
    EXPECT_FALSE(settings.useOSAutorotation);
    EXPECT_TRUE(settings.allowedAutorotateToPortrait);
    EXPECT_FALSE(settings.allowedAutorotateToLandscapeLeft);
    EXPECT_TRUE(settings.m_GraphicsJobs);
    EXPECT_TRUE(settings.uiUse16BitDepthBuffer);
    EXPECT_TRUE(settings.submitAnalytics);
    EXPECT_EQ(settings.m_RenderingPath, 3);
    EXPECT_EQ(settings.m_SplashScreenStyle, 1);
    EXPECT_EQ(settings.GetDesiredColorSpace(), 1);
    EXPECT_STREQ(settings.bundleIdentifier.c_str(), "org.vorla.tests");
    EXPECT_STREQ(settings.bundleVersion.c_str(), "2.7.1");
    EXPECT_STREQ(settings.cloudProjectId.c_str(), "vorla-cloud");
    EXPECT_EQ(settings.productGUID.data[0], 0x01020304u);
    EXPECT_EQ(settings.productGUID.data[1], 0u);
    EXPECT_EQ(settings.productGUID.data[3], 0xA0B0C0D0u);
}

} // namespace

// This build's form reads back whole through the plain, swapped and checked readers, and
// waking the settings applies their stack-trace kinds per log type.
TEST_F(PlayerSettingsLoadingTest, EveryReaderGivesTheStoredSettings)
{
    for (Form form : {Form::kPlain, Form::kSwapped, Form::kTypeTrees}) {
        SCOPED_TRACE(static_cast<int>(form));
        StoredPlayerSettings stored;
        FillStoredValues(stored);
        PlayerSettings* settings = Load(stored, form);
        ASSERT_NE(settings, nullptr);
        ExpectStoredValues(*settings);
        EXPECT_EQ(GetStackTraceLogType(0), 2);
        EXPECT_EQ(GetStackTraceLogType(1), 0);
        EXPECT_EQ(GetStackTraceLogType(4), 0);
    }
}

// Older data names five fields otherwise: each is read into the field it became. A field
// the data lacks keeps the value a new object has.
TEST_F(PlayerSettingsLoadingTest, OlderFieldNamesAreReadIntoTheirNewFields)
{
    StoredPlayerSettings old;
    old.oldNames = true;
    FillStoredValues(old);
    PlayerSettings* settings = Load(old, Form::kTypeTrees);
    ASSERT_NE(settings, nullptr);
    ExpectStoredValues(*settings);

    StoredPlayerSettings withoutWebSize;
    withoutWebSize.oldNames = true;
    withoutWebSize.withWebSize = false;
    FillStoredValues(withoutWebSize);
    settings = Load(withoutWebSize, Form::kTypeTrees);
    ASSERT_NE(settings, nullptr);
    const PlayerSettings fresh(kMemLabelBaseObject, kCreateUnregistered);
    EXPECT_EQ(settings->defaultScreenWidthWeb, fresh.defaultScreenWidthWeb);
    EXPECT_EQ(settings->defaultScreenHeightWeb, fresh.defaultScreenHeightWeb);
    EXPECT_STREQ(settings->bundleVersion.c_str(), "2.7.1");
}

// The default cursor goes to the cursor state with its hot spot; a reference to an object
// that is no texture gives the state no texture. Loaded before the engine's graphics
// start, the settings leave the state as it was.
TEST_F(PlayerSettingsLoadingTest, TheDefaultCursorIsATextureReferenceWithItsHotSpot)
{
    CleanupDefaultCursorState();
    StoredPlayerSettings stored;
    FillStoredValues(stored);
    PlayerSettings* settings = Load(stored, Form::kPlain);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(GetDefaultCursorState(), nullptr);

    struct Case
    {
        int32_t classID;
        bool texture;
    };
    for (const Case c : {Case{28, true}, Case{PreloadData::kClassID, false}}) {
        SCOPED_TRACE(c.classID);
        Object* target = CreateObjectByClassID(c.classID, 0, kMemLabelBaseObject, kCreateAndRegister);
        ASSERT_NE(target, nullptr);
        settings->defaultCursor.instanceID = target->GetInstanceID();
        settings->ApplyDefaultCursor();
        const DefaultCursorState* state = GetDefaultCursorState();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->textureInstanceID, c.texture ? target->GetInstanceID() : 0);
        EXPECT_FLOAT_EQ(state->hotspot.x, 3.5f);
        EXPECT_FLOAT_EQ(state->hotspot.y, -2.0f);
        DestroySingleObject(target);
    }
    CleanupDefaultCursorState();
}
