// Engine version texts such as "5.4.5p4" as five numbers, and their order.
#pragma once

#include <cstdint>

enum VersionReleaseType : int32_t
{
    kVersionAlpha = 0,        // a
    kVersionBeta = 1,         // b
    kVersionFinal = 2,        // f
    kVersionPatch = 3,        // p
    kVersionExperimental = 4, // x
};

struct Version
{
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    int32_t releaseType = 0;
    int32_t releaseNumber = 0;
};

// Fills the fields from the text. A malformed text is reported as an error; the fields
// read before the fault are kept and the rest stay 0. Characters after the release
// number are ignored.
void ParseVersion(Version& out, const char* text);
// Field by field: major, minor, patch, release type, release number.
bool VersionLess(const Version& a, const Version& b);

// The engine's own version, "5.4.5p4".
extern const char kEngineVersionString[];
const Version& GetEngineVersion();
