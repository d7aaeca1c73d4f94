// The stored progress of one player: a text file read line by line, every line checked
// (it is outside input). Format:
//   "VorlaGameServices 1"
//   "achievement <identifier> <percent 0-100> <date>"
//   "score <leaderboard> <value> <date>"
// Identifiers are 1 to 256 bytes without spaces or control bytes; dates are seconds since
// 1970 in [0, kMaxStoredDate]. Saving writes a side file "<name>.tmp" and renames it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamekit {

constexpr size_t kMaxIdentifierBytes = 256;
constexpr int64_t kMaxStoredDate = 253402300799; // 9999-12-31
constexpr size_t kMaxStoreLines = 1000000;

struct StoredAchievement
{
    std::string identifier;
    double percentComplete = 0.0;
    int64_t lastReportedDate = 0;
    bool IsCompleted() const { return percentComplete >= 100.0; }
};

struct StoredScore
{
    std::string leaderboardID;
    int64_t value = 0;
    int64_t date = 0;
};

struct GameServicesStore
{
    std::vector<StoredAchievement> achievements;
    std::vector<StoredScore> scores;
};

// True for 1 to 256 bytes, none a space or control byte.
bool IsValidStoreIdentifier(const std::string& identifier);

enum StoreReadResult
{
    kStoreRead,
    kStoreMissing,
    kStoreDamaged,
};
// Reads the file into store (left empty unless kStoreRead); *problem receives what is
// wrong with a damaged file ("line 3: ...").
StoreReadResult ReadGameServicesStore(const std::string& path, GameServicesStore& store, std::string* problem);
// Writes the side file and renames it over path; false (nothing replaced) on failure.
bool WriteGameServicesStore(const std::string& path, const GameServicesStore& store);

// A damaged file is kept aside as "<path>.bad" (replacing an older one) and logged once.
void SetAsideDamagedStore(const std::string& path, const std::string& problem);

} // namespace gamekit
