#include "Runtime/foundation/utility/Version.h"

#include "Runtime/foundation/log/LogAssert.h"

const char kEngineVersionString[] = "5.4.5p4";

namespace {
class VersionReader
{
public:
    explicit VersionReader(const char* text) : m_Cursor(text != nullptr ? text : "") {}

    // A run of digits; the end of the text reads as 0.
    bool Number(int32_t& out)
    {
        if (*m_Cursor == '\0') {
            out = 0;
            return true;
        }
        if (!IsDigit(*m_Cursor))
            return Fail("number digit(0 - 9)");
        // Accumulated unsigned so that an absurdly long number wraps instead of overflowing.
        uint32_t value = 0;
        while (IsDigit(*m_Cursor))
            value = value * 10u + static_cast<uint32_t>(*m_Cursor++ - '0');
        out = static_cast<int32_t>(value);
        return true;
    }

    // "." or the end of the text.
    bool Separator()
    {
        if (*m_Cursor == '.') {
            ++m_Cursor;
            return true;
        }
        if (*m_Cursor == '\0')
            return true;
        return Fail("separator (.)");
    }

    // Returns false on an error; stop is set when parsing ends after the type.
    bool ReleaseType(int32_t& out, bool& stop)
    {
        stop = false;
        char c = *m_Cursor;
        if (c == '\0') {
            out = kVersionFinal;
            return true;
        }
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        switch (c) {
        case 'a':
            out = kVersionAlpha;
            break;
        case 'b':
            out = kVersionBeta;
            break;
        case 'f':
            out = kVersionFinal;
            break;
        case 'p':
            out = kVersionPatch;
            break;
        case 'x':
            out = kVersionExperimental;
            stop = true;
            break;
        default:
            return Fail("release type(a|b|f|p|x)");
        }
        ++m_Cursor;
        return true;
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    bool Fail(const char* expected)
    {
        ReportLogMessageFormat(kLogModeError, 0, __LINE__,
                               "Invalid version provided - %s or end of string expected, got %c", expected, *m_Cursor);
        return false;
    }

    const char* m_Cursor;
};
} // namespace

void ParseVersion(Version& out, const char* text)
{
    out = Version();
    VersionReader reader(text);
    if (!reader.Number(out.major) || !reader.Separator() || !reader.Number(out.minor) || !reader.Separator() ||
        !reader.Number(out.patch))
        return;
    bool stop;
    if (!reader.ReleaseType(out.releaseType, stop) || stop)
        return;
    reader.Number(out.releaseNumber);
}

bool VersionLess(const Version& a, const Version& b)
{
    const int32_t left[] = {a.major, a.minor, a.patch, a.releaseType, a.releaseNumber};
    const int32_t right[] = {b.major, b.minor, b.patch, b.releaseType, b.releaseNumber};
    for (int i = 0; i < 5; ++i)
        if (left[i] != right[i])
            return left[i] < right[i];
    return false;
}

const Version& GetEngineVersion()
{
    static const Version version = [] {
        Version parsed;
        ParseVersion(parsed, kEngineVersionString);
        return parsed;
    }();
    return version;
}

namespace {
// Parsed during static initialisation, as the engine's own version always is.
[[maybe_unused]] const Version& g_EngineVersionAtStart = GetEngineVersion();
} // namespace
