// The bundle cache: one folder per entry under a root, each with its "__info" file. The
// cache keeps the entries' sizes and times so that space can be reserved by evicting the
// oldest entries that are neither in use nor locked. One lock (m_Lock) guards the record.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/Mutex.h"

class Cache
{
public:
    Cache(const char* root, uint64_t maximumDiskSpace, uint64_t expirationDelay);
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // Creates the root and records its entries: expired ones are deleted, and so are the
    // staging folders under "Temp" that no download holds locked (left by one killed
    // mid-way).
    void Initialize();

    const EngineString& GetRoot() const { return m_Root; }
    // The folder of the entry name (the root for ""), created on request; empty for a
    // refused name or a folder that cannot be made.
    EngineString GetFolderPath(const char* name, bool create);

    // The entry name of a downloaded bundle: the SHA-1 hex of the URL without its query
    // (from the first "?"), followed by the version hash in hex when it is not zero. Never
    // the URL's text, so that no URL can name a folder outside the cache.
    static EngineString GetCachePathForURL(const char* url, uint64_t versionHashLow, uint64_t versionHashHigh);

    uint64_t GetMaximumDiskSpace() const;
    void SetMaximumDiskSpace(uint64_t bytes);
    // Seconds an entry may go unused before it is deleted.
    uint64_t GetExpirationDelay() const;
    void SetExpirationDelay(uint64_t seconds);
    uint64_t GetSpaceUsed() const;
    // The limit less what is used; 0 past the limit.
    uint64_t GetSpaceFree() const;

    // Makes room for bytes by evicting the oldest entries neither in use nor locked.
    // False, with nothing evicted, when even evicting all of them would not do.
    bool ReserveSpace(uint64_t bytes);
    // Renames the folder from into place at to (inside the root); never over an existing one.
    bool MoveFolderIntoPlace(const char* from, const char* to);

    // An entry is named by its folder or any path inside it.
    void MarkInUse(const char* path);
    void ReleaseInUse(const char* path);
    void LockEntry(const char* path);
    void UnlockEntry(const char* path);
    bool IsRecorded(const char* path) const;
    // Rewrites the entry's "__info" with time, keeping its names.
    bool UpdateEntryTime(const char* folder, uint64_t time);
    // Deletes the entry when its time is older than the expiration delay; otherwise records
    // it with size bytes (its "@" suffix giving the version).
    void CheckEntryExpiry(const char* path, uint64_t size);

private:
    struct Entry
    {
        uint64_t time = 0;
        uint64_t size = 0;
        int64_t version = -1;
        int inUse = 0;
        int locks = 0;
        bool recorded = false;
    };
    typedef std::map<std::string, Entry> EntryMap;

    // The entry folder's name for a path inside the root; empty (logged) for any other.
    std::string EntryName(const char* path) const;
    void AdjustCount(const char* path, int Entry::*count, int delta);
    void EvictLocked(EntryMap::iterator entry);
    void ClearAbandonedStagingFolders();

    EngineString m_Root;
    mutable Mutex m_Lock;
    EntryMap m_Entries;
    uint64_t m_MaximumDiskSpace;
    uint64_t m_ExpirationDelay;
    uint64_t m_SpaceUsed = 0;
};
