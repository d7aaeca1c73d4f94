#include "Platform/system/PlayerPrefs.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/system/ApplicationFolders.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/foundation/utility/DirectoryUtility.h"
#include "Runtime/foundation/utility/PathUtility.h"

// The file holds one entry per line, "key=value", with "\\", "\n", "\r" and (in keys)
// "\=" escaped, and a key's leading "#" written "\#" so that it is not read back as a
// comment; lines starting with "#" are comments. An integer entry's line starts with
// "\i" and its value is the decimal number. Lines the reader cannot parse are kept and
// written back as they were, so a newer writer's entries survive an older reader. Keys
// have every "@" replaced by "_".
namespace {
struct PrefEntry
{
    EngineString key;
    EngineString value; // the decimal text of an integer entry; the raw line of a kept one
    bool isInteger = false;
    bool isUnparsed = false; // a line the reader could not parse, written back verbatim
};

// A store file larger than this is refused and never overwritten.
const long long kMaxPrefsFileSize = 16ll * 1024 * 1024;

const char kIntegerMark[] = "\\i";

// The int32 that text spells in decimal; false for anything else.
bool ParseInteger(const EngineString& text, int& value)
{
    if (text.empty() || text.size() > 11)
        return false;
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || number < INT32_MIN || number > INT32_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

// Guards everything below.
Mutex& PrefsMutex()
{
    static Mutex mutex;
    return mutex;
}

struct PrefsState
{
    EngineString path; // empty: the default
    dynamic_array<PrefEntry> entries{kMemLabelUtility};
    bool loaded = false;
    bool unsaved = false; // the last save failed: Sync tries again
    bool refused = false; // the file was too large: it is left untouched
};

EngineString MangleKey(const char* key)
{
    EngineString mangled(key);
    for (size_t i = 0; i < mangled.size(); ++i)
        if (mangled[i] == '@')
            mangled[i] = '_';
    return mangled;
}

// Flushes path (a file or a folder) to disk; false when it cannot.
bool SyncPath(const char* path, bool folder)
{
    const int fd = open(path, (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

PrefsState& State()
{
    static PrefsState state;
    return state;
}

EngineString StoragePath(const PrefsState& state)
{
    if (!state.path.empty())
        return state.path;
    EngineString config = GetUserConfigFolder();
    if (config.empty())
        return config;
    return PathAppend(PathAppend(config, "vorla"), "prefs");
}

void AppendEscaped(EngineString& out, const EngineString& text, bool isKey)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '#' && isKey && i == 0)
            out += "\\#";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '=' && isKey)
            out += "\\=";
        else
            out += c;
    }
}

// Reads one line into key and value; false when it is malformed.
bool ParseLine(const EngineString& line, EngineString& key, EngineString& value)
{
    EngineString* target = &key;
    bool sawSeparator = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\') {
            if (++i == line.size())
                return false;
            switch (line[i]) {
            case '\\':
                *target += '\\';
                break;
            case 'n':
                *target += '\n';
                break;
            case 'r':
                *target += '\r';
                break;
            case '=':
                *target += '=';
                break;
            case '#':
                *target += '#';
                break;
            default:
                return false;
            }
        } else if (c == '=' && !sawSeparator) {
            sawSeparator = true;
            target = &value;
        } else
            *target += c;
    }
    return sawSeparator && !key.empty();
}

PrefEntry* Find(PrefsState& state, const char* key)
{
    const EngineString mangled = MangleKey(key);
    for (PrefEntry& entry : state.entries)
        if (!entry.isUnparsed && entry.key == mangled)
            return &entry;
    return nullptr;
}

void Load(PrefsState& state)
{
    if (state.loaded)
        return;
    state.loaded = true;
    state.entries.clear();
    state.refused = false;
    EngineString path = StoragePath(state);
    if (path.empty())
        return;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return; // no preferences yet
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && info.st_size > kMaxPrefsFileSize) {
        ErrorFormat("The preferences file '%s' is larger than 16 MiB: it is not read and is left untouched",
                    path.c_str());
        state.refused = true;
        fclose(file);
        return;
    }
    EngineString line;
    int lineNumber = 0;
    auto finishLine = [&]() {
        ++lineNumber;
        // A file written or edited elsewhere may end its lines with CR LF; a CR of a key
        // or value itself is always written escaped, so a bare one at the end is the line end.
        if (!line.empty() && line[line.size() - 1] == '\r')
            line.resize(line.size() - 1);
        if (!line.empty() && line[0] != '#') {
            EngineString key, value;
            const bool isInteger = line.size() >= 2 && line[0] == '\\' && line[1] == 'i';
            int number = 0;
            if (!ParseLine(isInteger ? EngineString(line.c_str() + 2) : line, key, value) ||
                (isInteger && !ParseInteger(value, number))) {
                WarningFormat("Skipping malformed line %d of the preferences file '%s'", lineNumber, path.c_str());
                state.entries.push_back(PrefEntry{EngineString(), line, false, true});
            } else if (PrefEntry* existing = Find(state, key.c_str())) {
                existing->value = value;
                existing->isInteger = isInteger;
            } else
                state.entries.push_back(PrefEntry{MangleKey(key.c_str()), value, isInteger, false});
        }
        line.clear();
    };
    int c;
    while ((c = fgetc(file)) != EOF) {
        if (c == '\n')
            finishLine();
        else
            line += static_cast<char>(c);
    }
    if (!line.empty())
        finishLine();
    fclose(file);
}

// Writes every entry to a temporary file beside the store, then renames it over the
// store, so the old file stays whole until the new one is; players saving the same store
// take turns through a lock file beside it. With sync, the file and its folder are
// flushed to disk too.
void Save(PrefsState& state, bool sync = false)
{
    state.unsaved = true;
    if (state.refused) {
        ErrorString("Preferences are not saved: the preferences file is too large to be replaced");
        return;
    }
    EngineString path = StoragePath(state);
    if (path.empty()) {
        ErrorString("Cannot save preferences: no home or configuration folder");
        return;
    }
    EngineString folder = PathRemoveLastComponent(path);
    if (!folder.empty() && !CreateDirectoryWithParents(folder)) {
        ErrorFormat("Cannot save preferences: failed to create '%s'", folder.c_str());
        return;
    }
    EngineString text("# preferences\n");
    for (const PrefEntry& entry : state.entries) {
        if (entry.isUnparsed) {
            text += entry.value;
            text += '\n';
            continue;
        }
        if (entry.isInteger)
            text += kIntegerMark;
        AppendEscaped(text, entry.key, true);
        text += '=';
        AppendEscaped(text, entry.value, false);
        text += '\n';
    }
    // Another player on the same account may save the same store: the lock file keeps
    // the two from writing the side file at once (where it cannot be made, the save goes on
    // unlocked, as before).
    const EngineString lockPath = path + ".lock";
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0) {
        while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    struct LockRelease
    {
        int fd;
        ~LockRelease()
        {
            if (fd >= 0)
                close(fd); // also releases the lock
        }
    } release{lock};
    EngineString temporary = path + ".tmp";
    FILE* file = fopen(temporary.c_str(), "wb");
    bool written = file != nullptr && fwrite(text.data(), 1, text.size(), file) == text.size();
    if (written && sync && fflush(file) != 0)
        written = false;
    if (written && sync && fsync(fileno(file)) != 0)
        written = false;
    if (file != nullptr && fclose(file) != 0)
        written = false;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        ErrorFormat("Failed to save preferences to '%s': %s", path.c_str(), strerror(errno));
        remove(temporary.c_str());
        return;
    }
    if (sync && !SyncPath(folder.empty() ? "." : folder.c_str(), true))
        WarningFormat("Could not flush the preferences folder '%s' to disk", folder.c_str());
    state.unsaved = false;
}
// Sets the entry (adding it when new) and saves the store when something changed.
void Store(const char* key, const char* text, bool isInteger)
{
    if (key == nullptr || key[0] == '\0') {
        ErrorString("PlayerPrefs: the key must not be empty");
        return;
    }
    MutexAutoLock lock(PrefsMutex());
    PrefsState& state = State();
    Load(state);
    if (PrefEntry* entry = Find(state, key)) {
        if (entry->value == text && entry->isInteger == isInteger)
            return;
        entry->value = text;
        entry->isInteger = isInteger;
    } else
        state.entries.push_back(PrefEntry{MangleKey(key), EngineString(text), isInteger, false});
    Save(state);
}
} // namespace

EngineString PlayerPrefs::GetString(const char* key, const char* defaultValue)
{
    MutexAutoLock lock(PrefsMutex());
    PrefsState& state = State();
    Load(state);
    if (key != nullptr)
        if (PrefEntry* entry = Find(state, key); entry != nullptr && !entry->isInteger)
            return entry->value;
    return EngineString(defaultValue != nullptr ? defaultValue : "");
}

void PlayerPrefs::SetString(const char* key, const char* value)
{
    Store(key, value != nullptr ? value : "", false);
}

int PlayerPrefs::GetInt(const char* key, int defaultValue)
{
    MutexAutoLock lock(PrefsMutex());
    PrefsState& state = State();
    Load(state);
    int value = defaultValue;
    if (key != nullptr)
        if (PrefEntry* entry = Find(state, key); entry != nullptr && entry->isInteger)
            ParseInteger(entry->value, value);
    return value;
}

void PlayerPrefs::SetInt(const char* key, int value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    Store(key, text, true);
}

void PlayerPrefs::SetStoragePath(const char* path)
{
    MutexAutoLock lock(PrefsMutex());
    PrefsState& state = State();
    // A reset gives the old path's memory back (an empty string holds none).
    if (path != nullptr && path[0] != '\0')
        state.path = path;
    else
        state.path = EngineString();
    state.entries.clear();
    state.loaded = false;
    state.unsaved = false;
    state.refused = false;
}

void PlayerPrefs::Sync()
{
    MutexAutoLock lock(PrefsMutex());
    PrefsState& state = State();
    if (state.loaded && !state.refused)
        Save(state, true);
}

EngineString PlayerPrefs::GetStoragePath()
{
    MutexAutoLock lock(PrefsMutex());
    return StoragePath(State());
}
