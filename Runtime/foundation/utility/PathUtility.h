// Path arithmetic on "/"-separated paths. Every operation returns a new string and never
// adds a trailing separator; the empty string is the empty path.
#pragma once

#include <cstddef>

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/utility/StringRef.h"

// a and b joined by one "/": only a doubled separator at the seam is removed.
EngineString PathAppend(StringRef a, StringRef b);
// path + "." + ext; path alone when ext is empty.
EngineString PathAppendExtension(StringRef path, StringRef ext);
// The text after the last "." of the last component; empty when it has none.
EngineString GetPathExtension(StringRef path);
// The path without the last "." of its last component and what follows.
EngineString PathRemoveExtension(StringRef path);
// The parent: "abc" -> "", "/abc" -> "/", "a/b/" -> "a", "a//b" -> "a", "/" -> "".
EngineString PathRemoveLastComponent(StringRef path);
// The text after the last "/"; the whole path when there is none.
EngineString PathLastComponent(StringRef path);
// The text after the first "/"; empty when there is none.
EngineString PathWithoutFirstComponent(StringRef path);
// Drops the first character when the path begins with exactly one "/".
EngineString PathRemoveLeadingSlash(StringRef path);
// Every "\" becomes "/".
void NormalizeSlashes(EngineString& text);
// anchored: the rest after prefix when the path begins with it; otherwise the rest
// after the first occurrence of prefix anywhere. Without a match the path itself. Then
// leading "/" characters are skipped.
EngineString PathSkipPrefix(StringRef path, const char* prefix, size_t prefixLength, bool anchored);
