// Where the shell's input comes from on this platform: the desktop window (SDL: mouse and
// fingers as touches, typed text while the keyboard is up, game controllers) or, without
// one, a scripted input file. Both end in the kit's objects as the phone's would: touches
// delivered to the view under the point through the main view's touch handlers,
// controllers in the game-controller kit, accelerometer samples through the motion kit's
// queue, text through the first responder. Main thread only.
#pragma once

#include <cstddef>
#include <string>

struct EAGLInputEvent;

// One touch of a finger (any id; the mouse is one finger) at a point in window points:
// the kit's touch for that finger is created at began and goes after ended or cancelled.
// Phase 1 moved, 2 stationary. taps 0 keeps the finger's count.
void ShellInputTouch(long long finger, int phase, double x, double y, int taps = 0);
// Cancels every finger down (the window lost its input).
void ShellInputCancelAllTouches();
// A desktop window's input event; points are pixels / the main view's scale.
void ShellInputFromWindow(const EAGLInputEvent& event);
// Game controllers 1.. by number (connected as extended gamepads when missing): buttons
// named a, b, x, y, up, down, left, right, lshoulder, rshoulder, ltrigger, rtrigger and
// pause (a press calls the pause handler).
bool ShellInputPadButton(int number, const std::string& button, bool pressed);
// Forgets every finger and controller of the sources (tests).
void ShellInputReset();

// The scripted input file of -input: lines "<frame> touch <id> <phase> <x> <y> [taps]"
// (phase began, moved, stationary, ended or cancelled; points), "<frame> accel <x> <y> <z>",
// "<frame> pad <n> <button> <0|1>", "<frame> text <UTF-8>" and
// "<frame> key return|escape|backspace"; blank lines and lines starting with '#' are
// skipped. At most 1 MiB; frames ascending; a bad line is logged with its number and
// skipped. False (with the reason in `error`) when the file cannot be read or is too big.
bool ShellLoadInputFile(const char* path, std::string* error);
// A command-line option's file read whole: false with "<option>: cannot read ..." or "... is
// larger than N MiB" in `error`.
bool ShellReadOptionFile(const char* option, const char* path, size_t limitMiB, std::string& text, std::string* error);
// Parses a text as the file's content (tests; the same checks).
void ShellLoadInputText(const std::string& text);
bool ShellHasScriptedInput();
// Delivers every line for frames up to `frame` (the frame about to run), accelerometer
// samples handled before it returns.
void ShellDeliverScriptedInput(long frame);
void ShellForgetScriptedInput();

// -record: from now on every input the shell receives (the window's touches, typed text,
// keys and controller buttons, and the scripted input's lines) is written to `path`, one
// line per input in the format -input reads, numbered by the frame it reaches; each line is
// flushed as it is written, so a killed run keeps what it recorded. Controller sticks and
// triggers have no line and are left out. False (with the reason in `error`) when the file
// cannot be created.
bool ShellStartRecording(const char* path, std::string* error);
void ShellStopRecording();

// The -input-trace line of the frame: "input <frame>: mouse0 <0|1> events <type>/<button>@<x>,<y> ...".
void ShellPrintInputTrace(long frame);
