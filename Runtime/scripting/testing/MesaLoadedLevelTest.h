// Test helper: the loaded-level fixture on the OpenGL ES device under Mesa, as the player's
// graphics start-up leaves the engine: a 64 x 64 screen, the fixed vertex layouts and the
// global pass state. Header-only, for test programs that start the managed domain.
#pragma once

#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/player/screen/ScreenManager.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/shaders/ShaderPassState.h"
#include "Runtime/testing/GLESDeviceFixture.h"

// The device fixture run as a helper of another fixture.
class MesaDeviceHelper : public GLESDeviceOnMesa
{
public:
    using GLESDeviceOnMesa::BackBuffer;
    using GLESDeviceOnMesa::m_Device;
    using GLESDeviceOnMesa::ReadAll;
    using GLESDeviceOnMesa::SetUp;
    using GLESDeviceOnMesa::Start;
    using GLESDeviceOnMesa::TearDown;
    void TestBody() override {}
};

class MesaLoadedLevelTest : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        m_Mesa.SetUp();
        m_Mesa.Start();
        ASSERT_NE(nullptr, m_Mesa.m_Device);
        InitializeStaticVertexFormats();
        GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
        if (GetGlobalShaderPassStatePtr() == nullptr) {
            CreateGlobalShaderPassState();
            m_OwnsPassState = true;
        }
        LoadedLevelTest::SetUp();
    }
    void TearDown() override
    {
        LoadedLevelTest::TearDown();
        if (m_OwnsPassState)
            DestroyGlobalShaderPassState();
        m_Mesa.TearDown();
    }

    MesaDeviceHelper m_Mesa;
    bool m_OwnsPassState = false;
};
