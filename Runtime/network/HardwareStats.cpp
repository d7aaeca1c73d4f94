#include "Runtime/network/HardwareStats.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Classes/TouchInput.h"
#include "Classes/iPhone_Sensors.h"
#include "Platform/system/PlayerPrefs.h"
#include "Platform/system/ProcessorCount.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/hash/Digests.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/foundation/utility/ApplicationPaths.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/foundation/utility/Version.h"
#include "Runtime/network/web/WWW.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/settings/PlayerSettings.h"
#include "Runtime/settings/ScreenManager.h"

#ifndef VORLA_HARDWARE_STATS_URL
#define VORLA_HARDWARE_STATS_URL ""
#endif
#ifndef VORLA_HARDWARE_STATS_SALT
#define VORLA_HARDWARE_STATS_SALT ""
#endif

namespace {

const char kStatsDoneKey[] = "StatsDone";
const char kCloudUserIdKey[] = "vorla.cloud_userid";
const char kAbsentCloudUserId[] = "00000000000000000000000000000000";
const int kRuntimePlatformCode = 8;
const size_t kMaxAnalyticsFileBytes = 64 * 1024;

HardwareStatsHolder* s_Holder = nullptr;
bool s_EndpointOverridden = false;
std::string s_Endpoint;

[[maybe_unused]] const int s_Registered =
    RegisterStartupCallbacks(0, &HardwareStatsHolder::Create, &HardwareStatsHolder::Destroy, 0, nullptr);

void OnGraphicsInitializedSendStats()
{
    if (s_Holder != nullptr)
        SendHardwareStatistics(*s_Holder);
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

uint32_t GetTextureFormatSupportBits(const GraphicsCaps& caps)
{
    static const int kFormats[] = {12, 33, 34, 36, 47, 57, 20, 17, 18};
    uint32_t bits = 1;
    for (size_t i = 0; i < sizeof(kFormats) / sizeof(kFormats[0]); ++i) {
        if (kFormats[i] < kTextureFormatCount && caps.textureFormatSupported[kFormats[i]])
            bits |= 1u << (i + 1);
    }
    return bits;
}

uint32_t GetRenderTextureFormatSupportBits(const GraphicsCaps& caps)
{
    static const int kFormats[] = {0, 2, 1, 10, 7, 13, 12};
    uint32_t bits = 1;
    for (size_t i = 0; i < sizeof(kFormats) / sizeof(kFormats[0]); ++i) {
        if (kFormats[i] < kRenderTextureFormatCount && caps.renderTextureFormatSupported[kFormats[i]])
            bits |= 1u << (i + 1);
    }
    return bits;
}

uint32_t GetGraphicsCapabilityBits(const GraphicsCaps& caps)
{
    uint32_t bits = caps.npotSupport == 2 ? 3u : 1u;
    if (caps.hasComputeShaders)
        bits |= 1u << 2;
    if (caps.hasInstancing)
        bits |= 1u << 3;
    if (caps.hasCubeRenderTextures)
        bits |= 1u << 4;
    if (caps.hasNativeShadowMap)
        bits |= 1u << 5;
    if (caps.hasSparseTextures)
        bits |= 1u << 6;
    if (caps.hasHalfFloatVertices)
        bits |= 1u << 7;
    // Bit 8: no device here has a second compact vertex format besides half floats.
    if (caps.hasLinearColorSpace)
        bits |= 1u << 9;
    if (caps.clearRenderTargetsOnBind)
        bits |= 1u << 10;
    // Bit 11: set by the capabilities record when it starts; no device clears it.
    bits |= 1u << 11;
    if (caps.hasTimerQuery)
        bits |= 1u << 12;
    if (caps.has3DTextures)
        bits |= 1u << 13;
    bits |= 1u << 14;
    if (GetGfxThreadingMode() == 1)
        bits |= 1u << 15;
    return bits;
}

uint32_t GetSensorBits()
{
    uint32_t bits = (1u << 1) | (1u << 2);
    if (IsGyroAvailable())
        bits |= 1u << 0;
    if (IsHeadingAvailable())
        bits |= 1u << 3;
    if (InputGetMultiTouchEnabled())
        bits |= 1u << 4;
    if (StartsWith(ShellGetDeviceModel(), "iPhone"))
        bits |= 1u << 5;
    if (IsTouchPressureSupported())
        bits |= 1u << 6;
    return bits;
}

uint32_t GetReportFlags(const GraphicsCaps& caps)
{
    uint32_t bits = (1u << 31) | (1u << 30) | (1u << 11) | (1u << 6);
    if (caps.hasNativeDepthTexture)
        bits |= 1u << 24;
    if (caps.hasNativeShadowMap)
        bits |= 1u << 25;
    // Low bits: 1 for a debug build, 2 for a build with a version text.
    if (const BuildSettings* build = GetBuildSettingsIfAvailable()) {
        if (build->isDebugBuild)
            bits |= 1u;
        if (!build->m_Version.empty())
            bits |= 2u;
    }
    return bits;
}

EngineString ProductGUIDText(const ProductGUID& guid)
{
    uint8_t bytes[16];
    std::memcpy(bytes, guid.data, sizeof(bytes));
    return GUIDToString(bytes);
}

EngineString GraphicsVersionText(const GraphicsCaps& caps)
{
    const EngineString& version = caps.fixedVersionString.empty() ? caps.versionString : caps.fixedVersionString;
    return StripDriverFromVersion(version.c_str(), caps.driverVersionString.c_str());
}

void AppendEscaped(std::string& body, const char* key, const char* value)
{
    body += key;
    body += EscapeFormValue(value).c_str();
}

void AppendRaw(std::string& body, const char* key, const char* value)
{
    body += key;
    body += value;
}

void AppendInt(std::string& body, const char* key, long long value)
{
    body += key;
    body += std::to_string(value);
}

bool ProjectIdStaysInFolder(const EngineString& projectId)
{
    const char* id = projectId.c_str();
    return std::strchr(id, '/') == nullptr && std::strchr(id, '\\') == nullptr && std::strstr(id, "..") == nullptr;
}

bool ReadFileStart(const std::string& path, std::string& out)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    out.resize(kMaxAnalyticsFileBytes);
    const size_t read = std::fread(out.data(), 1, out.size(), file);
    out.resize(read);
    std::fclose(file);
    return true;
}

} // namespace

void HardwareStatsHolder::Create(void*)
{
    if (s_Holder != nullptr)
        return;
    s_Holder = VorlaNew<HardwareStatsHolder>(kMemLabelDefault);
    GetEngineCallbacks().onPlayerGraphicsInitialized.Register(&OnGraphicsInitializedSendStats);
}

void HardwareStatsHolder::Destroy(void*)
{
    if (s_Holder == nullptr)
        return;
    GetEngineCallbacks().onPlayerGraphicsInitialized.Unregister(&OnGraphicsInitializedSendStats);
    // Release aborts a running connection and waits for it, so shut-down never hangs here.
    WWW::Release(s_Holder->request);
    VorlaDelete(s_Holder, kMemLabelDefault);
    s_Holder = nullptr;
}

HardwareStatsHolder* HardwareStatsHolder::Get()
{
    return s_Holder;
}

void SetHardwareStatsEndpoint(const char* url)
{
    s_EndpointOverridden = url != nullptr;
    s_Endpoint = url != nullptr ? url : "";
}

EngineString GetHardwareStatsEndpoint()
{
    return EngineString(s_EndpointOverridden ? s_Endpoint.c_str() : VORLA_HARDWARE_STATS_URL);
}

EngineString EscapeFormValue(const char* text)
{
    static const char kHex[] = "0123456789abcdef";
    static const char kReserved[] = "@&;:<>=?\"'/\\!#%+";
    std::string out;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == ' ') {
            out += '+';
        } else if (c < 0x20 || c > 0x7E || std::strchr(kReserved, c) != nullptr) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return EngineString(out.c_str());
}

EngineString StripDriverFromVersion(const char* version, const char* driver)
{
    std::string text = version != nullptr ? version : "";
    if (driver != nullptr && driver[0] != '\0') {
        const size_t at = text.find(driver);
        if (at != std::string::npos && at >= 2)
            text.erase(at - 1, std::strlen(driver) + 1);
    }
    return EngineString(text.c_str());
}

EngineString BuildHardwareStatsBody()
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const PlayerSettings* player = GetPlayerSettingsIfAvailable();
    const BuildSettings* build = GetBuildSettingsIfAvailable();
    const ScreenManager* screen = GetScreenManagerPtr();

    const std::string os = std::string(ShellGetSystemName()) + " " + ShellGetSystemVersion();
    const char* cpu = ShellGetProcessorType();
    const EngineString version = GraphicsVersionText(caps);
    const char* uuid = ShellGetDeviceUniqueIdentifier();

    // The digest: salt, device id, system, processor and the three graphics texts, unescaped.
    const std::string digested = std::string(VORLA_HARDWARE_STATS_SALT) + uuid + os + cpu +
                                 caps.rendererString.c_str() + caps.vendorString.c_str() + version.c_str();
    uint8_t digest[16] = {};
    ComputeMD5(digested.data(), digested.size(), digest);

    std::string body;
    AppendEscaped(body, "os=", os.c_str());
    AppendEscaped(body, "&cpu=", cpu);
    AppendEscaped(body, "&gfxname=", caps.rendererString.c_str());
    AppendEscaped(body, "&gfxvendor=", caps.vendorString.c_str());
    AppendEscaped(body, "&gfxversion=", version.c_str());
    AppendEscaped(body, "&gfxdriver=", caps.driverVersionString.c_str());
    AppendInt(body, "&gfxshader=", caps.shaderCapsLevel);
    if (IsGfxDevicePresent())
        AppendInt(body, "&gfxapi=", static_cast<int>(GetGfxDevice().GetRenderer()));
    AppendInt(body, "&gfxtex=", GetTextureFormatSupportBits(caps));
    AppendInt(body, "&gfxrt=", GetRenderTextureFormatSupportBits(caps));
    AppendInt(body, "&gfxflags=", GetGraphicsCapabilityBits(caps));
    AppendInt(body, "&cpucount=", GetProcessorCount());
    AppendInt(body, "&cpufreq=", 0);
    AppendInt(body, "&ram=", GetPhysicalMemoryMB());
    AppendInt(body, "&vram=", static_cast<long long>(caps.videoMemoryMB));
    const std::string size = screen != nullptr ? std::to_string(static_cast<uint32_t>(screen->GetWidth())) + " x " +
                                                     std::to_string(static_cast<uint32_t>(screen->GetHeight()))
                                               : std::string("0 x 0");
    AppendEscaped(body, "&screen=", size.c_str());
    AppendInt(body, "&dpi=", screen != nullptr ? static_cast<long long>(screen->GetDPI()) : 0);
    AppendInt(body, "&platform=", kRuntimePlatformCode);
    AppendEscaped(body, "&lang=", LanguageIndexToCode(GetSystemLanguage()));
    AppendInt(body, "&sensors=", GetSensorBits());
    AppendInt(body, "&flags=", GetReportFlags(caps));
    AppendRaw(body, "&hash=", BytesToHexString(digest).c_str());
    AppendEscaped(body, "&appId=", player != nullptr ? player->bundleIdentifier.c_str() : "");
    AppendInt(body, "&debug=", build != nullptr && build->isDebugBuild ? 1 : 0);
    // The texts the report takes as they are still pass the form escape, so that no stored
    // or device text can add form fields.
    AppendEscaped(body, "&uuid=", uuid);
    AppendEscaped(body, "&model=", ShellGetDeviceModel());
    AppendEscaped(body, "&vorla=", kEngineVersionString);
    AppendEscaped(body, "&build=", build != nullptr ? build->m_Version.c_str() : "");
    if (player != nullptr && !player->cloudProjectId.empty())
        AppendEscaped(body, "&projectId=", player->cloudProjectId.c_str());
    AppendEscaped(body, "&localProjectId=", player != nullptr ? ProductGUIDText(player->productGUID).c_str() : "");
    if (VorlaConnectSettings* connect = GetVorlaConnectSettingsPtr())
        AppendEscaped(body, "&vorlaId=", connect->GetCloudUserId().c_str());
    return EngineString(body.c_str());
}

void SendHardwareStatistics(HardwareStatsHolder& holder)
{
    if (!IsInteractiveSession())
        return;
    const PlayerSettings* player = GetPlayerSettingsIfAvailable();
    if (player != nullptr && !player->submitAnalytics)
        return;
    // No endpoint (the default) or one that is not https: nothing is sent and the
    // preference stays as it is.
    const EngineString endpoint = GetHardwareStatsEndpoint();
    if (std::strncmp(endpoint.c_str(), "https://", 8) != 0)
        return;
    if (GetPlayerPrefsBool(kStatsDoneKey, false))
        return;
    // Stored before sending: a report that fails later is not retried.
    SetPlayerPrefsBool(kStatsDoneKey, true);

    const EngineString body = BuildHardwareStatsBody();
    WWWHeaderMap headers;
    headers[EngineString("Content-Type")] = EngineString("application/x-www-form-urlencoded");
    WWW* request =
        WWW::Create(endpoint.c_str(), body.c_str(), static_cast<int32_t>(body.size()), headers, false, 0, 0, 0);
    WWW::Release(holder.request);
    holder.request = request;
}

EngineString ReadAnalyticsUserId()
{
    const PlayerSettings* player = GetPlayerSettingsIfAvailable();
    const EngineString projectId = player != nullptr ? player->cloudProjectId : EngineString();
    if (!ProjectIdStaysInFolder(projectId))
        return EngineString();
    const std::string root = std::string(GetPersistentDataPath().c_str()) + "/Vorla/" + projectId.c_str();
    std::string text;
    if (!ReadFileStart(root + "/Analytics/values", text) && !ReadFileStart(root + "/Cloud/Analytics/values", text))
        return EngineString();
    static const char kPattern[] = "\"userid\":\"";
    const size_t at = text.find(kPattern);
    if (at == std::string::npos)
        return EngineString();
    const size_t start = at + sizeof(kPattern) - 1;
    const size_t end = text.find('"', start);
    if (end == std::string::npos)
        return EngineString();
    return EngineString(text.substr(start, end - start).c_str());
}

EngineString VorlaConnectSettings::GetCloudUserId()
{
    if (!cloudUserId.empty())
        return cloudUserId;
    cloudUserId = PlayerPrefs::GetString(kCloudUserIdKey, "");
    if (!cloudUserId.empty() && !(cloudUserId == kAbsentCloudUserId))
        return cloudUserId;
    cloudUserId = ReadAnalyticsUserId();
    if (!cloudUserId.empty()) {
        PlayerPrefs::SetString(kCloudUserIdKey, cloudUserId.c_str());
        return cloudUserId;
    }
    uint8_t bytes[16];
    GenerateUUID(bytes);
    cloudUserId = GUIDToString(bytes);
    PlayerPrefs::SetString(kCloudUserIdKey, cloudUserId.c_str());
    PlayerPrefs::Sync();
    return cloudUserId;
}

VorlaConnectSettings* GetVorlaConnectSettingsPtr()
{
    return nullptr;
}
