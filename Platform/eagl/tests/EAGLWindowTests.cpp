#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Platform/eagl/EAGLWindow.h"

namespace {

TEST(EAGLWindow, OpensOnlyOnADisplayDriverUnlessForced)
{
    const struct
    {
        EAGLWindowChoice choice;
        const char* driver;
        bool wanted;
    } cases[] = {
        {kEAGLWindowAuto, "x11", true},      {kEAGLWindowAuto, "wayland", true}, {kEAGLWindowAuto, "offscreen", false},
        {kEAGLWindowAuto, nullptr, false},   {kEAGLWindowNever, "x11", false},   {kEAGLWindowForced, "offscreen", true},
        {kEAGLWindowForced, nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.wanted, EAGLWindowWanted(c.choice, c.driver)) << c.choice << " " << (c.driver ? c.driver : "-");
}

TEST(EAGLWindow, OffscreenDriverGivesAWindowOnlyWhenForced)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_EQ(nullptr, std::unique_ptr<EAGLWindow>(EAGLWindow::Open(kEAGLWindowNever, 64, 48, "test")));
    EXPECT_EQ(nullptr, std::unique_ptr<EAGLWindow>(EAGLWindow::Open(kEAGLWindowAuto, 64, 48, "test")));
    std::unique_ptr<EAGLWindow> window(EAGLWindow::Open(kEAGLWindowForced, 64, 48, "test"));
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(std::string("offscreen"), window->GetVideoDriver());
    EXPECT_FALSE(window->PumpEvents());
    // Closing the window (the desktop's quit) is seen once and stays seen.
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    ASSERT_EQ(1, SDL_PushEvent(&quit));
    EXPECT_TRUE(window->PumpEvents());
    EXPECT_TRUE(window->PumpEvents());
    EXPECT_TRUE(window->IsCloseRequested());
    window.reset();
    // The window can be opened again after the first one closed.
    window.reset(EAGLWindow::Open(kEAGLWindowForced, 64, 48, "test"));
    EXPECT_NE(nullptr, window);
    unsetenv("SDL_VIDEODRIVER");
}

} // namespace
