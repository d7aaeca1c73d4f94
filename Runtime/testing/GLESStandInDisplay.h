// A stand-in (square, or of a width and height) for the display surface of a headless OpenGL ES device: colour and
// depth renderbuffers in an FBO, wrapped as the device's back buffer as the shell does.
#pragma once

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

struct GLESStandInDisplay
{
    GLESName color = 0, depth = 0, framebuffer = 0;

    // False when the FBO is incomplete.
    bool Attach(GfxDeviceGLES& device, int size, int samples = 1) { return Attach(device, size, size, samples); }
    bool Attach(GfxDeviceGLES& device, int width, int height, int samples)
    {
        GLESApi& api = device.GetApi();
        color = api.CreateRenderbuffer(samples, 3, width, height);
        depth = api.CreateRenderbuffer(samples, 31, width, height);
        framebuffer = api.GenFramebuffer();
        api.BindFramebuffer(0, framebuffer);
        api.gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        api.gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (!api.CheckFramebuffer(framebuffer, 1))
            return false;
        RenderBufferDesc desc;
        desc.width = width;
        desc.height = height;
        desc.samples = samples;
        desc.backBuffer = true;
        RenderSurfaceGLES* c = WrapPlatformSurfaceGLES(device, nullptr, true, 2, 0, color, GL_RGBA8, 0, desc);
        RenderSurfaceGLES* d =
            WrapPlatformSurfaceGLES(device, nullptr, false, 2, 0, depth, GL_DEPTH24_STENCIL8, 0, desc);
        device.GetFramebuffer().SetDefaultSurfaces(*c, *d, framebuffer);
        device.DeallocRenderSurface(c);
        device.DeallocRenderSurface(d);
        return true;
    }

    void Drop(GfxDeviceGLES& device)
    {
        GLESApi& api = device.GetApi();
        api.DeleteFramebuffer(framebuffer, 0);
        api.DeleteRenderbuffer(color);
        api.DeleteRenderbuffer(depth);
    }
};
