#include "Platform/uikit/Foundation.h"

#include <cstdio>
#include <cstring>

void NSLogv(const char* format, va_list arguments)
{
    char text[4096];
    const int length = std::vsnprintf(text, sizeof(text), format, arguments);
    const size_t used = length < 0 ? 0 : std::strlen(text);
    std::fputs(text, stderr);
    if (used == 0 || text[used - 1] != '\n')
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

void NSLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    NSLogv(format, arguments);
    va_end(arguments);
}

void NSAssertionFailure(const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    throw NSAssertionException(text);
}
