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

// Input the window receives: touches (the left mouse button is one touch with id
// kEAGLMouseTouchId, each finger of a touch device its own; positions in window pixels),
// typed text and the editing keys while text input is on, and game controllers by SDL
// instance id (sticks -1..1 with y up, triggers 0..1).
enum EAGLInputKind
{
    kEAGLInputTouch,
    kEAGLInputText,
    kEAGLInputKey,
    kEAGLInputPadAdded,
    kEAGLInputPadRemoved,
    kEAGLInputPadButton,
    kEAGLInputPadAxis,
};
enum EAGLPadButton
{
    kEAGLPadA,
    kEAGLPadB,
    kEAGLPadX,
    kEAGLPadY,
    kEAGLPadUp,
    kEAGLPadDown,
    kEAGLPadLeft,
    kEAGLPadRight,
    kEAGLPadLeftShoulder,
    kEAGLPadRightShoulder,
    kEAGLPadStart,
};
enum EAGLPadAxis
{
    kEAGLPadLeftX,
    kEAGLPadLeftY,
    kEAGLPadRightX,
    kEAGLPadRightY,
    kEAGLPadLeftTrigger,
    kEAGLPadRightTrigger,
};
enum EAGLKey
{
    kEAGLKeyReturn,
    kEAGLKeyEscape,
    kEAGLKeyBackspace,
};
constexpr long long kEAGLMouseTouchId = -1;
struct EAGLInputEvent
{
    EAGLInputKind kind = kEAGLInputTouch;
    // A touch's finger, a controller's instance id.
    long long id = 0;
    // A touch's phase (0 began, 1 moved, 3 ended, 4 cancelled); a pad button or axis, a key.
    int code = 0;
    // Window pixels for a touch; an axis value; 1 or 0 for a button.
    float x = 0.0f, y = 0.0f;
    // Typed text (UTF-8).
    const char* text = nullptr;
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
    // Called by PumpEvents for each input event of the window and the controllers.
    std::function<void(const EAGLInputEvent& event)> onInput;
    // Typed text and the editing keys arrive only while text input is on.
    void SetTextInput(bool on);
    // Asks for a new size in points (SDL_SetWindowSize); the resize arrives as an event.
    void SetSize(int width, int height);
    // Shows a frame of RGBA8 rows, bottom row first (GL's order), scaled to the window.
    void ShowPixels(const unsigned char* rgba, int width, int height);
    // The window's pixel at (x, y) from its top left as 0xRRGGBB (0 when it has none).
    unsigned ReadWindowPixel(int x, int y) const;

private:
    EAGLWindow() = default;
    // One SDL event (an SDL_Event) as input.
    void DispatchInput(const void* sdlEvent);
    void* m_Window = nullptr;
    bool m_Controllers = false;
    bool m_MouseDown = false;
    bool m_CloseRequested = false;
};
