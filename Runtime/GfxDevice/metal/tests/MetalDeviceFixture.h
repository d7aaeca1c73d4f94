// The Metal device over the stand-in kit, started on a main display of 32 x 16 pixels.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/shell/MetalGlue.h"
#include "Runtime/foundation/memory/MemoryManager.h"

const int kWidth = 32;
const int kHeight = 16;

class MetalDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MTLAutoreleasePoolPush();
        CreateTextureHandleMap();
        MTLGetFrameworkBundle();
        m_LiveObjects = MTLGetLiveObjectCount();
        m_Kit = MTLRef<MTLDevice>::Adopt(new MTLDevice());
        m_Kit->SetSupportsFeatureSet(4, true);
        m_Kit->SetSampleCountAnswers(true, (1u << 2) | (1u << 4));
    }
    void TearDown() override
    {
        for (RenderSurface*& surface : m_Surfaces)
            device->DestroyRenderSurface(surface);
        if (device != nullptr) {
            SetGfxDevice(nullptr);
            SetUnderlyingGfxDevice(nullptr);
            VorlaDelete(device, kMemLabelGfxDevice);
        }
        ShellReleaseMetal();
        DestroyTextureHandleMap();
        MTLAutoreleasePoolPop();
        GetGraphicsCapabilities().ResetToDefaults();
        m_Kit.Reset(nullptr);
        EXPECT_EQ(m_LiveObjects, MTLGetLiveObjectCount()) << "every kit object was given back";
    }
    void Start()
    {
        ShellSetSelectionDeviceMetal(m_Kit.Get(), kWidth, kHeight);
        device = static_cast<GfxDeviceMetal*>(CreateDirectGfxDevice(kGfxRendererMetal, false));
        ASSERT_NE(nullptr, device);
        SetGfxDevice(device);
        SetUnderlyingGfxDevice(device);
        device->BeginFrame();
    }
    MTLCommandQueue& Queue() { return *ShellGetMetalCommandQueue(); }
    MTLTexture* BackBufferTexture()
    {
        return static_cast<RenderSurfaceMetal*>(device->GetBackBufferColorSurface())->texture;
    }
    // Commits the frame's buffer, waits, and starts a new one.
    void Flush() { device->CommitAndRenew(true); }
    RenderSurfaceHandle ColorSurface(int width, int height, int format, int dimension = 2, int samples = 1,
                                     int depth = 1, uint32_t flags = 0)
    {
        RenderSurfaceHandle s =
            device->CreateRenderColorSurface(0, width, height, samples, depth, dimension, format, flags);
        m_Surfaces.push_back(s);
        return s;
    }
    RenderTargetSetup Targets(RenderSurfaceHandle color, RenderSurfaceHandle depth = nullptr)
    {
        RenderTargetSetup setup = {};
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        return setup;
    }
    MTLRenderCommandEncoder* LastEncoder(MTLCommandBuffer* buffer)
    {
        return buffer->GetRenderEncoderCount() == 0 ? nullptr
                                                    : buffer->GetRenderEncoder(buffer->GetRenderEncoderCount() - 1);
    }

    GfxDeviceMetal* device = nullptr;
    MTLRef<MTLDevice> m_Kit;
    std::vector<RenderSurface*> m_Surfaces;
    int m_LiveObjects = 0;
};
