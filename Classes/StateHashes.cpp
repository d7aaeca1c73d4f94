#include "Classes/StateHashes.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "Classes/InputSources.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Scripting/VorlaEngine/application/GameStateProbe.h"

namespace {

constexpr size_t kMaxListMiB = 4;

struct Expected
{
    long frame;
    uint64_t hash;
    std::string summary;
};

std::FILE* s_Output = nullptr;
std::vector<Expected> s_Expected;
size_t s_NextExpected = 0;

bool ParseHash(const std::string& text, uint64_t& hash)
{
    if (text.size() != 16)
        return false;
    hash = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return false;
        hash = hash * 16 + static_cast<uint64_t>(digit);
    }
    return true;
}

bool ParseFrame(const std::string& text, long& frame)
{
    if (text.empty() || text.size() > 9)
        return false;
    frame = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        frame = frame * 10 + (c - '0');
    }
    return frame > 0;
}

} // namespace

bool ShellOpenStateHashes(const char* path, std::string* error)
{
    ShellCloseStateHashes();
    s_Output = std::fopen(path, "wb");
    if (s_Output == nullptr) {
        *error = std::string("-state-hashes: cannot write \"") + path + "\"";
        return false;
    }
    return true;
}

bool ShellLoadExpectedStateHashes(const char* path, std::string* error)
{
    std::string text;
    if (!ShellReadOptionFile("-expect-hashes", path, kMaxListMiB, text, error))
        return false;
    if (!ShellParseExpectedStateHashes(text, error)) {
        *error = "-expect-hashes: \"" + std::string(path) + "\" " + *error;
        return false;
    }
    return true;
}

bool ShellParseExpectedStateHashes(const std::string& text, std::string* error)
{
    s_Expected.clear();
    s_NextExpected = 0;
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    long last = 0;
    while (std::getline(lines, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        const size_t first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == '#')
            continue;
        std::istringstream words(raw);
        std::string frameWord, hashWord;
        words >> frameWord >> hashWord;
        Expected entry;
        const char* problem = nullptr;
        if (!ParseFrame(frameWord, entry.frame) || entry.frame % kStateHashInterval != 0)
            problem = "the frame is not a positive multiple of 60";
        else if (entry.frame <= last)
            problem = "the frames must ascend";
        else if (!ParseHash(hashWord, entry.hash))
            problem = "the hash is not 16 lower-case hex digits";
        if (problem != nullptr) {
            s_Expected.clear();
            *error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
        std::getline(words >> std::ws, entry.summary);
        last = entry.frame;
        s_Expected.push_back(std::move(entry));
    }
    return true;
}

bool ShellStateHashesAfterFrame(long frame)
{
    if ((s_Output == nullptr && s_Expected.empty()) || frame % kStateHashInterval != 0)
        return true;
    VorlaEngine::GameStateReport report;
    const VorlaEngine::GameStateProbe probe = VorlaEngine::GetGameStateProbe();
    if (probe == nullptr || !probe(report)) {
        report.hash = 0;
        std::snprintf(report.summary, sizeof report.summary, "no play");
    }
    if (s_Output != nullptr) {
        std::fprintf(s_Output, "%ld %016" PRIx64 " %s\n", frame, report.hash, report.summary);
        std::fflush(s_Output);
    }
    while (s_NextExpected < s_Expected.size() && s_Expected[s_NextExpected].frame < frame)
        ++s_NextExpected;
    if (s_NextExpected >= s_Expected.size() || s_Expected[s_NextExpected].frame != frame)
        return true;
    const Expected& expected = s_Expected[s_NextExpected++];
    if (expected.hash == report.hash)
        return true;
    PrintfConsole("   state hashes: frame %ld differs from the expected list: expected %s; this run %s\n", frame,
                  expected.summary.c_str(), report.summary);
    return false;
}

void ShellCloseStateHashes()
{
    if (s_Output != nullptr)
        std::fclose(s_Output);
    s_Output = nullptr;
}
