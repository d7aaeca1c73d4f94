// Header maps of web requests: the caller's request headers ordered byte-wise and
// case-sensitively, and the headers as sent and received, ordered without letter case.
#pragma once

#include <map>

#include "Runtime/foundation/strings/EngineString.h"

// Bytes compared as unsigned values after folding A-Z to a-z; a prefix orders first.
struct CaseInsensitiveLess
{
    bool operator()(const EngineString& a, const EngineString& b) const;
};

typedef std::map<EngineString, EngineString> WWWHeaderMap;
typedef std::map<EngineString, EngineString, CaseInsensitiveLess> WWWCaseInsensitiveHeaderMap;

// The response headers: a status line as the shell writes it ("Status: HTTP/1.1 200 OK")
// and "Name: value" lines. The NUL-terminated text; empty or white space does nothing.
void ParseResponseHeaders(const char* text, WWWCaseInsensitiveHeaderMap& headers);
// Lines end in CR or LF; a line without a colon is skipped; the name is everything before
// the colon, the value what follows it less leading white space. Never reads past length.
void ParseHeaderLines(const char* text, size_t length, WWWCaseInsensitiveHeaderMap& headers);
// A new name is inserted; an existing one (without letter case) gets the value when
// replace is set, else "," and the value appended.
void AddResponseHeader(WWWCaseInsensitiveHeaderMap& headers, const EngineString& name, const EngineString& value,
                       bool replace);
// "Name: value\r\n" for every header in map order.
EngineString FormatResponseHeaders(const WWWCaseInsensitiveHeaderMap& headers);
