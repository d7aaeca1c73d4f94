// The desktop window the drawing surface lives in where a display exists, over SDL2.
// Without one the player stays on surfaceless EGL: a window opens only when SDL's video
// driver is x11 or wayland (with no display SDL picks its "offscreen" driver), unless the
// window is forced.
#pragma once

#include <functional>

enum EAGLWindowChoice
{
    kEAGLWindowAuto = 0,
    // -headless: never a window.
    kEAGLWindowNever,
    // -window: a window on whatever driver SDL picks.
    kEAGLWindowForced,
};

// Whether a window opens for the choice on SDL's video driver (null: no driver started).
bool EAGLWindowWanted(EAGLWindowChoice choice, const char* videoDriver);

// What the window tells the application: focus, minimise and restore, and a new size
// in pixels.
enum EAGLWindowEvent
{
    kEAGLWindowFocusLost,
    kEAGLWindowFocusGained,
    kEAGLWindowMinimized,
    kEAGLWindowRestored,
    kEAGLWindowResized,
};

class EAGLWindow
{
public:
    // Starts SDL's video and opens a window of the size in pixels when the choice wants
    // one; null otherwise (SDL stopped again, the reason logged when SDL failed).
    static EAGLWindow* Open(EAGLWindowChoice choice, int width, int height, const char* title);
    ~EAGLWindow();
    EAGLWindow(const EAGLWindow&) = delete;
    EAGLWindow& operator=(const EAGLWindow&) = delete;

    // The driver the window is on ("x11", "wayland", "offscreen").
    const char* GetVideoDriver() const;
    // Takes the pending window events; true once the window has been asked to close.
    bool PumpEvents();
    bool IsCloseRequested() const { return m_CloseRequested; }
    // Called by PumpEvents for each event of the window (the size only with kEAGLWindowResized).
    std::function<void(EAGLWindowEvent event, int width, int height)> onEvent;
    // Asks for a new size in points (SDL_SetWindowSize); the resize arrives as an event.
    void SetSize(int width, int height);
    // Shows a frame of RGBA8 rows, bottom row first (GL's order), scaled to the window.
    void ShowPixels(const unsigned char* rgba, int width, int height);
    // The window's pixel at (x, y) from its top left as 0xRRGGBB (0 when it has none).
    unsigned ReadWindowPixel(int x, int y) const;

private:
    EAGLWindow() = default;
    void* m_Window = nullptr;
    bool m_CloseRequested = false;
};
