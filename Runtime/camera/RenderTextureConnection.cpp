// Connects the render textures (which sit below the cameras) to the render manager: the
// current camera's viewport and HDR flag, and the release notifications.
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/textures/render/RenderTexture.h"

namespace {
Camera* CurrentCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCamera() : nullptr;
}

bool CurrentCameraViewport(RectInt& viewport)
{
    Camera* camera = CurrentCamera();
    if (camera == nullptr)
        return false;
    viewport = RoundRectToPixels(camera->GetScreenViewportRect());
    return true;
}

bool BackBufferViewport(RectInt& viewport)
{
    Camera* camera = CurrentCamera();
    if (camera != nullptr && camera->IsRendering()) {
        viewport = RoundRectToPixels(camera->GetScreenViewportRect());
        return true;
    }
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return false;
    viewport = RectInt{0, 0, screen->GetWidth(), screen->GetHeight()};
    return true;
}

bool CurrentCameraHDR()
{
    Camera* camera = CurrentCamera();
    return camera != nullptr && camera->GetHDR();
}

void RenderTextureReleased(Texture* texture)
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->OnRenderTextureReleased(texture);
}

void RenderSurfaceReleased(RenderSurfaceHandle surface, Texture* texture)
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->OnRenderSurfaceReleased(surface, texture);
}

struct Connect
{
    Connect()
    {
        RenderTextureCameraHooks& hooks = GetRenderTextureCameraHooks();
        hooks.currentCameraViewport = &CurrentCameraViewport;
        hooks.backBufferViewport = &BackBufferViewport;
        hooks.currentCameraHDR = &CurrentCameraHDR;
        // Without intermediate targets the render rectangle is the screen viewport.
        hooks.currentCameraRenderRect = &CurrentCameraViewport;
        hooks.renderTextureReleased = &RenderTextureReleased;
        hooks.renderSurfaceReleased = &RenderSurfaceReleased;
    }
} s_Connect;
} // namespace
