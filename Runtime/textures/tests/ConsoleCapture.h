// Test helper: collects the console output printed while it lives.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Runtime/foundation/log/ConsoleOutput.h"

class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        Text().clear();
        SetConsolePrintHook(Capture);
    }
    ~ConsoleCapture() { SetConsolePrintHook(nullptr); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::string& text() const { return Text(); }

private:
    static std::string& Text()
    {
        static std::string s_Text;
        return s_Text;
    }
    static bool Capture(int, const char* format, va_list args)
    {
        char text[1024];
        vsnprintf(text, sizeof(text), format, args);
        Text() += text;
        return false;
    }
};
