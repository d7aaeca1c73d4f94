// The process's command line, kept once at start-up and queried by option name, and
// small process-wide services: identifiers and their text forms, yes/no preferences
// and the in-process copy buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"

// Keeps argc and argv (not copied: they must live as long as the process), sets the
// batch-mode, automated and native-test flags and applies "stackTraceLogType".
void ParseCommandLine(int argc, const char* const* argv);

// An argument matches an option when it is "-" followed by the name, ASCII case folded.
// Argument 0 (the program path) takes part in every search.
bool HasCommandLineArgument(const char* name);
// The arguments after the option's first occurrence up to the next one that begins with
// "-" and has more characters (a lone "-" is a value).
dynamic_array<EngineString> GetCommandLineArgumentValues(const char* name);
// The first of those values, or the empty string.
EngineString GetFirstCommandLineArgumentValue(const char* name);

bool IsBatchMode();
// Neither "batchmode" nor "automated" was given.
bool IsInteractiveSession();
bool IsRunningNativeTests();

// Identifiers: 16 bytes, read as four native 32-bit words where text forms need words.
void GenerateUUID(uint8_t out[16]);
// Each word as 8 lower-case hexadecimal digits, least significant nibble first.
EngineString GUIDToString(const uint8_t bytes[16]);
// Each byte as two lower-case digits, in order.
EngineString BytesToHexString(const uint8_t bytes[16]);
// Reads byteCount bytes from pairs of hexadecimal digits (either case), high nibble
// first. Stops at the end of the text or at a character that is not a hexadecimal
// digit: reports the error, zeroes the bytes not read and returns false.
bool HexStringToBytes(const char* text, size_t byteCount, uint8_t* out);
// Each byte, high nibble then low nibble, lower case.
EngineString BytesToHexText(const void* bytes, size_t byteCount);
void ClearIdentifier(uint8_t bytes[16]);

// Yes/no flags in the user preferences: "yes" is true, "no" false, anything else the
// default.
bool GetPlayerPrefsBool(const char* key, bool defaultValue);
void SetPlayerPrefsBool(const char* key, bool value);

// The process's own copy buffer (not shared with the system's).
EngineString GetSystemCopyBuffer();
void SetSystemCopyBuffer(const char* text);
