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
    // The mouse and the fingers are separate touches: SDL makes neither from the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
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
    // Text input runs only while the on-screen keyboard is up.
    SDL_StopTextInput();
    // Game controllers are optional: without the subsystem there are none.
    result->m_Controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return result;
}

EAGLWindow::~EAGLWindow()
{
    if (m_Controllers)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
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
        if (event.type != SDL_WINDOWEVENT) {
            if (onInput)
                DispatchInput(&event);
            continue;
        }
        if (event.window.windowID != id || !onEvent)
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

namespace {
EAGLPadButton PadButton(Uint8 button, bool& known)
{
    known = true;
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return kEAGLPadA;
    case SDL_CONTROLLER_BUTTON_B:
        return kEAGLPadB;
    case SDL_CONTROLLER_BUTTON_X:
        return kEAGLPadX;
    case SDL_CONTROLLER_BUTTON_Y:
        return kEAGLPadY;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return kEAGLPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return kEAGLPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return kEAGLPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return kEAGLPadRight;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return kEAGLPadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return kEAGLPadRightShoulder;
    case SDL_CONTROLLER_BUTTON_START:
        return kEAGLPadStart;
    default:
        known = false;
        return kEAGLPadA;
    }
}

float AxisValue(Uint8 axis, Sint16 raw, EAGLPadAxis& which, bool& known)
{
    known = true;
    const float value = raw < 0 ? static_cast<float>(raw) / 32768.0f : static_cast<float>(raw) / 32767.0f;
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        which = kEAGLPadLeftX;
        return value;
    case SDL_CONTROLLER_AXIS_LEFTY:
        // SDL's y grows downwards; the kit's grows upwards.
        which = kEAGLPadLeftY;
        return -value;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        which = kEAGLPadRightX;
        return value;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        which = kEAGLPadRightY;
        return -value;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        which = kEAGLPadLeftTrigger;
        return value;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        which = kEAGLPadRightTrigger;
        return value;
    default:
        known = false;
        return 0.0f;
    }
}
} // namespace

void EAGLWindow::DispatchInput(const void* sdlEvent)
{
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    SDL_Window* window = static_cast<SDL_Window*>(m_Window);
    const Uint32 id = SDL_GetWindowID(window);
    int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(window, &width, &height);
    SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight);
    const float scaleX = width > 0 ? static_cast<float>(pixelWidth) / static_cast<float>(width) : 1.0f;
    const float scaleY = height > 0 ? static_cast<float>(pixelHeight) / static_cast<float>(height) : 1.0f;
    EAGLInputEvent input;
    bool known = true;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
            event.button.windowID != id)
            return;
        m_MouseDown = event.type == SDL_MOUSEBUTTONDOWN;
        input.id = kEAGLMouseTouchId;
        input.code = m_MouseDown ? 0 : 3;
        input.x = static_cast<float>(event.button.x) * scaleX;
        input.y = static_cast<float>(event.button.y) * scaleY;
        break;
    case SDL_MOUSEMOTION:
        if (!m_MouseDown || event.motion.which == SDL_TOUCH_MOUSEID || event.motion.windowID != id)
            return;
        input.id = kEAGLMouseTouchId;
        input.code = 1;
        input.x = static_cast<float>(event.motion.x) * scaleX;
        input.y = static_cast<float>(event.motion.y) * scaleY;
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        input.id = static_cast<long long>(event.tfinger.fingerId);
        input.code = event.type == SDL_FINGERDOWN ? 0 : event.type == SDL_FINGERMOTION ? 1 : 3;
        input.x = event.tfinger.x * static_cast<float>(pixelWidth);
        input.y = event.tfinger.y * static_cast<float>(pixelHeight);
        break;
    case SDL_TEXTINPUT:
        input.kind = kEAGLInputText;
        input.text = event.text.text;
        break;
    case SDL_KEYDOWN:
        if (!SDL_IsTextInputActive())
            return;
        input.kind = kEAGLInputKey;
        if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
            input.code = kEAGLKeyReturn;
        else if (event.key.keysym.sym == SDLK_ESCAPE)
            input.code = kEAGLKeyEscape;
        else if (event.key.keysym.sym == SDLK_BACKSPACE)
            input.code = kEAGLKeyBackspace;
        else
            return;
        break;
    case SDL_CONTROLLERDEVICEADDED: {
        SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which);
        if (pad == nullptr)
            return;
        input.kind = kEAGLInputPadAdded;
        input.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which))
            SDL_GameControllerClose(pad);
        input.kind = kEAGLInputPadRemoved;
        input.id = event.cdevice.which;
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        input.kind = kEAGLInputPadButton;
        input.id = event.cbutton.which;
        input.code = PadButton(event.cbutton.button, known);
        input.x = event.type == SDL_CONTROLLERBUTTONDOWN ? 1.0f : 0.0f;
        break;
    case SDL_CONTROLLERAXISMOTION: {
        input.kind = kEAGLInputPadAxis;
        input.id = event.caxis.which;
        EAGLPadAxis axis = kEAGLPadLeftX;
        input.x = AxisValue(event.caxis.axis, event.caxis.value, axis, known);
        input.code = axis;
        break;
    }
    default:
        return;
    }
    if (known)
        onInput(input);
}

void EAGLWindow::SetTextInput(bool on)
{
    if (on && !SDL_IsTextInputActive())
        SDL_StartTextInput();
    else if (!on && SDL_IsTextInputActive())
        SDL_StopTextInput();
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
