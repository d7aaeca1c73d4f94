#include "Runtime/testing/ConsoleCapture.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "Runtime/foundation/log/ConsoleOutput.h"

namespace {
// The innermost living capture: prints go to it alone. One lock guards it and every
// capture's text, so a print from another thread never reaches a capture being ended.
std::mutex s_Lock;
ConsoleCapture* s_Active = nullptr;
const int kPlainPrintClass = 5;
} // namespace

ConsoleCapture::ConsoleCapture(Scope scope) : m_Scope(scope)
{
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        m_Outer = s_Active;
        s_Active = this;
    }
    SetConsolePrintHook(Hook);
}

ConsoleCapture::~ConsoleCapture()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    s_Active = m_Outer;
    if (m_Outer == nullptr)
        SetConsolePrintHook(nullptr);
}

void ConsoleCapture::Clear()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    m_Lines.clear();
    m_Text.clear();
}

bool ConsoleCapture::Hook(int consoleClass, const char* format, va_list args)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    ConsoleCapture* capture = s_Active;
    if (capture == nullptr)
        return true;
    if (capture->m_Scope == kPlainPrints && consoleClass != kPlainPrintClass)
        return true;
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    capture->m_Text += text;
    capture->m_Lines.push_back(std::move(text));
    return false;
}
