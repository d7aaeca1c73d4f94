#include "Runtime/foundation/platform/DeviceQueries.h"

#include <fontconfig/fontconfig.h>

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/system/ApplicationFolders.h"
#include "Platform/system/FileBackup.h"
#include "Platform/uikit/UIKit.h"
#include "Runtime/foundation/strings/EngineString.h"

namespace {
uint32_t s_PhysicalMemoryMB = 0;
int s_RenderingAPI = 0;

uint64_t MonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

// 0 until the first call of TimeSinceStartup; several threads read it afterwards.
std::atomic<uint64_t> s_StartTime{0};
} // namespace

uint32_t PhysicalMemoryMBFromMeminfo(const char* text)
{
    const char* line = text != nullptr ? std::strstr(text, "MemTotal:") : nullptr;
    if (line == nullptr)
        return 0;
    uint64_t kilobytes = 0;
    for (const char* c = line + 9; *c != '\n' && *c != '\0'; ++c) {
        if (*c >= '0' && *c <= '9') {
            kilobytes = kilobytes * 10 + static_cast<uint64_t>(*c - '0');
            if (kilobytes > (uint64_t(1) << 50))
                return 0;
        } else if (kilobytes != 0) {
            break;
        }
    }
    return static_cast<uint32_t>(kilobytes * 1024u >> 20);
}

namespace {

uint32_t MemoryFromSysconf()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) >> 20);
}

uint32_t MemoryFromMeminfo()
{
    FILE* file = std::fopen("/proc/meminfo", "r");
    if (file == nullptr)
        return 0;
    char text[4096];
    const size_t length = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    text[length] = '\0';
    return PhysicalMemoryMBFromMeminfo(text);
}

// The value read on the first call, as a heap copy kept for the process.
template <class Read> const char* Cached(const char*& slot, Read read)
{
    if (slot == nullptr)
        slot = strdup(std::string(read()).c_str());
    return slot;
}

const char* s_ProcessorType = nullptr;
const char* s_OSDescription = nullptr;
const char* s_DeviceModel = nullptr;
const char* s_SystemName = nullptr;
const char* s_SystemVersion = nullptr;
const char* s_DeviceIdentifier = nullptr;
const char* s_DocumentsPath = nullptr;
const char* s_CachesPath = nullptr;

} // namespace

uint32_t GetPhysicalMemoryMB()
{
    if (s_PhysicalMemoryMB != 0)
        return s_PhysicalMemoryMB;
    s_PhysicalMemoryMB = MemoryFromSysconf();
    if (s_PhysicalMemoryMB == 0)
        s_PhysicalMemoryMB = MemoryFromMeminfo();
    return s_PhysicalMemoryMB;
}

int ShellGetProcessorFrequency()
{
    return 0;
}

const char* ShellGetProcessorType()
{
    return Cached(s_ProcessorType, [] {
        utsname name;
        return std::string(uname(&name) == 0 && name.machine[0] != '\0' ? name.machine : "UNKNOWN");
    });
}

const char* ShellGetOSDescription()
{
    return Cached(s_OSDescription, [] { return std::string(ShellGetSystemName()) + " " + ShellGetSystemVersion(); });
}

const char* ShellGetDeviceModel()
{
    return Cached(s_DeviceModel, [] { return UIDevice::Current().model; });
}

const char* ShellGetSystemName()
{
    return Cached(s_SystemName, [] { return UIDevice::Current().systemName; });
}

const char* ShellGetSystemVersion()
{
    return Cached(s_SystemVersion, [] { return UIDevice::Current().systemVersion; });
}

const char* ShellGetDeviceUniqueIdentifier()
{
    return Cached(s_DeviceIdentifier, [] { return UIDevice::Current().identifierForVendor; });
}

bool ShellIsIPhone()
{
    return std::strncmp(ShellGetDeviceModel(), "iPhone", 6) == 0;
}

const char* ShellGetDocumentsPathString()
{
    return Cached(s_DocumentsPath,
                  [] { return std::string(GetApplicationFolder(kApplicationFolderPersistentData).c_str()); });
}

const char* ShellGetCachesPathString()
{
    return Cached(s_CachesPath,
                  [] { return std::string(GetApplicationFolder(kApplicationFolderTemporaryCache).c_str()); });
}

const char* ShellGetLaunchStoryboardName()
{
    return nullptr;
}

double TimeSinceStartup()
{
    uint64_t now = MonotonicNanoseconds();
    uint64_t expected = 0;
    if (s_StartTime.compare_exchange_strong(expected, now))
        return 0.0;
    return static_cast<double>(now - expected) * 1e-9;
}

namespace {
bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The number after the comma of a model identifier, -1 when there is none.
int ModelNumber(const char* model)
{
    const char* comma = std::strchr(model, ',');
    if (comma == nullptr || comma[1] < '0' || comma[1] > '9')
        return -1;
    int number = 0;
    for (const char* c = comma + 1; *c >= '0' && *c <= '9' && number < 100000; ++c)
        number = number * 10 + (*c - '0');
    return number;
}

int s_DeviceGeneration = 0;
float s_DeviceDPI = -1.0f;
const char* s_PreferredLanguage = nullptr;
bool s_PreferredLanguageRead = false;
int s_SystemLanguage = -1;
} // namespace

int DeviceGenerationFromModel(const char* model)
{
    if (model == nullptr)
        return 0;
    struct Exact
    {
        const char* model;
        int code;
    };
    static const Exact kExact[] = {
        {"iPhone2,1", 3},  {"iPhone7,2", 21}, {"iPhone7,1", 22}, {"iPhone8,1", 25},
        {"iPhone8,2", 26}, {"iPhone8,4", 29}, {"iPhone9,1", 31}, {"iPhone9,3", 31},
        {"iPhone9,2", 32}, {"iPhone9,4", 32}, {"iPod4,1", 9},
    };
    for (const Exact& entry : kExact)
        if (std::strcmp(model, entry.model) == 0)
            return entry.code;
    const int n = ModelNumber(model);
    if (StartsWith(model, "iPhone3,"))
        return 8;
    if (StartsWith(model, "iPhone4,"))
        return 11;
    if (StartsWith(model, "iPhone5,"))
        return n <= 2 ? 13 : 17;
    if (StartsWith(model, "iPhone6,"))
        return 18;
    if (StartsWith(model, "iPod5,"))
        return 14;
    if (StartsWith(model, "iPod7,"))
        return 33;
    if (StartsWith(model, "iPad2,"))
        return n <= 4 ? 10 : 15;
    if (StartsWith(model, "iPad3,"))
        return n <= 3 ? 12 : 16;
    if (StartsWith(model, "iPad4,"))
        return n <= 3 ? 19 : (n <= 6 ? 20 : 23);
    if (StartsWith(model, "iPad5,") && (n == 1 || n == 2))
        return 28;
    if (StartsWith(model, "iPad5,") && n >= 3)
        return 24;
    if (StartsWith(model, "iPad6,")) {
        if (n == 7 || n == 8)
            return 27;
        if (n == 3 || n == 4)
            return 30;
        if (n == 11 || n == 12)
            return 34;
    }
    if (StartsWith(model, "iPhone"))
        return 10001;
    if (StartsWith(model, "iPad"))
        return 10002;
    if (StartsWith(model, "iPod"))
        return 10003;
    return 0;
}

int GetDeviceGenerationCode()
{
    if (s_DeviceGeneration == 0)
        s_DeviceGeneration = DeviceGenerationFromModel(ShellGetDeviceModel());
    return s_DeviceGeneration;
}

int DeviceGetGeneration()
{
    return GetDeviceGenerationCode();
}

bool DeviceHasStylusSupport()
{
    const int generation = GetDeviceGenerationCode();
    return generation == 27 || generation == 30;
}

float DeviceDPIFromGeneration(int generation)
{
    switch (generation) {
    case 3:
    case 15:
        return 163.0f;
    case 10:
        return 132.0f;
    case 12:
    case 16:
    case 19:
    case 24:
    case 27:
    case 30:
    case 34:
    case 10002:
        return 264.0f;
    case 22:
    case 26:
    case 32:
        return 401.0f;
    case 8:
    case 9:
    case 11:
    case 13:
    case 14:
    case 17:
    case 18:
    case 20:
    case 21:
    case 23:
    case 25:
    case 28:
    case 29:
    case 31:
    case 33:
    case 10001:
    case 10003:
        return 326.0f;
    default:
        return 0.0f;
    }
}

float GetDeviceDPI()
{
    if (s_DeviceDPI < 0.0f)
        s_DeviceDPI = DeviceDPIFromGeneration(GetDeviceGenerationCode());
    return s_DeviceDPI;
}

std::string PreferredLanguageFromLocale(const char* locale)
{
    if (locale == nullptr)
        return std::string();
    std::string text(locale);
    // LANGUAGE holds a list: its first entry counts.
    text = text.substr(0, text.find(':'));
    // Drop the encoding and the modifier: "pt_BR.UTF-8@euro" is "pt_BR".
    text = text.substr(0, text.find_first_of(".@"));
    if (text.empty() || text == "C" || text == "POSIX")
        return std::string();
    for (char& c : text)
        if (c == '_')
            c = '-';
    return text;
}

const char* GetPreferredLanguage()
{
    if (!s_PreferredLanguageRead) {
        s_PreferredLanguageRead = true;
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const std::string language = PreferredLanguageFromLocale(std::getenv(name));
            if (!language.empty()) {
                s_PreferredLanguage = strdup(language.c_str());
                break;
            }
        }
    }
    return s_PreferredLanguage;
}

int SystemLanguageFromPreferred(const char* language)
{
    if (language == nullptr)
        return 42;
    struct Prefix
    {
        const char* prefix;
        int number;
    };
    static const Prefix kChinese[] = {{"zh-Hans", 40}, {"zh-Hant", 41}, {"zh-HK", 41}, {"zh-TW", 41}};
    for (const Prefix& entry : kChinese)
        if (StartsWith(language, entry.prefix))
            return entry.number;
    static const Prefix kLanguages[] = {
        {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31}, {"cs", 7},
        {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
        {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23},
        {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31},
        {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
    };
    for (const Prefix& entry : kLanguages)
        if (std::strncmp(language, entry.prefix, 2) == 0)
            return entry.number;
    return 42;
}

const char* LanguageIndexToCode(int language)
{
    static const char* const kCodes[40] = {
        "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi",
        "fr", "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl",
        "pt", "ro", "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi",
    };
    return language >= 0 && language < 40 ? kCodes[language] : "";
}

int GetSystemLanguage()
{
    if (s_SystemLanguage < 0)
        s_SystemLanguage = SystemLanguageFromPreferred(GetPreferredLanguage());
    return s_SystemLanguage;
}

int InternetReachabilityFromFlags(bool flagsRead, uint32_t flags)
{
    if (!flagsRead || (flags & kReachabilityReachable) == 0)
        return 0;
    const bool cellular = (flags & kReachabilityIsCellular) != 0;
    if ((flags & kReachabilityConnectionRequired) != 0 && !cellular)
        return 0;
    return cellular ? 1 : 2;
}

bool ReadReachabilityFlags(uint32_t& flags)
{
    flags = 0;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        const unsigned up = IFF_UP | IFF_RUNNING;
        if ((entry->ifa_flags & up) != up || (entry->ifa_flags & IFF_LOOPBACK) != 0 || entry->ifa_addr == nullptr)
            continue;
        if (entry->ifa_addr->sa_family != AF_INET && entry->ifa_addr->sa_family != AF_INET6)
            continue;
        flags = kReachabilityReachable;
        if (entry->ifa_name != nullptr && StartsWith(entry->ifa_name, "wwan"))
            flags |= kReachabilityIsCellular;
        break;
    }
    freeifaddrs(list);
    return true;
}

int GetInternetReachability()
{
    uint32_t flags = 0;
    const bool read = ReadReachabilityFlags(flags);
    return InternetReachabilityFromFlags(read, flags);
}

bool SetLocalFileAttributes(const char* path, int mask, int value)
{
    const int kNoBackupBits = 1 | 8;
    if ((mask & kNoBackupBits) == 0)
        return true;
    // Bit 0 of the mask alone asks to clear nothing the platform keeps: no change.
    if ((mask & 8) != 0 || (value & kNoBackupBits) != 0)
        return SetFileNoBackup(path, (value & kNoBackupBits) != 0);
    return true;
}

// One state, the application's idle-timer flag, which the screen manager's sleep timeout
// reads and writes too; the desktop's screensaver follows it.
bool IsIdleTimerEnabled()
{
    return !UIApplication::Shared().idleTimerDisabled;
}

void SetIdleTimerEnabled(bool enabled)
{
    UIApplication::Shared().idleTimerDisabled = !enabled;
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

SystemFontInfo FindSystemFont(const char* family, bool bold, bool italic)
{
    SystemFontInfo info;
    if (family == nullptr || *family == '\0' || !FcInit())
        return info;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return info;
    auto get = [&](const char* key, int index = 0) -> const char* {
        FcChar8* value = nullptr;
        return FcPatternGetString(match, key, index, &value) == FcResultMatch ? reinterpret_cast<const char*>(value)
                                                                              : nullptr;
    };
    // The family is mandatory: fontconfig always answers with some font, so a match of
    // another family counts as none. A font may carry several family names.
    bool familyMatches = false;
    for (int i = 0; const char* name = get(FC_FAMILY, i); ++i)
        familyMatches |=
            FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(name), reinterpret_cast<const FcChar8*>(family)) == 0;
    if (familyMatches) {
        const char* fontName = get(FC_POSTSCRIPT_NAME) != nullptr ? get(FC_POSTSCRIPT_NAME) : get(FC_FULLNAME);
        info.fontName = fontName != nullptr ? fontName : "";
        info.familyName = get(FC_FAMILY) != nullptr ? get(FC_FAMILY) : "";
        info.styleName = get(FC_STYLE) != nullptr ? get(FC_STYLE) : "";
        const char* file = get(FC_FILE);
        // The path as a file-system representation of at most 256 bytes.
        if (file != nullptr && std::strlen(file) < 256)
            info.filePath = file;
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        info.bold = weight >= FC_WEIGHT_BOLD;
        info.italic = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return info;
}

const char* const* GetPlatformFallbackFonts()
{
    static const char* const kFonts[] = {
        "Hiragino Kaku Gothic ProN",
        "Heiti TC",
        "Heiti SC",
        "Apple SD Gothic Neo",
        ".Sukhumvit Set UI",
        "AppleGothic",
        "Noto Sans Yi",
        "Helvetica",
        "Helvetica Neue",
        "Arial Hebrew",
        "Kohinoor Devanagari",
        "Kohinoor Bangla",
        "Kohinoor Telugu",
        "Lao Sangam MN",
        ".LastResort",
        nullptr,
    };
    return kFonts;
}

int ShellGetRenderingAPI()
{
    return s_RenderingAPI;
}

void ShellSetRenderingAPI(int api)
{
    s_RenderingAPI = api;
}
