// The phone's foundation kit, the little of it the shell uses: the system log (standard
// error here) and the assertion handler, which throws the failure's text.
#pragma once

#include <cstdarg>
#include <stdexcept>
#include <string>

// One line of the system log on standard error; a line break is added when the text has
// none at its end.
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void NSLogv(const char* format, va_list arguments);

// What the assertion handler throws: the failure's text.
class NSAssertionException : public std::runtime_error
{
public:
    explicit NSAssertionException(const std::string& text) : std::runtime_error(text) {}
};

// Raises the assertion failure with the formatted text.
[[noreturn]] void NSAssertionFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));
