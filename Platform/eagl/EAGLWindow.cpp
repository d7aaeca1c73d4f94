#include "Platform/eagl/EAGLWindow.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"

bool EAGLWindowWanted(EAGLWindowChoice choice, const char* videoDriver)
{
    switch (choice) {
    case kEAGLWindowNever:
        return false;
    case kEAGLWindowForced:
        return videoDriver != nullptr;
    default:
        return videoDriver != nullptr &&
               (std::strcmp(videoDriver, "x11") == 0 || std::strcmp(videoDriver, "wayland") == 0);
    }
}

EAGLWindow* EAGLWindow::Open(EAGLWindowChoice choice, int width, int height, const char* title)
{
    if (choice == kEAGLWindowNever)
        return nullptr;
    // Without a display SDL would only find its offscreen driver; its display drivers are
    // not even tried (they complain on standard error).
    if (choice == kEAGLWindowAuto && std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        return nullptr;
    // The player owns SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Frames are copied into the window's own pixels: SDL must not make a GL renderer (and
    // a context of its own) for them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (choice == kEAGLWindowForced)
            ErrorFormat("EAGL: SDL cannot start its video: %s", SDL_GetError());
        return nullptr;
    }
    if (!EAGLWindowWanted(choice, SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        ErrorFormat("EAGL: SDL cannot open a window: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    EAGLWindow* result = new EAGLWindow();
    result->m_Window = window;
    return result;
}

EAGLWindow::~EAGLWindow()
{
    SDL_DestroyWindow(static_cast<SDL_Window*>(m_Window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

const char* EAGLWindow::GetVideoDriver() const
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr ? driver : "";
}

bool EAGLWindow::PumpEvents()
{
    SDL_Event event;
    const Uint32 id = SDL_GetWindowID(static_cast<SDL_Window*>(m_Window));
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.windowID == id &&
                                       event.window.event == SDL_WINDOWEVENT_CLOSE))
            m_CloseRequested = true;
        if (event.type != SDL_WINDOWEVENT || event.window.windowID != id || !onEvent)
            continue;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            onEvent(kEAGLWindowFocusLost, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            onEvent(kEAGLWindowFocusGained, 0, 0);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            onEvent(kEAGLWindowMinimized, 0, 0);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            onEvent(kEAGLWindowRestored, 0, 0);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            int width = 0, height = 0;
            SDL_GetWindowSizeInPixels(static_cast<SDL_Window*>(m_Window), &width, &height);
            onEvent(kEAGLWindowResized, width, height);
            break;
        }
        default:
            break;
        }
    }
    return m_CloseRequested;
}

void EAGLWindow::SetSize(int width, int height)
{
    SDL_SetWindowSize(static_cast<SDL_Window*>(m_Window), width, height);
}

void EAGLWindow::ShowPixels(const unsigned char* rgba, int width, int height)
{
    SDL_Window* window = static_cast<SDL_Window*>(m_Window);
    if (rgba == nullptr || width <= 0 || height <= 0)
        return;
    // The rows are flipped into an image of the frame's size, then scaled onto the window.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (frame == nullptr || target == nullptr) {
        ErrorFormat("EAGL: SDL cannot show the frame: %s", SDL_GetError());
        SDL_FreeSurface(frame);
        return;
    }
    for (int row = 0; row < height; ++row)
        std::memcpy(static_cast<unsigned char*>(frame->pixels) + static_cast<size_t>(row) * frame->pitch,
                    rgba + static_cast<size_t>(height - 1 - row) * static_cast<size_t>(width) * 4u,
                    static_cast<size_t>(width) * 4u);
    SDL_BlitScaled(frame, nullptr, target, nullptr);
    SDL_FreeSurface(frame);
    SDL_UpdateWindowSurface(window);
}

unsigned EAGLWindow::ReadWindowPixel(int x, int y) const
{
    SDL_Surface* surface = SDL_GetWindowSurface(static_cast<SDL_Window*>(m_Window));
    if (surface == nullptr || x < 0 || y < 0 || x >= surface->w || y >= surface->h)
        return 0;
    Uint32 pixel = 0;
    SDL_LockSurface(surface);
    const unsigned char* row =
        static_cast<const unsigned char*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    std::memcpy(&pixel, row + static_cast<size_t>(x) * surface->format->BytesPerPixel,
                std::min<size_t>(sizeof pixel, surface->format->BytesPerPixel));
    SDL_UnlockSurface(surface);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return (unsigned(r) << 16) | (unsigned(g) << 8) | unsigned(b);
}
