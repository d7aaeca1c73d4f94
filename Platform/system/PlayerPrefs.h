// User preferences: a small key/value store (UTF-8 keys and values) kept in a file in
// the user's configuration folder. Any thread may read and write; every change is
// written to disk at once (through a temporary file, so a crash never leaves half a
// file). Every "@" in a key is read as "_": "a@b" and "a_b" name one entry. A store
// file above 16 MiB is refused and left untouched; the values then live in memory only.
#pragma once

#include "Runtime/foundation/memory/MemoryLabels.h"

template <MemoryLabel kLabel> class BasicEngineString;
typedef BasicEngineString<kMemLabelString> EngineString;

class PlayerPrefs
{
public:
    // The value stored under key, or defaultValue when there is none.
    static EngineString GetString(const char* key, const char* defaultValue);
    static void SetString(const char* key, const char* value);
    // Integer entries are a kind of their own: GetInt answers only for them (a text entry
    // gives the default, even when it spells a number), and GetString gives the default
    // for them.
    static int GetInt(const char* key, int defaultValue);
    static void SetInt(const char* key, int value);

    // Writes the store again and flushes the file and its folder to disk; the player
    // calls it at pause changes and at clean-up.
    static void Sync();

    // The store's file. The default is "vorla/prefs" under $XDG_CONFIG_HOME (or
    // ~/.config); an empty path restores it. Changing it drops the loaded entries.
    static void SetStoragePath(const char* path);
    static EngineString GetStoragePath();
};
