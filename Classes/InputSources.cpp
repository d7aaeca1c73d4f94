#include "Classes/InputSources.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "Classes/UI/Keyboard/Keyboard.h"
#include "Classes/UI/VorlaView.h"
#include "Classes/VorlaAppController.h"
#include "Platform/coremotion/CoreMotion.h"
#include "Platform/eagl/EAGLWindow.h"
#include "Platform/gamecontroller/GameController.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/UITouch.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/player/input/KeyCodes.h"

namespace {

constexpr size_t kMaxInputFileSize = 1024 * 1024;

std::map<long long, UITouch*> s_Fingers;
// The fingers in the order they touched (the event's allTouches).
std::vector<long long> s_FingerOrder;
std::map<long long, GCController*> s_WindowPads;

struct ScriptedLine
{
    long frame;
    int number;
    std::string word;
    std::vector<std::string> arguments;
    // The rest of a text line.
    std::string text;
};
std::vector<ScriptedLine> s_Script;
size_t s_NextLine = 0;

std::FILE* s_Recording = nullptr;

// One recorded line for the frame about to run (window input arrives between frames).
void Record(const std::string& rest)
{
    if (s_Recording == nullptr)
        return;
    std::fprintf(s_Recording, "%ld %s\n", ShellGetFrameCount() + 1, rest.c_str());
    std::fflush(s_Recording);
}

// A position as the file gives it back exactly (shortest text that reads as the same double).
std::string PositionText(double value)
{
    char text[40];
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

const char* const kPhaseWords[] = {"began", "moved", "stationary", "ended", "cancelled"};

void Deliver(UITouch* touch)
{
    VorlaView* main = ShellGetVorlaView();
    UIEvent event;
    for (long long finger : s_FingerOrder)
        event.allTouches.push_back(s_Fingers[finger]);
    UITouchesCall call;
    call.touches.push_back(touch);
    call.event = &event;
    if (main != nullptr)
        ObjCSend(main, UITouchHandlerSelector(touch->phase), &call);
}

void Forget(long long finger)
{
    const auto it = s_Fingers.find(finger);
    if (it == s_Fingers.end())
        return;
    it->second->Release();
    s_Fingers.erase(it);
    for (auto order = s_FingerOrder.begin(); order != s_FingerOrder.end(); ++order) {
        if (*order == finger) {
            s_FingerOrder.erase(order);
            break;
        }
    }
}

GCController* PadNumber(int number)
{
    while (static_cast<int>(GCController::controllers().size()) < number)
        GCController::Connect(true);
    return GCController::controllers()[static_cast<size_t>(number - 1)];
}

GCControllerButtonInput* PadButton(GCController* pad, const std::string& name)
{
    GCExtendedGamepad* extended = pad->extendedGamepad();
    GCGamepad* basic = pad->gamepad();
    if (basic == nullptr)
        return nullptr;
    const struct
    {
        const char* name;
        GCControllerButtonInput* button;
    } buttons[] = {
        {"a", &basic->buttonA},
        {"b", &basic->buttonB},
        {"x", &basic->buttonX},
        {"y", &basic->buttonY},
        {"up", &basic->dpad.up},
        {"down", &basic->dpad.down},
        {"left", &basic->dpad.left},
        {"right", &basic->dpad.right},
        {"lshoulder", &basic->leftShoulder},
        {"rshoulder", &basic->rightShoulder},
        {"ltrigger", extended != nullptr ? &extended->leftTrigger : nullptr},
        {"rtrigger", extended != nullptr ? &extended->rightTrigger : nullptr},
    };
    for (const auto& button : buttons) {
        if (name == button.name)
            return button.button;
    }
    return nullptr;
}

bool IsPadButtonName(const std::string& name)
{
    static const char* const kNames[] = {"a",     "b",         "x",         "y",        "up",       "down", "left",
                                         "right", "lshoulder", "rshoulder", "ltrigger", "rtrigger", "pause"};
    for (const char* known : kNames) {
        if (name == known)
            return true;
    }
    return false;
}

void SetDpadAxes(GCController* pad)
{
    if (GCGamepad* gamepad = pad->gamepad())
        gamepad->dpad.SetFromButtons();
}

double PointsPerPixel()
{
    const VorlaView* main = ShellGetVorlaView();
    const double scale = main != nullptr && main->view ? main->view->GetContentScaleFactor() : 1.0;
    return scale > 0.0 ? 1.0 / scale : 1.0;
}

// ---- the scripted file ----------------------------------------------------------------

// The largest position (points) and acceleration (g) a scripted line may give: far beyond
// any screen or sensor, and well inside the float the engine keeps them in.
constexpr double kMaxScriptedPosition = 1.0e6;
constexpr double kMaxScriptedAcceleration = 1.0e3;

bool ParseNumber(const std::string& text, double& value, double limit)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value) && std::fabs(value) <= limit;
}

bool ParseWhole(const std::string& text, long maximum, long& value)
{
    if (text.empty() || text.size() > 10)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value <= maximum;
}

bool ValidUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || (extra > 0 && c < 0xC2))
            return false;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

int PhaseOfWord(const std::string& word)
{
    for (int i = 0; i < 5; ++i) {
        if (word == kPhaseWords[i])
            return i;
    }
    return -1;
}

void RecordTouch(long long finger, int phase, double x, double y)
{
    if (s_Recording != nullptr && phase >= 0 && phase < 5)
        Record("touch " + std::to_string(finger) + " " + kPhaseWords[phase] + " " + PositionText(x) + " " +
               PositionText(y));
}

void RecordText(const char* utf8)
{
    // A line break would end the line: typed text never holds one (return is a key).
    if (s_Recording != nullptr && utf8 != nullptr && std::strpbrk(utf8, "\r\n") == nullptr && utf8[0] != '\0')
        Record(std::string("text ") + utf8);
}

// Empty when the line is sound, else why not.
std::string CheckLine(const ScriptedLine& line)
{
    const std::vector<std::string>& a = line.arguments;
    double number = 0.0;
    long whole = 0;
    if (line.word == "touch") {
        if (a.size() != 4 && a.size() != 5)
            return "touch takes <id> <phase> <x> <y> [taps]";
        if (!ParseWhole(a[0], 1000000, whole))
            return "bad touch id";
        if (PhaseOfWord(a[1]) < 0)
            return "unknown touch phase";
        if (!ParseNumber(a[2], number, kMaxScriptedPosition) || !ParseNumber(a[3], number, kMaxScriptedPosition))
            return "bad position (a number within +-1000000)";
        if (a.size() == 5 && (!ParseWhole(a[4], 100, whole) || whole < 1))
            return "bad tap count";
        return std::string();
    }
    if (line.word == "accel") {
        if (a.size() != 3)
            return "accel takes <x> <y> <z>";
        for (const std::string& value : a) {
            if (!ParseNumber(value, number, kMaxScriptedAcceleration))
                return "bad acceleration (a number within +-1000)";
        }
        return std::string();
    }
    if (line.word == "pad") {
        if (a.size() != 3)
            return "pad takes <n> <button> <0|1>";
        if (!ParseWhole(a[0], 4, whole) || whole < 1)
            return "pad number outside 1-4";
        if (!IsPadButtonName(a[1]))
            return "unknown pad button";
        if (a[2] != "0" && a[2] != "1")
            return "pad state is 0 or 1";
        return std::string();
    }
    if (line.word == "text")
        return ValidUtf8(line.text) ? std::string() : "text is not UTF-8";
    if (line.word == "key") {
        if (a.size() != 1 || (a[0] != "return" && a[0] != "escape" && a[0] != "backspace"))
            return "key is return, escape or backspace";
        return std::string();
    }
    return "unknown word";
}

void Run(const ScriptedLine& line)
{
    const std::vector<std::string>& a = line.arguments;
    if (s_Recording != nullptr) {
        std::string rest = line.word;
        if (line.word == "text")
            rest += " " + line.text;
        for (const std::string& argument : a)
            rest += " " + argument;
        Record(rest);
    }
    if (line.word == "touch") {
        const int taps = a.size() == 5 ? std::atoi(a[4].c_str()) : 0;
        ShellInputTouch(std::atoll(a[0].c_str()), PhaseOfWord(a[1]), std::strtod(a[2].c_str(), nullptr),
                        std::strtod(a[3].c_str(), nullptr), taps);
    } else if (line.word == "accel") {
        CMFeedAccelerometerSample(std::strtod(a[0].c_str(), nullptr), std::strtod(a[1].c_str(), nullptr),
                                  std::strtod(a[2].c_str(), nullptr), GetRunLoopClock().Now());
    } else if (line.word == "pad") {
        ShellInputPadButton(std::atoi(a[0].c_str()), a[1], a[2] == "1");
    } else if (line.word == "text") {
        ShellKeyboardTypeText(line.text.c_str());
    } else if (line.word == "key") {
        ShellKeyboardPressKey(a[0] == "return"   ? kShellKeyboardReturn
                              : a[0] == "escape" ? kShellKeyboardEscape
                                                 : kShellKeyboardBackspace);
    }
}
} // namespace

void ShellInputTouch(long long finger, int phase, double x, double y, int taps)
{
    auto it = s_Fingers.find(finger);
    UITouch* touch = nullptr;
    const CGPoint point{x, y};
    if (phase == UITouchPhaseBegan) {
        // A finger that is already down is lifted first: the kit never has one twice.
        if (it != s_Fingers.end())
            ShellInputTouch(finger, UITouchPhaseCancelled, x, y);
        const VorlaView* main = ShellGetVorlaView();
        if (!s_Fingers.empty() && main != nullptr && !main->multipleTouchEnabled)
            return;
        touch = UITouch::Create();
        UIKitView* control = UIMainViewHitTest(point);
        touch->view =
            control != nullptr ? static_cast<NSObject*>(control) : static_cast<NSObject*>(ShellGetVorlaView());
        touch->location = touch->previousLocation = point;
        touch->tapCount = taps > 0 ? taps : 1;
        s_Fingers[finger] = touch;
        s_FingerOrder.push_back(finger);
    } else {
        if (it == s_Fingers.end())
            return;
        touch = it->second;
        touch->previousLocation = touch->location;
        touch->location = point;
        if (taps > 0)
            touch->tapCount = taps;
    }
    touch->phase = phase;
    touch->timestamp = GetRunLoopClock().Now();
    Deliver(touch);
    if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled)
        Forget(finger);
}

void ShellInputCancelAllTouches()
{
    const std::vector<long long> fingers = s_FingerOrder;
    for (long long finger : fingers) {
        const UITouch* touch = s_Fingers[finger];
        ShellInputTouch(finger, UITouchPhaseCancelled, touch->location.x, touch->location.y);
    }
}

void ShellInputFromWindow(const EAGLInputEvent& event)
{
    switch (event.kind) {
    case kEAGLInputTouch: {
        const double x = event.x * PointsPerPixel();
        const double y = event.y * PointsPerPixel();
        RecordTouch(event.id, event.code, x, y);
        ShellInputTouch(event.id, event.code, x, y);
        break;
    }
    case kEAGLInputText:
        RecordText(event.text);
        ShellKeyboardTypeText(event.text);
        break;
    case kEAGLInputKey:
        Record(std::string("key ") + (event.code == kEAGLKeyReturn   ? "return"
                                      : event.code == kEAGLKeyEscape ? "escape"
                                                                     : "backspace"));
        ShellKeyboardPressKey(event.code == kEAGLKeyReturn   ? kShellKeyboardReturn
                              : event.code == kEAGLKeyEscape ? kShellKeyboardEscape
                                                             : kShellKeyboardBackspace);
        break;
    case kEAGLInputPadAdded:
        if (s_WindowPads.count(event.id) == 0)
            s_WindowPads[event.id] = GCController::Connect(true);
        break;
    case kEAGLInputPadRemoved: {
        const auto it = s_WindowPads.find(event.id);
        if (it != s_WindowPads.end()) {
            GCController::Disconnect(it->second);
            s_WindowPads.erase(it);
        }
        break;
    }
    case kEAGLInputPadButton:
    case kEAGLInputPadAxis: {
        const auto it = s_WindowPads.find(event.id);
        if (it == s_WindowPads.end())
            break;
        GCController* pad = it->second;
        GCExtendedGamepad& extended = *pad->extendedGamepad();
        if (event.kind == kEAGLInputPadAxis) {
            switch (event.code) {
            case kEAGLPadLeftX:
                extended.leftThumbstick.xAxis = event.x;
                break;
            case kEAGLPadLeftY:
                extended.leftThumbstick.yAxis = event.x;
                break;
            case kEAGLPadRightX:
                extended.rightThumbstick.xAxis = event.x;
                break;
            case kEAGLPadRightY:
                extended.rightThumbstick.yAxis = event.x;
                break;
            case kEAGLPadLeftTrigger:
                extended.leftTrigger.Set(event.x);
                break;
            default:
                extended.rightTrigger.Set(event.x);
                break;
            }
            break;
        }
        static const char* const kNames[] = {"a",    "b",     "x",         "y",         "up",   "down",
                                             "left", "right", "lshoulder", "rshoulder", "pause"};
        if (event.code >= 0 && event.code <= kEAGLPadStart) {
            // The pad's number is its place among the connected controllers.
            const std::vector<GCController*>& list = GCController::controllers();
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i] != pad)
                    continue;
                Record("pad " + std::to_string(i + 1) + " " + kNames[event.code] + " " + (event.x != 0.0f ? "1" : "0"));
                ShellInputPadButton(static_cast<int>(i) + 1, kNames[event.code], event.x != 0.0f);
            }
        }
        break;
    }
    }
}

bool ShellInputPadButton(int number, const std::string& button, bool pressed)
{
    if (number < 1 || !IsPadButtonName(button))
        return false;
    GCController* pad = PadNumber(number);
    if (button == "pause") {
        if (pressed)
            pad->PressPause();
        return true;
    }
    GCControllerButtonInput* input = PadButton(pad, button);
    if (input == nullptr)
        return false;
    input->Set(pressed ? 1.0f : 0.0f);
    SetDpadAxes(pad);
    return true;
}

void ShellInputReset()
{
    for (auto& finger : s_Fingers)
        finger.second->Release();
    s_Fingers.clear();
    s_FingerOrder.clear();
    s_WindowPads.clear();
    GCController::DisconnectAll();
}

bool ShellReadOptionFile(const char* option, const char* path, size_t limitMiB, std::string& text, std::string* error)
{
    struct stat info;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr || fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        if (file != nullptr)
            std::fclose(file);
        *error = std::string(option) + ": cannot read \"" + path + "\"";
        return false;
    }
    if (static_cast<unsigned long long>(info.st_size) > limitMiB * 1024 * 1024) {
        std::fclose(file);
        *error = std::string(option) + ": \"" + path + "\" is larger than " + std::to_string(limitMiB) + " MiB";
        return false;
    }
    text.assign(static_cast<size_t>(info.st_size), '\0');
    const size_t read = std::fread(text.data(), 1, text.size(), file);
    std::fclose(file);
    text.resize(read);
    return true;
}

bool ShellLoadInputFile(const char* path, std::string* error)
{
    std::string text;
    if (!ShellReadOptionFile("-input", path, kMaxInputFileSize / (1024 * 1024), text, error))
        return false;
    ShellLoadInputText(text);
    return true;
}

void ShellLoadInputText(const std::string& text)
{
    ShellForgetScriptedInput();
    std::istringstream lines(text.size() <= kMaxInputFileSize ? text : std::string());
    std::string raw;
    long lastFrame = 0;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        const size_t first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == '#')
            continue;
        std::istringstream words(raw);
        std::string frameWord;
        ScriptedLine line;
        line.number = number;
        words >> frameWord >> line.word;
        std::string problem;
        long frame = 0;
        if (!ParseWhole(frameWord, 100000000, frame) || frame < 1) {
            problem = "bad frame number";
        } else if (frame < lastFrame) {
            problem = "frames must ascend";
        } else {
            line.frame = frame;
            if (line.word == "text") {
                const size_t at = raw.find("text", raw.find(frameWord) + frameWord.size());
                line.text = at + 4 < raw.size() ? raw.substr(at + 5) : std::string();
            } else {
                for (std::string argument; words >> argument;)
                    line.arguments.push_back(argument);
            }
            problem = CheckLine(line);
        }
        if (!problem.empty()) {
            ErrorFormat("-input line %d: %s; skipped", number, problem.c_str());
            continue;
        }
        lastFrame = frame;
        s_Script.push_back(std::move(line));
    }
}

bool ShellHasScriptedInput()
{
    return s_NextLine < s_Script.size();
}

void ShellDeliverScriptedInput(long frame)
{
    bool fedSamples = false;
    while (s_NextLine < s_Script.size() && s_Script[s_NextLine].frame <= frame) {
        const ScriptedLine& line = s_Script[s_NextLine++];
        fedSamples = fedSamples || line.word == "accel";
        Run(line);
    }
    if (fedSamples)
        CMWaitForAccelerometerHandlers();
}

void ShellForgetScriptedInput()
{
    s_Script.clear();
    s_NextLine = 0;
}

bool ShellStartRecording(const char* path, std::string* error)
{
    ShellStopRecording();
    s_Recording = std::fopen(path, "wb");
    if (s_Recording == nullptr) {
        *error = std::string("-record: cannot write \"") + path + "\"";
        return false;
    }
    std::fputs("# vorla-player input recording: <frame> touch|text|key|pad ...\n", s_Recording);
    std::fflush(s_Recording);
    return true;
}

void ShellStopRecording()
{
    if (s_Recording != nullptr)
        std::fclose(s_Recording);
    s_Recording = nullptr;
}

void ShellPrintInputTrace(long frame)
{
    const InputManager* input = GetInputManagerPtr();
    std::string line = "input " + std::to_string(frame) + ": mouse0 " +
                       (input != nullptr && input->GetKey(kKeyMouse0) ? "1" : "0") + " events";
    const GUIEventManager& events = GetGUIEventManager();
    for (size_t i = 0; i < events.GetEventCount(); ++i) {
        const InputEvent& event = *events.GetEvent(i);
        char text[96];
        std::snprintf(text, sizeof text, " %d/%d@%g,%g", event.type, event.button,
                      static_cast<double>(event.position[0]), static_cast<double>(event.position[1]));
        line += text;
    }
    PrintfConsole("%s\n", line.c_str());
}
