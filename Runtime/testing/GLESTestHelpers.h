// Test helpers of the OpenGL ES layer: a counting shim over every slot of the GL table,
// a scripted glGetError queue, and a current headless context.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/eagl/EAGLContext.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace GLESCounting {
inline int g_Counts[kGLESFunctionCount];

template <int Index, class F> struct Shim;
template <int Index, class R, class... A> struct Shim<Index, R (*)(A...)>
{
    static inline R (*real)(A...) = nullptr;
    static R Call(A... args)
    {
        ++g_Counts[Index];
        return real(args...);
    }
};

// Wraps every filled slot; counts start at 0.
inline void Install(GLESFunctionTable& table)
{
#define GLES_COUNTING_SLOT(name, type)                                                                                 \
    if (table.name != nullptr) {                                                                                       \
        Shim<kGLESFunction_##name, type>::real = table.name;                                                           \
        table.name = &Shim<kGLESFunction_##name, type>::Call;                                                          \
    }
    GLES_ALL_FUNCTIONS(GLES_COUNTING_SLOT)
#undef GLES_COUNTING_SLOT
    for (int& count : g_Counts)
        count = 0;
}

inline void Reset()
{
    for (int& count : g_Counts)
        count = 0;
}
} // namespace GLESCounting

#define GL_CALLS(name) (GLESCounting::g_Counts[kGLESFunction_##name])

// glGetError answered from a queue (a driver keeps one flag per error, a script any list).
namespace GLESScriptedErrors {
inline std::deque<GLenum> g_Queue;
inline GLenum GetError()
{
    if (g_Queue.empty())
        return GL_NO_ERROR;
    const GLenum error = g_Queue.front();
    g_Queue.pop_front();
    return error;
}
} // namespace GLESScriptedErrors

// A current ES 3 context on the surfaceless display for the life of the object.
struct HeadlessGLESContext
{
    HeadlessGLESContext() : context(EAGLContext::Create(kEAGLRenderingAPIOpenGLES3))
    {
        if (context != nullptr)
            EAGLContext::SetCurrentContext(context.get());
    }
    ~HeadlessGLESContext() { EAGLContext::SetCurrentContext(nullptr); }
    std::unique_ptr<EAGLContext> context;
};

// The layer started on a real headless Mesa context, with every GL call counted.
class GLESOnMesa : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_Context.context) << "no headless EGL context";
        GetGraphicsCapabilities().ResetToDefaults();
    }
    void TearDown() override { GetGraphicsCapabilities().ResetToDefaults(); }

    // Init at a level, then the context made current through the manager, then counting.
    void Start(int level, GLESApi::CapsOverride capsOverride = nullptr)
    {
        m_Api.Init(level, capsOverride);
        m_Contexts.MakeCurrent(m_Api, m_Context.context.get());
        GLESCounting::Install(m_Api.gl);
    }

    HeadlessGLESContext m_Context;
    GLESApi m_Api;
    ContextManagerGLES m_Contexts;
};
