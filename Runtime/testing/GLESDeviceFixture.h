// The OpenGL ES device on a headless Mesa context with a 64 x 64 stand-in display: an FBO
// wrapped as the back buffer, as the shell does.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceSwitches.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/shell/GLESGlue.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/testing/GLESStandInDisplay.h"
#include "Runtime/testing/GLESTestHelpers.h"

template <class F> inline F Lookup(const char* name)
{
    return reinterpret_cast<F>(LookupGLESSymbol(name, true));
}

class GLESDeviceOnMesa : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_Selection.context) << "no headless EGL context";
        ShellSetSelectionContextGLES(m_Selection.context.get());
        ShellSetRenderingAPI(3);
        CreateTextureHandleMap();
    }
    void TearDown() override
    {
        if (m_Device != nullptr) {
            for (RenderSurface*& surface : m_Surfaces)
                m_Device->DestroyRenderSurface(surface);
            DropDisplay();
            SetGfxDevice(nullptr);
            VorlaDelete(m_Device, kMemLabelGfxDevice);
        }
        DestroyTextureHandleMap();
        ShellReleaseContextsGLES();
        ShellSetSelectionContextGLES(nullptr);
        ShellSetRenderingAPI(0);
        GetGLESDeviceSwitches() = GLESDeviceSwitches();
        GetGraphicsCapabilities().ResetToDefaults();
    }

    // The device at ES 3.0 with a 64 x 64 (or `size` square) stand-in display of the given
    // sample count.
    void Start(int samples = 1, GLESApi::CapsOverride capsOverride = nullptr, int level = kGLContextES30, int size = 64)
    {
        m_Device = VorlaNew<GfxDeviceGLES>(kMemLabelGfxDevice);
        ASSERT_TRUE(m_Device->Init(level, capsOverride));
        SetGfxDevice(m_Device);
        ASSERT_TRUE(m_Display.Attach(*m_Device, size, samples));
        m_DisplayColor = m_Display.color;
        m_DisplayDepth = m_Display.depth;
        m_DisplayFBO = m_Display.framebuffer;
        GLESApi& api = m_Device->GetApi();
        m_Device->BeginFrame();
        GLESCounting::Install(api.gl);
    }

    void DropDisplay() { m_Display.Drop(*m_Device); }

    // The RGBA8 texels of a 2D texture level, read back through a temporary framebuffer.
    std::vector<uint8_t> Texels(TextureID texture, int width, int height, int level = 0)
    {
        GLESApi& api = m_Device->GetApi();
        GLESName framebuffer = api.GenFramebuffer();
        api.BindFramebuffer(1, framebuffer);
        api.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                      FindTextureGLES(texture)->name, level);
        std::vector<uint8_t> texels(static_cast<size_t>(width * height * 4), 0);
        api.gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        api.DeleteFramebuffer(framebuffer, 0);
        return texels;
    }

    RenderSurfaceGLES* MakeColor(int width, int height, int dimension = 2, uint32_t flags = 0, int samples = 1)
    {
        RenderSurface* surface = m_Device->CreateRenderColorSurface(m_Device->AllocateTextureID(), width, height,
                                                                    samples, 1, dimension, 0, flags);
        m_Surfaces.push_back(surface);
        return static_cast<RenderSurfaceGLES*>(surface);
    }

    RenderTargetSetup Target(RenderSurface* color, RenderSurface* depth = nullptr)
    {
        RenderTargetSetup setup = {};
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = color != nullptr ? 1 : 0;
        setup.cubemapFace = -1;
        return setup;
    }

    RenderTargetSetup BackBuffer()
    {
        return Target(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface());
    }

    std::vector<uint8_t> ReadAll(int width = 64, int height = 64)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 0);
        m_Device->ReadbackImage(0, 0, width, height, pixels.data());
        return pixels;
    }

    static bool AllPixels(const std::vector<uint8_t>& pixels, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        for (size_t i = 0; i < pixels.size(); i += 4) {
            if (pixels[i] != r || pixels[i + 1] != g || pixels[i + 2] != b || pixels[i + 3] != a)
                return false;
        }
        return true;
    }

    HeadlessGLESContext m_Selection;
    GfxDeviceGLES* m_Device = nullptr;
    std::vector<RenderSurface*> m_Surfaces;
    GLESStandInDisplay m_Display;
    GLESName m_DisplayColor = 0, m_DisplayDepth = 0, m_DisplayFBO = 0;
};
