// Test helper: collects what is printed to the console while it lives. The one console
// capture of the test programs: include it rather than setting a console hook by hand.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

class ConsoleCapture
{
public:
    enum Scope
    {
        // Only plain console prints (class 5), kept off the console; log reports reach
        // the console with their own class and pass through.
        kPlainPrints,
        // Everything printed, log reports included, all kept off the console.
        kAllOutput,
    };

    explicit ConsoleCapture(Scope scope = kPlainPrints);
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // Each captured print, in order.
    const std::vector<std::string>& Lines() const { return m_Lines; }
    // The captured prints joined.
    const std::string& Text() const { return m_Text; }
    bool Contains(const char* text) const { return m_Text.find(text) != std::string::npos; }
    // Forgets what was captured so far.
    void Clear();

private:
    static bool Hook(int consoleClass, const char* format, va_list args);

    std::vector<std::string> m_Lines;
    std::string m_Text;
    ConsoleCapture* m_Outer;
    Scope m_Scope;
};
