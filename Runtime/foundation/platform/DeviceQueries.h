// Questions the engine asks the platform: processor count (from the system layer), memory, the real-time clock,
// the device generation and the rendering API the shell selected. Values read from the
// platform are cached for the life of the process.
#pragma once

#include <cstdint>
#include <string>

// The processors this process may run on.
#include "Platform/system/ProcessorCount.h"

// Physical memory in megabytes: the system's page count times its page size, else the
// total of /proc/meminfo; 0 when neither can be read (then asked again next time).
uint32_t GetPhysicalMemoryMB();
// The megabytes of a /proc/meminfo text's "MemTotal" line (kB, summed in 64 bits); 0 when
// there is none.
uint32_t PhysicalMemoryMBFromMeminfo(const char* text);
// Seconds since the first call (which returns 0).
double TimeSinceStartup();
// The device generation code; 0 (unknown) on this platform.
int GetDeviceGenerationCode();

// Device and system names, read once and kept for the process. The system name and
// version and the vendor identifier are the current device's; the model is its hardware
// identifier.
int ShellGetProcessorFrequency();
// The machine's architecture (uname), "UNKNOWN" when there is none.
const char* ShellGetProcessorType();
// "<system name> <system version>".
const char* ShellGetOSDescription();
const char* ShellGetDeviceModel();
const char* ShellGetSystemName();
const char* ShellGetSystemVersion();
const char* ShellGetDeviceUniqueIdentifier();
// The model identifier begins with "iPhone".
bool ShellIsIPhone();
// The application's documents and caches folders.
const char* ShellGetDocumentsPathString();
const char* ShellGetCachesPathString();
// No launch storyboard on this platform: null.
const char* ShellGetLaunchStoryboardName();

// The rendering API chosen at start-up: 0 none, 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal.
int ShellGetRenderingAPI();
// Set by the shell's API selection (and by tests).
void ShellSetRenderingAPI(int api);

// The device generation code of a hardware model identifier ("iPad6,7" is 27); 10001,
// 10002 or 10003 for an unknown iPhone, iPad or iPod, 0 for anything else.
int DeviceGenerationFromModel(const char* model);
// The same code, for the script call of the device's generation.
int DeviceGetGeneration();
// Generation 27 or 30.
bool DeviceHasStylusSupport();
// The screen density of a generation code; 0 for codes of no known screen.
float DeviceDPIFromGeneration(int generation);
// The density of this device's screen, cached.
float GetDeviceDPI();

// The language the user prefers as "xx" or "xx-YY" ("pt_BR.UTF-8" is "pt-BR"), from the
// first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that names one ("C" and "POSIX" name
// none); null when there is none. Cached.
const char* GetPreferredLanguage();
// The language text of one locale value, empty for none (exposed for tests).
std::string PreferredLanguageFromLocale(const char* locale);
// The engine's language number of a preferred-language text (42 for none or unknown).
int SystemLanguageFromPreferred(const char* language);
// SystemLanguageFromPreferred(GetPreferredLanguage()), cached.
int GetSystemLanguage();
// The two-letter code of a language number 0-39 ("af", "ar", "eu", ... "vi"); empty for any
// other number.
const char* LanguageIndexToCode(int language);

// Reachability flags: reachable, connection required, on the cellular network.
enum
{
    kReachabilityReachable = 2,
    kReachabilityConnectionRequired = 4,
    kReachabilityIsCellular = 0x40000,
};
// 0 not reachable, 1 through the cellular network, 2 through another network.
int InternetReachabilityFromFlags(bool flagsRead, uint32_t flags);
// The flags of this machine: reachable when an interface other than loopback is up and
// running; cellular when the first such interface is a "wwan" one.
bool ReadReachabilityFlags(uint32_t& flags);
int GetInternetReachability();

// The local file system's attribute call: bit 0 or bit 3 of mask/value steer the
// no-backup mark (SetFileNoBackup); any other request succeeds and changes nothing.
bool SetLocalFileAttributes(const char* path, int mask, int value);

// The idle timer: when enabled, the screen may blank (the desktop's screensaver).
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);

// What FindSystemFont found; all empty and false when nothing matched.
struct SystemFontInfo
{
    std::string fontName;
    std::string familyName;
    std::string styleName;
    std::string filePath;
    bool bold = false;
    bool italic = false;
};

// The installed font of the family (which must match: no other family is substituted)
// nearest to the asked weight and slant, through fontconfig.
SystemFontInfo FindSystemFont(const char* family, bool bold, bool italic);

// The family names the text rendering appends to its own fallbacks, null-terminated.
const char* const* GetPlatformFallbackFonts();
