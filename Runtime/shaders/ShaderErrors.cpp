#include "Runtime/shaders/ShaderErrors.h"

#include <cstring>

namespace {
int CompareBytes(const EngineString& a, const EngineString& b)
{
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    const int c = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
} // namespace

bool ShaderErrors::RecordLess::operator()(const Record& a, const Record& b) const
{
    if (a.warning != b.warning)
        return a.warning < b.warning;
    if (int c = CompareBytes(a.file, b.file))
        return c < 0;
    if (a.line != b.line)
        return a.line < b.line;
    if (a.platform != b.platform)
        return a.platform < b.platform;
    return CompareBytes(a.message, b.message) < 0;
}

void ShaderErrors::AddError(const char* message, int32_t line, bool warning, bool keep)
{
    Record record{
        EngineString(message != nullptr ? message : ""), EngineString(), EngineString(), -1, line, warning, keep};
    m_Records.insert(std::move(record));
}

void ShaderErrors::RemoveUnkept()
{
    for (RecordSet::iterator it = m_Records.begin(); it != m_Records.end();) {
        if (!it->keep)
            it = m_Records.erase(it);
        else
            ++it;
    }
}

bool ShaderErrors::HasErrors() const
{
    for (const Record& record : m_Records) {
        if (!record.warning)
            return true;
    }
    return false;
}
