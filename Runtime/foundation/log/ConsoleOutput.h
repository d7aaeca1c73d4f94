// Console output: the process's standard output, behind an optional hook.
#pragma once

#include <cstdarg>

// Console class of a mode (numbered like LogType), the first argument the hook sees.
int ConsoleClassFromMode(int mode);

// Sees every console text first; returns true to let it also go to the console stream.
typedef bool (*ConsolePrintHook)(int consoleClass, const char* format, va_list args);
void SetConsolePrintHook(ConsolePrintHook hook);

// printf-style console output with console class 5.
void PrintfConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintfConsoleV(int consoleClass, const char* format, va_list args);
// Prints text line by line with "%s\n", cutting lines at maxLineLength (-1 = 1023);
// runs of line breaks are skipped.
void PrintConsoleLines(const char* text, int maxLineLength);
