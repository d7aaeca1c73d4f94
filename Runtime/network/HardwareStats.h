// The once-per-installation device report: after graphics start-up the engine posts a
// URL-encoded description of the device (system, processor, graphics device and its
// capabilities, memory, screen, language, sensors, build and project ids) to the
// statistics endpoint and does not wait for the answer.
//
// Nothing leaves the machine unless the build names an https endpoint
// (VORLA_HARDWARE_STATS_URL, empty by default); tests set one at run time.
#pragma once

#include "Runtime/foundation/strings/EngineString.h"

class WWW;

// The process-wide holder of the report's request, made and freed by the start-up
// callbacks.
class HardwareStatsHolder
{
public:
    static void Create(void*);
    static void Destroy(void*);
    // Null between clean-up and start-up.
    static HardwareStatsHolder* Get();

    WWW* request = nullptr;
};

// Builds and posts the report unless it is not wanted (batch or automated session, the
// player settings' submitAnalytics off, "StatsDone" already "yes", or no endpoint).
void SendHardwareStatistics(HardwareStatsHolder& holder);

// The report's endpoint: the build's value until a caller sets another (null restores it).
// Only an https URL is used; anything else sends nothing.
void SetHardwareStatsEndpoint(const char* url);
EngineString GetHardwareStatsEndpoint();

// The body the report would send now (without the checks of SendHardwareStatistics).
EngineString BuildHardwareStatsBody();

// A space becomes "+", control bytes, bytes above 0x7E and the sixteen form and path
// characters "@&;:<>=?\"'/\\!#%+" become "%" and two lower-case hexadecimal digits.
EngineString EscapeFormValue(const char* text);

// The version text without the driver text where the driver text occurs at position 2 or
// later (that occurrence and the character before it go).
EngineString StripDriverFromVersion(const char* version, const char* driver);

// The user id of the analytics data folder of the project, empty when there is none. A
// cloudProjectId that could leave the persistent data folder ("/", "\\" or "..") reads
// nothing; at most 64 KiB of the "values" file are read.
EngineString ReadAnalyticsUserId();

// The cloud connection settings' in-memory record (their manager class is not registered,
// so the report leaves the cloud user id out).
struct VorlaConnectSettings
{
    EngineString cloudUserId;

    // The cached id, else the stored preference "vorla.cloud_userid" (32 zeros count as
    // absent), else the analytics folder's id (stored), else a new random id (stored and
    // the preferences synced).
    EngineString GetCloudUserId();
};

// Null: no connect-settings manager exists in this player.
VorlaConnectSettings* GetVorlaConnectSettingsPtr();
