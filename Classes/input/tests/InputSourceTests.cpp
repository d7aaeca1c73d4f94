// The input sources: the scripted file's checks and delivery by frame, and SDL's mouse
// under the offscreen driver reaching the touch table through the window's input.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Classes/iPhone_Sensors.h"
#include "Classes/input/tests/InputFixture.h"
#include "Platform/eagl/EAGLWindow.h"
#include "Runtime/player/input/KeyCodes.h"
#include "Runtime/testing/LogCapture.h"

namespace {

class InputSources : public ShellInputTest
{
};

TEST_F(InputSources, BadLinesAreLoggedWithTheirNumberAndSkipped)
{
    LogCapture log;
    ShellLoadInputText("# a comment\n"
                       "\n"
                       "2 touch 1 began 10 20\n"
                       "1 touch 2 began 10 20\n"    // frames go back
                       "2 touch 1 moved nan 20\n"   // not finite
                       "2 jump 1\n"                 // unknown word
                       "x touch 1 ended 1 1\n"      // no frame
                       "3 pad 9 a 1\n"              // no such pad
                       "3 pad 1 z 1\n"              // no such button
                       "3 key space\n"              // no such key
                       "3 touch 1 hovering 1 1\n"   // no such phase
                       "3 text \xC3\n"              // not UTF-8
                       "3 touch 1 moved 1e308 20\n" // beyond any screen (and a float)
                       "3 accel 0 1e39 0\n"         // beyond any sensor
                       "4 touch 1 ended 10 20\n");
    const char* expected[] = {"line 4:",  "line 5:",  "line 6:",  "line 7:",  "line 8:", "line 9:",
                              "line 10:", "line 11:", "line 12:", "line 13:", "line 14:"};
    for (const char* text : expected)
        EXPECT_TRUE(log.Contains(text)) << text;
    EXPECT_EQ(log.messages.size(), 11u);
    // Delivered by frame: the finger is down in frames 2-3 only.
    ShellDeliverScriptedInput(1);
    Frame();
    EXPECT_EQ(GetTouchCount(), 0u);
    ShellDeliverScriptedInput(2);
    Frame();
    ASSERT_EQ(GetTouchCount(), 1u);
    EXPECT_TRUE(m_Input->GetKey(kKeyMouse0));
    ShellDeliverScriptedInput(4);
    Frame();
    EXPECT_FALSE(m_Input->GetKey(kKeyMouse0));
    EXPECT_FALSE(ShellHasScriptedInput());
}

TEST_F(InputSources, AMissingOrOversizedFileIsRefused)
{
    std::string error;
    EXPECT_FALSE(ShellLoadInputFile("/nonexistent/vorla-input", &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    const std::string big = testing::TempDir() + "vorla-big-input";
    {
        std::ofstream out(big);
        out << std::string(1024 * 1024 + 1, '#');
    }
    EXPECT_FALSE(ShellLoadInputFile(big.c_str(), &error));
    EXPECT_NE(error.find("larger than 1 MiB"), std::string::npos);
    std::remove(big.c_str());
}

TEST_F(InputSources, PadsAndTextFromTheFile)
{
    ShellLoadInputText("1 pad 2 a 1\n2 pad 2 a 0\n");
    ShellDeliverScriptedInput(1);
    Frame();
    EXPECT_TRUE(m_Input->GetKey(KeyNameToCode("joystick 2 button 14")));
    ShellDeliverScriptedInput(2);
    Frame();
    EXPECT_FALSE(m_Input->GetKey(KeyNameToCode("joystick 2 button 14")));
}

TEST_F(InputSources, SdlMouseEventsUnderTheOffscreenDriverAreATouch)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EAGLWindow* window = EAGLWindow::Open(kEAGLWindowForced, 750, 1334, "Vorla input test");
    ASSERT_NE(window, nullptr);
    window->onInput = [](const EAGLInputEvent& event) { ShellInputFromWindow(event); };
    SDL_Window* sdlWindow = nullptr;
    for (Uint32 id = 1; id < 64 && sdlWindow == nullptr; ++id)
        sdlWindow = SDL_GetWindowFromID(id);
    ASSERT_NE(sdlWindow, nullptr);
    const auto push = [&](Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = SDL_GetWindowID(sdlWindow);
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.windowID = SDL_GetWindowID(sdlWindow);
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        SDL_PushEvent(&event);
        window->PumpEvents();
    };
    push(SDL_MOUSEBUTTONDOWN, 200, 400);
    Frame();
    ASSERT_EQ(GetTouchCount(), 1u);
    EXPECT_TRUE(m_Input->GetKey(kKeyMouse0));
    ASSERT_EQ(m_Events.size(), 2u);
    EXPECT_EQ(m_Events[1].type, 0);
    EXPECT_NEAR(m_Events[1].position[0], 200.0f, 1e-3f);
    EXPECT_NEAR(m_Events[1].position[1], 400.0f, 1e-3f);
    push(SDL_MOUSEMOTION, 220, 400);
    Frame();
    EXPECT_EQ(Published(0).phase, 1);
    push(SDL_MOUSEBUTTONUP, 220, 400);
    Frame();
    EXPECT_FALSE(m_Input->GetKey(kKeyMouse0));
    ASSERT_EQ(m_Events.size(), 2u);
    EXPECT_EQ(m_Events[0].type, 1);
    delete window;
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(InputSources, ARecordingOfWindowAndScriptedInputReadsBackAsScriptedInput)
{
    const std::string path = testing::TempDir() + "vorla-recorded-input";
    std::string error;
    ASSERT_TRUE(ShellStartRecording(path.c_str(), &error)) << error;
    // Window input: a touch in pixels, text and a key.
    EAGLInputEvent touch{};
    touch.kind = kEAGLInputTouch;
    touch.id = 3;
    touch.code = 0;
    touch.x = 201.0f;
    touch.y = 333.0f;
    ShellInputFromWindow(touch);
    touch.code = 3;
    ShellInputFromWindow(touch);
    EAGLInputEvent text{};
    text.kind = kEAGLInputText;
    text.text = "h\xC3\xA9 ";
    ShellInputFromWindow(text);
    EAGLInputEvent key{};
    key.kind = kEAGLInputKey;
    key.code = kEAGLKeyReturn;
    ShellInputFromWindow(key);
    // Scripted input is recorded as it is delivered.
    ShellLoadInputText("1 pad 1 b 1\n1 accel 0 -1 0.5\n");
    ShellDeliverScriptedInput(1);
    ShellStopRecording();

    const std::string recorded = ReadWhole(path);
    EXPECT_NE(recorded.find("1 touch 3 began "), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("1 touch 3 ended "), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("1 text h\xC3\xA9 \n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("1 key return\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("1 pad 1 b 1\n1 accel 0 -1 0.5\n"), std::string::npos) << recorded;
    // It is input the player reads back without a complaint.
    LogCapture log;
    ShellLoadInputText(recorded);
    EXPECT_TRUE(log.messages.empty()) << (log.messages.empty() ? "" : log.messages[0]);
    EXPECT_TRUE(ShellHasScriptedInput());
    ShellForgetScriptedInput();
    // A file that cannot be created is refused with the reason.
    EXPECT_FALSE(ShellStartRecording("/nonexistent/folder/rec", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    std::remove(path.c_str());
}
} // namespace
