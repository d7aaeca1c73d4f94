#include "Runtime/network/web/WWWHeaders.h"

#include "Runtime/foundation/utility/StringUtility.h"

bool CaseInsensitiveLess::operator()(const EngineString& a, const EngineString& b) const
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    const char* pa = a.data();
    const char* pb = b.data();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(ToLowerAscii(pa[i]));
        const unsigned char cb = static_cast<unsigned char>(ToLowerAscii(pb[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

namespace {
bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}
} // namespace

void ParseResponseHeaders(const char* text, WWWCaseInsensitiveHeaderMap& headers)
{
    if (text == nullptr)
        return;
    size_t length = 0;
    bool onlySpace = true;
    for (; text[length] != '\0'; ++length)
        if (!IsBlank(text[length]) && !IsLineEnd(text[length]))
            onlySpace = false;
    if (onlySpace)
        return;
    ParseHeaderLines(text, length, headers);
}

void ParseHeaderLines(const char* text, size_t length, WWWCaseInsensitiveHeaderMap& headers)
{
    size_t pos = 0;
    while (pos < length) {
        while (pos < length && IsLineEnd(text[pos]))
            ++pos;
        size_t colon = pos;
        while (colon < length && text[colon] != ':' && !IsLineEnd(text[colon]))
            ++colon;
        if (colon >= length)
            return; // no colon in the rest of the text
        if (text[colon] != ':') {
            pos = colon; // a line without a colon
            continue;
        }
        const EngineString name(text + pos, colon - pos);
        size_t valueStart = colon + 1;
        while (valueStart < length && IsBlank(text[valueStart]))
            ++valueStart;
        size_t valueEnd = valueStart;
        while (valueEnd < length && !IsLineEnd(text[valueEnd]))
            ++valueEnd;
        const EngineString value(text + valueStart, valueEnd - valueStart);
        AddResponseHeader(headers, name, value, value.empty());
        pos = valueEnd;
    }
}

void AddResponseHeader(WWWCaseInsensitiveHeaderMap& headers, const EngineString& name, const EngineString& value,
                       bool replace)
{
    auto found = headers.find(name);
    if (found == headers.end()) {
        headers.emplace(name, value);
        return;
    }
    if (replace) {
        found->second = value;
    } else {
        found->second += ',';
        found->second += value;
    }
}

EngineString FormatResponseHeaders(const WWWCaseInsensitiveHeaderMap& headers)
{
    EngineString text;
    for (const auto& header : headers) {
        text += header.first;
        text += ": ";
        text += header.second;
        text += "\r\n";
    }
    return text;
}
