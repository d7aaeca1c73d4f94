// The device report through the graphics start-up callback list, posted to a local TLS
// server; its body's encoding; the cloud user id; the VR device registry; the transport
// manager's clean-up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/system/ApplicationFolders.h"
#include "Platform/system/PlayerPrefs.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/network/HardwareStats.h"
#include "Runtime/network/NetworkTransportManager.h"
#include "Runtime/network/VRDeviceRegistry.h"
#include "Runtime/network/web/tests/WebTestSupport.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/settings/PlayerSettings.h"
#include "Runtime/settings/ScreenManager.h"

namespace {

std::string Answer(const ReceivedRequest&)
{
    return LocalWebServer::Answer(200, "OK", "thanks");
}

// A preference file, a persistent data folder and the player and build settings of the
// test's own; the endpoint back to the build's value at the end.
class HardwareStatsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = (std::filesystem::temp_directory_path() / ("vorla-hardware-stats-" + std::to_string(getpid()))).string();
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder + "/data");
        PlayerPrefs::SetStoragePath((m_Folder + "/prefs").c_str());
        SetApplicationFolder(kApplicationFolderPersistentData, (m_Folder + "/data").c_str());
        m_Player = static_cast<PlayerSettings*>(
            CreateObjectByClassID(PlayerSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Player->submitAnalytics = true;
        m_Player->bundleIdentifier = "com.vorla.test";
        SetManagerInContext(ManagerContext::kPlayerSettings, m_Player);
        m_Build = static_cast<BuildSettings*>(
            CreateObjectByClassID(BuildSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        SetManagerInContext(ManagerContext::kBuildSettings, m_Build);
    }
    void TearDown() override
    {
        SetHardwareStatsEndpoint(nullptr);
        if (HardwareStatsHolder* holder = HardwareStatsHolder::Get()) {
            WWW::Release(holder->request);
            holder->request = nullptr;
        }
        SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
        SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
        DestroySingleObject(m_Player);
        DestroySingleObject(m_Build);
        SetApplicationFolder(kApplicationFolderPersistentData, nullptr);
        PlayerPrefs::SetStoragePath(nullptr);
        std::filesystem::remove_all(m_Folder);
    }

    // The graphics start-up's callback list, as the player runs it; true once the
    // report's request (if any) is done.
    void GraphicsStarted()
    {
        GetEngineCallbacks().onPlayerGraphicsInitialized.Invoke();
        HardwareStatsHolder* holder = HardwareStatsHolder::Get();
        ASSERT_NE(nullptr, holder);
        if (holder->request != nullptr) {
            ASSERT_TRUE(WaitUntil([&] { return holder->request->IsDone(); }));
        }
    }

    std::string m_Folder;
    PlayerSettings* m_Player = nullptr;
    BuildSettings* m_Build = nullptr;
};

TEST_F(HardwareStatsTest, OneReportPerInstallationAndNoneWhenNotWanted)
{
    TrustedTestAuthority authority;
    LocalWebServer server(&Answer, &TestCertificates::Get().server);
    const std::string endpoint = server.Base() + "/hardware-stats";

    // No endpoint (the build's default): nothing is sent and the preference stays absent.
    GraphicsStarted();
    EXPECT_EQ(0u, server.Requests().size());
    EXPECT_EQ("", std::string(PlayerPrefs::GetString("StatsDone", "").c_str()));

    // A plain http endpoint is refused the same way.
    SetHardwareStatsEndpoint(("http://127.0.0.1:" + std::to_string(server.Port()) + "/hardware-stats").c_str());
    GraphicsStarted();
    EXPECT_EQ(0u, server.Requests().size());

    // The scripts' analytics switch off: nothing, and the preference is left alone.
    SetHardwareStatsEndpoint(endpoint.c_str());
    m_Player->submitAnalytics = false;
    GraphicsStarted();
    EXPECT_EQ(0u, server.Requests().size());
    EXPECT_EQ("", std::string(PlayerPrefs::GetString("StatsDone", "").c_str()));

    // Absent: one form POST, and "yes" stored.
    m_Player->submitAnalytics = true;
    GraphicsStarted();
    std::vector<ReceivedRequest> received = server.Requests();
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ("POST", received[0].method);
    EXPECT_EQ("/hardware-stats", received[0].target);
    ASSERT_NE(nullptr, received[0].Header("Content-Type"));
    EXPECT_EQ("application/x-www-form-urlencoded", *received[0].Header("Content-Type"));
    EXPECT_EQ(0u, received[0].body.find("os="));
    EXPECT_NE(std::string::npos, received[0].body.find("&appId=com.vorla.test"));
    EXPECT_EQ("yes", std::string(PlayerPrefs::GetString("StatsDone", "").c_str()));

    // "yes": nothing more.
    GraphicsStarted();
    EXPECT_EQ(1u, server.Requests().size());
}

TEST_F(HardwareStatsTest, BodyFieldsAreEncodedAndConditional)
{
    InitScreenManager();
    GetScreenManager().SetResolutionImmediate(640, 1136, true, 60);
    m_Player->cloudProjectId = "";
    m_Player->productGUID.data[0] = 0x12345678;
    std::string body = BuildHardwareStatsBody().c_str();
    EXPECT_NE(std::string::npos, body.find("&screen=640+x+1136&"));
    EXPECT_EQ(std::string::npos, body.find("&projectId="));
    EXPECT_NE(std::string::npos, body.find("&localProjectId=87654321000000000000000000000000"));
    // No connect-settings manager exists: no cloud user id.
    EXPECT_EQ(std::string::npos, body.find("&vorlaId="));
    EXPECT_NE(std::string::npos, body.find("&platform=8&"));
    EXPECT_NE(std::string::npos, body.find("&vorla=5.4.5p4&"));
    const size_t hash = body.find("&hash=");
    ASSERT_NE(std::string::npos, hash);
    EXPECT_EQ('&', body[hash + 6 + 32]);

    // A stored text cannot add form fields.
    m_Player->cloudProjectId = "p&debug=1";
    body = BuildHardwareStatsBody().c_str();
    EXPECT_NE(std::string::npos, body.find("&projectId=p%26debug%3d1&"));
    ReleaseScreenManager();
}

TEST(HardwareStatsEncoding, FormValuesAndDriverText)
{
    struct Case
    {
        const char* text;
        const char* escaped;
    } const cases[] = {
        {"a b", "a+b"},
        {"/", "%2f"},
        {"@&;:<>=?\"'/\\!#%+", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b"},
        {"Az09$,()*~-._", "Az09$,()*~-._"},
        {"\x01\x7f\xc3\xa9", "%01%7f%c3%a9"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.escaped, EscapeFormValue(c.text).c_str()) << c.text;

    struct Strip
    {
        const char* version;
        const char* driver;
        const char* result;
    } const strips[] = {
        {"OpenGL ES 3.2 Mesa 22.3 ", "Mesa 22.3 ", "OpenGL ES 3.2"},
        {"Mesa 22.3 OpenGL ES", "Mesa 22.3", "Mesa 22.3 OpenGL ES"},
        {"xMesa", "Mesa", "xMesa"},
        {"ab Mesa", "", "ab Mesa"},
    };
    for (const Strip& s : strips)
        EXPECT_STREQ(s.result, StripDriverFromVersion(s.version, s.driver).c_str()) << s.version;
}

TEST_F(HardwareStatsTest, CloudUserIdFromPreferencesTheAnalyticsFileOrNew)
{
    m_Player->cloudProjectId = "proj";
    const std::string analytics = m_Folder + "/data/Vorla/proj/Analytics";
    std::filesystem::create_directories(analytics);

    // 32 zeros count as absent; the analytics file's id is taken and stored.
    PlayerPrefs::SetString("vorla.cloud_userid", "00000000000000000000000000000000");
    std::ofstream(analytics + "/values") << "{\"x\":1,\"userid\":\"abc\",\"y\":2}";
    VorlaConnectSettings first;
    EXPECT_STREQ("abc", first.GetCloudUserId().c_str());
    EXPECT_STREQ("abc", PlayerPrefs::GetString("vorla.cloud_userid", "").c_str());

    // The pattern with no closing quote: a new random id of 32 hexadecimal digits.
    PlayerPrefs::SetString("vorla.cloud_userid", "");
    std::ofstream(analytics + "/values") << "{\"userid\":\"abc";
    VorlaConnectSettings second;
    const std::string generated = second.GetCloudUserId().c_str();
    EXPECT_EQ(32u, generated.size());
    EXPECT_EQ(std::string::npos, generated.find_first_not_of("0123456789abcdef"));
    EXPECT_EQ(generated, PlayerPrefs::GetString("vorla.cloud_userid", "").c_str());
    EXPECT_EQ(generated, second.GetCloudUserId().c_str());

    // The second folder is read when the first has no file.
    std::filesystem::remove(analytics + "/values");
    std::filesystem::create_directories(m_Folder + "/data/Vorla/proj/Cloud/Analytics");
    std::ofstream(m_Folder + "/data/Vorla/proj/Cloud/Analytics/values") << "\"userid\":\"fromcloud\"";
    EXPECT_STREQ("fromcloud", ReadAnalyticsUserId().c_str());

    // A project id that would leave the data folder reads no file.
    std::filesystem::create_directories(m_Folder + "/data/x/Analytics");
    std::ofstream(m_Folder + "/data/x/Analytics/values") << "\"userid\":\"outside\"";
    for (const char* id : {"../x", "a/b", "a\\b"}) {
        m_Player->cloudProjectId = id;
        EXPECT_STREQ("", ReadAnalyticsUserId().c_str()) << id;
    }
}

// A 304-byte descriptor with the name at its start.
VRDeviceDescriptor Descriptor(const char* name, uint8_t tag)
{
    VRDeviceDescriptor d;
    std::memset(d.bytes, tag, sizeof(d.bytes));
    std::memcpy(d.bytes, name, std::strlen(name) + 1);
    return d;
}

TEST_F(HardwareStatsTest, VRDevicesAnnouncedThroughThePluginRegistry)
{
    VRDeviceRegistry::Clear();
    m_Build->enabledVRDevices.push_back(EngineString("Oculus"));
    m_Build->enabledVRDevices.push_back(EngineString("split"));
    const PluginVRDeviceInterface* table = static_cast<const PluginVRDeviceInterface*>(
        GetPluginInterfaces().GetInterface({0x3C1FEEFF22F14E65ULL, 0x80CCBA4F19682DF3ULL}));
    ASSERT_NE(nullptr, table);

    const VRDeviceDescriptor first = Descriptor("oculus", 1);
    const VRDeviceDescriptor split = Descriptor("Split", 2);
    const VRDeviceDescriptor again = Descriptor("OCULUS", 3);
    const VRDeviceDescriptor other = Descriptor("cardboard", 4);
    VRDeviceDescriptor unterminated;
    std::memset(unterminated.bytes, 'a', sizeof(unterminated.bytes));
    table->AddDevice(&first);
    table->AddDevice(&split);
    table->AddDevice(&again);
    table->AddDevice(&other);
    table->AddDevice(&unterminated);
    table->AddDevice(nullptr);
    ASSERT_EQ(2u, VRDeviceRegistry::GetDeviceCount());
    EXPECT_STREQ("Split", VRDeviceRegistry::GetDeviceName(0));
    EXPECT_STREQ("OCULUS", VRDeviceRegistry::GetDeviceName(1));
    EXPECT_EQ(0, table->ForwardToVRModule());
    VRDeviceRegistry::Clear();
}

TEST(NetworkTransportManager, CleanUpWithoutAManagerDoesNothing)
{
    EXPECT_EQ(nullptr, NetworkTransportManager::Get());
    EXPECT_EQ(nullptr, GetNetworkTransportInterface());
    EXPECT_EQ(nullptr, GetPlayerLoopCallbacks().networking);
    bool found = false;
    const InitCleanupCallbackTable& table = GetInitCleanupCallbackTable();
    for (int32_t i = 0; i < table.GetCount(); ++i)
        found = found || table.GetEntry(i).cleanup == &NetworkTransportManager::Shutdown;
    EXPECT_TRUE(found);
    NetworkTransportManager::Shutdown(nullptr);
    EXPECT_EQ(nullptr, GetNetworkTransportInterface());
    EXPECT_EQ(nullptr, GetPlayerLoopCallbacks().networking);
}

} // namespace
