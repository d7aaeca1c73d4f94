#include "Platform/gamekit/GameServicesStore.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"

namespace gamekit {

namespace {

const char kHeader[] = "VorlaGameServices 1";
constexpr size_t kMaxLineBytes = 1024;

// Splits on single spaces; false when a field is empty or there are not exactly `count`.
bool SplitFields(const std::string& line, size_t count, std::vector<std::string>& fields)
{
    fields.clear();
    size_t start = 0;
    while (true) {
        const size_t space = line.find(' ', start);
        const std::string field = line.substr(start, space == std::string::npos ? std::string::npos : space - start);
        if (field.empty())
            return false;
        fields.push_back(field);
        if (space == std::string::npos)
            break;
        start = space + 1;
    }
    return fields.size() == count;
}

bool ParseInteger(const std::string& text, int64_t minimum, int64_t maximum, int64_t& value)
{
    if (text.empty() || text.size() > 20)
        return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || parsed < minimum || parsed > maximum)
        return false;
    value = parsed;
    return true;
}

bool ParsePercent(const std::string& text, double& value)
{
    if (text.empty() || text.size() > 32)
        return false;
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(parsed) || parsed < 0.0 || parsed > 100.0)
        return false;
    value = parsed;
    return true;
}

// Checks one body line and adds it; the problem otherwise.
const char* ParseLine(const std::string& line, GameServicesStore& store)
{
    std::vector<std::string> fields;
    if (line.compare(0, 12, "achievement ") == 0) {
        if (!SplitFields(line, 4, fields))
            return "an achievement line has four fields";
        StoredAchievement achievement;
        achievement.identifier = fields[1];
        if (!IsValidStoreIdentifier(achievement.identifier))
            return "bad identifier";
        if (!ParsePercent(fields[2], achievement.percentComplete))
            return "percentage outside 0-100";
        if (!ParseInteger(fields[3], 0, kMaxStoredDate, achievement.lastReportedDate))
            return "date out of range";
        store.achievements.push_back(achievement);
        return nullptr;
    }
    if (line.compare(0, 6, "score ") == 0) {
        if (!SplitFields(line, 4, fields))
            return "a score line has four fields";
        StoredScore score;
        score.leaderboardID = fields[1];
        if (!IsValidStoreIdentifier(score.leaderboardID))
            return "bad identifier";
        if (!ParseInteger(fields[2], INT64_MIN, INT64_MAX, score.value))
            return "score out of range";
        if (!ParseInteger(fields[3], 0, kMaxStoredDate, score.date))
            return "date out of range";
        store.scores.push_back(score);
        return nullptr;
    }
    return "unknown line";
}

} // namespace

bool IsValidStoreIdentifier(const std::string& identifier)
{
    if (identifier.empty() || identifier.size() > kMaxIdentifierBytes)
        return false;
    for (unsigned char c : identifier) {
        if (c <= 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

StoreReadResult ReadGameServicesStore(const std::string& path, GameServicesStore& store, std::string* problem)
{
    store = GameServicesStore();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return errno == ENOENT ? kStoreMissing : kStoreDamaged;
    std::string line;
    size_t lineNumber = 0;
    const char* wrong = nullptr;
    bool done = false;
    while (!done && wrong == nullptr) {
        line.clear();
        int c;
        while ((c = std::fgetc(file)) != EOF && c != '\n') {
            if (line.size() >= kMaxLineBytes) {
                wrong = "line too long";
                break;
            }
            line.push_back(static_cast<char>(c));
        }
        if (wrong != nullptr) {
            ++lineNumber;
            break;
        }
        if (c == EOF) {
            done = true;
            if (line.empty())
                break;
            wrong = "the last line is not ended";
            ++lineNumber;
            break;
        }
        if (++lineNumber > kMaxStoreLines) {
            wrong = "too many lines";
            break;
        }
        if (lineNumber == 1)
            wrong = line == kHeader ? nullptr : "not a game-services store";
        else
            wrong = ParseLine(line, store);
    }
    if (wrong == nullptr && lineNumber == 0)
        wrong = "empty file";
    if (std::ferror(file) != 0 && wrong == nullptr)
        wrong = "read error";
    std::fclose(file);
    if (wrong == nullptr)
        return kStoreRead;
    store = GameServicesStore();
    if (problem != nullptr) {
        char text[96];
        std::snprintf(text, sizeof(text), "line %zu: %s", lineNumber, wrong);
        *problem = text;
    }
    return kStoreDamaged;
}

bool WriteGameServicesStore(const std::string& path, const GameServicesStore& store)
{
    const std::string side = path + ".tmp";
    FILE* file = std::fopen(side.c_str(), "wb");
    if (file == nullptr) {
        ErrorFormat("Game services: cannot write \"%s\": %s", side.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fprintf(file, "%s\n", kHeader) > 0;
    for (const StoredAchievement& a : store.achievements)
        ok = ok && std::fprintf(file, "achievement %s %.17g %lld\n", a.identifier.c_str(), a.percentComplete,
                                static_cast<long long>(a.lastReportedDate)) > 0;
    for (const StoredScore& s : store.scores)
        ok = ok && std::fprintf(file, "score %s %lld %lld\n", s.leaderboardID.c_str(), static_cast<long long>(s.value),
                                static_cast<long long>(s.date)) > 0;
    ok = std::fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(side.c_str(), path.c_str()) != 0) {
        ErrorFormat("Game services: cannot save \"%s\"", path.c_str());
        std::remove(side.c_str());
        return false;
    }
    return true;
}

void SetAsideDamagedStore(const std::string& path, const std::string& problem)
{
    const std::string aside = path + ".bad";
    const bool kept = std::rename(path.c_str(), aside.c_str()) == 0;
    ErrorFormat("Game services: the stored file \"%s\" is damaged (%s); %s, starting empty", path.c_str(),
                problem.c_str(), kept ? "kept aside as .bad" : "it could not be kept aside");
}

} // namespace gamekit
