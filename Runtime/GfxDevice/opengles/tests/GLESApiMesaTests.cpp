// The layer on a real headless Mesa context, with every GL call counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLESProbe.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/testing/GLESTestHelpers.h"
#include "Runtime/testing/LogCapture.h"

namespace {

TEST_F(GLESOnMesa, ProbeAtLevel4)
{
    Start(kGLContextES31AEP);
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    EXPECT_EQ(4u, caps.gles.level) << caps.versionString.c_str();
    EXPECT_EQ(this->m_Api.GetLevel(), 4);
    EXPECT_TRUE(caps.hasComputeShaders);
    EXPECT_EQ(11u, caps.gles.maxVertexAttribs);
    ASSERT_EQ(1, caps.gles.shaderPlatformCount);
    EXPECT_STREQ("gles3 ", caps.gles.shaderPlatforms[0]);
    EXPECT_TRUE(caps.renderTextureFormatSupported[0]);
    EXPECT_TRUE(caps.renderTextureFormatSupported[2]);
    EXPECT_TRUE(caps.renderTextureFormatSupported[11]);
    EXPECT_TRUE(caps.gles.initialised);
    EXPECT_EQ(50, caps.shaderCapsLevel);
    EXPECT_GE(caps.maxTextureSize, 2048);
    EXPECT_TRUE(caps.gles.hasVertexArrayObject);
    // ES 3 has shadow samplers in its core (Mesa lists no extension for them there).
    EXPECT_TRUE(caps.hasShadowSamplers);
    EXPECT_TRUE(caps.renderTextureFormatSupported[3]) << "shadow-map targets";
    EXPECT_EQ(&m_Api, GetCurrentGLESApi());
    EXPECT_EQ(&caps.gles, GetGraphicsCapsGLES());
    EXPECT_TRUE(CheckGraphicsAPIVersion(caps, 11).empty());
}

TEST_F(GLESOnMesa, AnAPI2ContextIsProbedAsES20)
{
    Start(kGLContextES20);
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    EXPECT_EQ(1u, caps.gles.level);
    EXPECT_EQ(2u, caps.gles.majorVersion);
    EXPECT_STREQ("gles ", caps.gles.shaderPlatforms[0]);
    EXPECT_FALSE(caps.renderTextureFormatSupported[17]) << "integer targets need ES 3";
}

TEST_F(GLESOnMesa, CacheSkipsCallsThatChangeNothing)
{
    Start(kGLContextES31AEP);

    m_Api.BindBuffer(0, kGLESBufferArray);
    EXPECT_EQ(1, GL_CALLS(glBindBuffer)) << "the reset leaves no known binding";
    m_Api.BindBuffer(0, kGLESBufferArray);
    EXPECT_EQ(1, GL_CALLS(glBindBuffer));

    m_Api.Enable(kGLESCapBlend);
    m_Api.Enable(kGLESCapBlend);
    EXPECT_EQ(1, GL_CALLS(glEnable));
    m_Api.Disable(kGLESCapBlend);
    EXPECT_EQ(1, GL_CALLS(glDisable));

    GLESCounting::Reset();
    m_Api.SetCullMode(3);
    EXPECT_EQ(0, GL_CALLS(glCullFace) + GL_CALLS(glEnable) + GL_CALLS(glDisable));
    EXPECT_EQ(3, m_Api.GetCullMode());
    m_Api.SetCullMode(1);
    EXPECT_EQ(1, GL_CALLS(glCullFace));

    GLESName program = m_Api.gl.glCreateProgram();
    GLESCounting::Reset();
    m_Api.UseProgram(program);
    m_Api.UseProgram(program);
    EXPECT_EQ(1, GL_CALLS(glUseProgram));
    m_Api.DeleteProgram(program);
    EXPECT_EQ(0u, m_Api.GetCurrentProgram());
    EXPECT_EQ(kGLInvalidName, program);
}

TEST_F(GLESOnMesa, DeletingABufferUnbindsItsBindingPoints)
{
    Start(kGLContextES31AEP);
    GLESName buffer = m_Api.CreateBuffer(kGLESBufferUniform, 256, nullptr, GL_STATIC_DRAW);
    m_Api.BindUniformBuffer(63, buffer);
    m_Api.BindUniformBuffer(2, buffer);
    m_Api.BindBuffer(buffer, kGLESBufferArray);
    GLESCounting::Reset();
    const GLESName deleted = buffer;
    m_Api.DeleteBuffer(buffer);
    EXPECT_EQ(2, GL_CALLS(glBindBufferBase)) << "points 2 and 63";
    EXPECT_EQ(1, GL_CALLS(glBindBuffer)) << "the array binding";
    EXPECT_EQ(1, GL_CALLS(glDeleteBuffers));
    EXPECT_EQ(kGLInvalidName, buffer);
    // The points are known empty now: binding 0 there is skipped.
    m_Api.BindUniformBuffer(63, 0);
    EXPECT_EQ(2, GL_CALLS(glBindBufferBase));
    m_Api.BindUniformBuffer(63, deleted);
    EXPECT_EQ(3, GL_CALLS(glBindBufferBase));
}

TEST_F(GLESOnMesa, MakeCurrentOfTheCurrentContextStillResets)
{
    Start(kGLContextES31AEP);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Api.gl.glGetError()) << "the reset is valid GL";
    m_Api.Enable(kGLESCapBlend);
    GLESCounting::Reset();
    m_Contexts.MakeCurrent(m_Api, m_Context.context.get());
    EXPECT_EQ(1, GL_CALLS(glUseProgram));
    EXPECT_GE(GL_CALLS(glDisable), 6);
    EXPECT_TRUE(m_Api.IsCacheValid());
    EXPECT_EQ(1u, m_Contexts.GetContextCount());
    EXPECT_EQ(m_Contexts.GetMaster(), m_Contexts.GetCurrent());
    EXPECT_NE(0u, m_Contexts.GetCurrent()->defaultVertexArray);
    EXPECT_EQ(GL_FALSE, m_Api.gl.glIsEnabled(GL_BLEND)) << "the reset turned blending off";
    m_Contexts.MakeCurrent(m_Api, kMasterContextHandle);
    EXPECT_EQ(m_Contexts.GetMaster(), m_Contexts.GetCurrent());
}

TEST_F(GLESOnMesa, WithoutVertexArraysTheDefaultVertexArrayIsZero)
{
    Start(kGLContextES31AEP, [](GraphicsCaps& caps) { caps.gles.hasVertexArrayObject = false; });
    EXPECT_EQ(0u, m_Contexts.GetCurrent()->defaultVertexArray);
    GLESCounting::Reset();
    m_Contexts.MakeCurrent(m_Api, m_Context.context.get());
    EXPECT_EQ(0, GL_CALLS(glBindVertexArray) + GL_CALLS(glGenVertexArrays));
}

TEST_F(GLESOnMesa, TheSameStencilStateReachesGLAfterAReset)
{
    Start(kGLContextES31AEP);
    GfxStencilState description;
    description.stencilEnable = 1;
    description.stencilFuncFront = description.stencilFuncBack = 3;
    const GLESStencilState stencil = GLESTables::ConvertStencilState(description);
    m_Api.SetStencilState(&stencil, 1);
    m_Api.SetStencilState(&stencil, 1);
    EXPECT_EQ(2, GL_CALLS(glStencilFuncSeparate));
    EXPECT_EQ(GL_TRUE, m_Api.gl.glIsEnabled(GL_STENCIL_TEST));

    m_Contexts.MakeCurrent(m_Api, m_Context.context.get());
    EXPECT_EQ(GL_FALSE, m_Api.gl.glIsEnabled(GL_STENCIL_TEST));
    GLESCounting::Reset();
    m_Api.SetStencilState(&stencil, 1);
    EXPECT_EQ(2, GL_CALLS(glStencilFuncSeparate));
    EXPECT_EQ(GL_TRUE, m_Api.gl.glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(GLESOnMesa, ProgramFailingToLinkWhileCurrentIsForgotten)
{
    Start(kGLContextES31AEP);
    GLESName vertex = m_Api.CreateShader(0, "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n");
    ASSERT_TRUE(m_Api.CheckShader(vertex));
    // No fragment stage: the link fails.
    GLESName program = m_Api.CreateProgram(vertex, 0, 0, 0, 0);
    m_Api.UseProgram(program);
    m_Api.LinkProgram(program);
    GLESCounting::Reset();
    LogCapture log;
    EXPECT_FALSE(m_Api.CheckProgram(program));
    EXPECT_EQ(0u, m_Api.GetCurrentProgram());
    EXPECT_EQ(1, GL_CALLS(glUseProgram));
    EXPECT_EQ(1, GL_CALLS(glDeleteProgram));
    EXPECT_EQ(kGLInvalidName, program);
    ASSERT_FALSE(log.messages.empty());
    EXPECT_EQ(0u, log.messages[0].find("-------- GLSL link"));
    m_Api.DeleteShader(vertex);
    while (m_Api.gl.glGetError() != GL_NO_ERROR) {
    }
}

TEST_F(GLESOnMesa, ClearThroughTheLayerReadsBack)
{
    Start(kGLContextES31AEP);
    GLESName texture = m_Api.CreateTexture(2, m_Api.Translate().LookupRenderTextureFormat(0, false), 1, 8, 8, 1);
    GLESName framebuffer = m_Api.GenFramebuffer();
    m_Api.BindFramebuffer(0, framebuffer);
    m_Api.BindFramebuffer(1, framebuffer);
    m_Api.gl.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(static_cast<uint32_t>(GL_FRAMEBUFFER_COMPLETE), m_Api.CheckFramebufferStatus(0));
    m_Api.gl.glViewport(0, 0, 8, 8);
    const float color[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    m_Api.Clear(GL_COLOR_BUFFER_BIT, color, false, 0, 1.0f);
    // An alpha-only clear changes alpha alone.
    const float alpha[4] = {0.0f, 0.0f, 1.0f, 0.25f};
    m_Api.Clear(GL_COLOR_BUFFER_BIT, alpha, true, 0, 1.0f);
    uint8_t pixel[4] = {};
    m_Api.gl.glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(255, pixel[0]);
    EXPECT_NEAR(128, pixel[1], 1);
    EXPECT_EQ(0, pixel[2]);
    EXPECT_NEAR(64, pixel[3], 1);
    m_Api.BindFramebuffer(0, 0);
    m_Api.BindFramebuffer(1, 0);
    m_Api.DeleteFramebuffer(framebuffer);
    m_Api.DeleteTexture(texture);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Api.gl.glGetError());
}

// The clear depth and stencil reach GL when they change, and again after a reset (which
// forgets them, as other code may have set them).
TEST_F(GLESOnMesa, ClearValuesAreSetWhenTheyChange)
{
    Start(kGLContextES31AEP);
    GLESName texture = m_Api.CreateTexture(2, m_Api.Translate().LookupRenderTextureFormat(0, false), 1, 8, 8, 1);
    GLESName depthBuffer = m_Api.CreateRenderbuffer(1, m_Api.Translate().LookupDepthFormat(2), 8, 8);
    GLESName framebuffer = m_Api.GenFramebuffer();
    m_Api.BindFramebuffer(0, framebuffer);
    m_Api.gl.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    m_Api.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    ASSERT_EQ(static_cast<uint32_t>(GL_FRAMEBUFFER_COMPLETE), m_Api.CheckFramebufferStatus(0));
    const float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const uint32_t depthStencil = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    struct Step
    {
        uint32_t bits;
        float depth;
        int stencil;
        bool reset;
        int depthCalls, stencilCalls;
    };
    const Step steps[] = {
        {depthStencil, 0.25f, 3, false, 1, 1},
        {depthStencil, 0.25f, 3, false, 0, 0},
        {GL_DEPTH_BUFFER_BIT, 0.5f, 7, false, 1, 0}, // the stencil is not cleared: not set
        {depthStencil, 0.5f, 7, false, 0, 1},
        {GL_COLOR_BUFFER_BIT, 1.0f, 0, false, 0, 0},
        {depthStencil, 0.5f, 7, true, 1, 1},
        {depthStencil, -0.0f, 7, false, 1, 0}, // another bit pattern of zero is another value
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        if (step.reset) {
            m_Api.gl.glClearDepthf(1.0f);
            m_Api.gl.glClearStencil(0);
            m_Api.ResetState(m_Contexts);
            m_Api.BindFramebuffer(0, framebuffer);
        }
        GLESCounting::Reset();
        m_Api.Clear(step.bits, color, false, step.stencil, step.depth);
        EXPECT_EQ(step.depthCalls, GL_CALLS(glClearDepthf)) << "step " << i;
        EXPECT_EQ(step.stencilCalls, GL_CALLS(glClearStencil)) << "step " << i;
        EXPECT_EQ(1, GL_CALLS(glClear)) << "step " << i;
        // Read as an integer, the clear depth is scaled to the positive integer range.
        GLint depth = -1, stencil = -1;
        m_Api.gl.glGetIntegerv(GL_DEPTH_CLEAR_VALUE, &depth);
        m_Api.gl.glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencil);
        if (step.bits & GL_DEPTH_BUFFER_BIT) {
            EXPECT_NEAR(step.depth, depth / 2147483647.0, 1e-6) << "step " << i;
        }
        if (step.bits & GL_STENCIL_BUFFER_BIT) {
            EXPECT_EQ(step.stencil, stencil) << "step " << i;
        }
    }
    m_Api.BindFramebuffer(0, 0);
    m_Api.DeleteFramebuffer(framebuffer);
    m_Api.DeleteRenderbuffer(depthBuffer);
    m_Api.DeleteTexture(texture);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Api.gl.glGetError());
}

TEST_F(GLESOnMesa, VertexAttributesAreCachedByKey)
{
    Start(kGLContextES31AEP);
    GLESName buffer = m_Api.CreateBuffer(kGLESBufferArray, 64, nullptr, GL_STATIC_DRAW);
    GLESCounting::Reset();
    m_Api.SetVertexAttribPointer(0, buffer, 0, 3, 0, 12, 0);
    m_Api.SetVertexAttribPointer(0, buffer, 0, 3, 0, 12, 0);
    EXPECT_EQ(1, GL_CALLS(glVertexAttribPointer));
    EXPECT_EQ(1, GL_CALLS(glEnableVertexAttribArray));
    m_Api.SetVertexAttribPointer(0, buffer, 0, 3, 0, 12, 4);
    EXPECT_EQ(2, GL_CALLS(glVertexAttribPointer));
    m_Api.SetVertexAttribPointer(1, buffer, 2, 4, 2, 16, 0);
    EXPECT_EQ(1, GL_CALLS(glVertexAttribIPointer));
    m_Api.DisableVertexAttrib(1);
    m_Api.DisableVertexAttrib(1);
    EXPECT_EQ(1, GL_CALLS(glDisableVertexAttribArray));
    m_Api.DeleteBuffer(buffer);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Api.gl.glGetError());
}

TEST_F(GLESOnMesa, BufferCopyMapAndClearRange)
{
    Start(kGLContextES31AEP);
    const uint32_t words[4] = {1, 2, 3, 4};
    GLESName source = m_Api.CreateBuffer(kGLESBufferArray, sizeof(words), words, GL_STATIC_DRAW);
    GLESName destination = m_Api.CreateBuffer(kGLESBufferArray, sizeof(words), nullptr, GL_STATIC_DRAW);
    m_Api.CopyBufferSubData(source, destination, 4, 0, 12);
    const uint32_t* mapped =
        static_cast<const uint32_t*>(m_Api.MapBuffer(destination, kGLESBufferCopyWrite, 0, 12, GL_MAP_READ_BIT));
    ASSERT_NE(nullptr, mapped);
    EXPECT_EQ(2u, mapped[0]);
    EXPECT_EQ(4u, mapped[2]);
    m_Api.UnmapBuffer(destination, kGLESBufferCopyWrite);

    m_Api.ClearBufferRange(source, kGLESBufferArray, 0, sizeof(words));
    mapped = static_cast<const uint32_t*>(m_Api.MapBuffer(source, kGLESBufferArray, 0, 16, GL_MAP_READ_BIT));
    ASSERT_NE(nullptr, mapped);
    EXPECT_EQ(0u, mapped[0] | mapped[1] | mapped[2] | mapped[3]);
    m_Api.UnmapBuffer(source, kGLESBufferArray);
    m_Api.DeleteBuffer(source);
    m_Api.DeleteBuffer(destination);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Api.gl.glGetError());
}

TEST_F(GLESOnMesa, DeviceStateBindsTexturesAndInlineSamplers)
{
    Start(kGLContextES31AEP);
    GLESDeviceState state(m_Api);
    state.Reset(m_Contexts);
    GLESName texture = m_Api.CreateTexture(2, 3, 1, 4, 4, 1);
    GLESCounting::Reset();
    state.SetTexture(texture, 2, 3, 1);
    state.SetTexture(texture, 2, 3, 1);
    EXPECT_EQ(1, GL_CALLS(glBindTexture));
    EXPECT_EQ(1, GL_CALLS(glGenSamplers));
    EXPECT_EQ(1, GL_CALLS(glBindSampler));
    EXPECT_EQ(4, state.GetUnitsInUse());
    state.SetTexture(texture, 2, 1, 1);
    EXPECT_EQ(1, GL_CALLS(glGenSamplers)) << "one inline sampler per kind";
    GLint bound = 0;
    m_Api.gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLint>(texture), bound);
    GLESName program = m_Api.gl.glCreateProgram();
    state.SetProgram(program, false, 0);
    EXPECT_EQ(program, m_Api.GetCurrentProgram());
    EXPECT_EQ(7u, state.dirtyFlags & 7u);
    m_Api.DeleteProgram(program);
    m_Api.DeleteTexture(texture);
}

TEST_F(GLESOnMesa, IndexedDrawsPickTheirEntryPoint)
{
    static bool s_BaseVertex;
    struct Case
    {
        bool baseVertexSupported;
        int baseVertex, instances;
        int plain, instanced, withBase, instancedWithBase;
    } cases[] = {
        {false, 5, 1, 1, 0, 0, 0}, // no base-vertex support: the base vertex is ignored
        {false, 5, 3, 0, 1, 0, 0}, {true, 5, 1, 0, 0, 1, 0}, {true, 5, 2, 0, 0, 0, 1}, {true, 0, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        GetGraphicsCapabilities().ResetToDefaults();
        s_BaseVertex = c.baseVertexSupported;
        GLESApi api;
        ContextManagerGLES contexts;
        api.Init(kGLContextES31AEP, [](GraphicsCaps& caps) { caps.gles.hasBaseVertex = s_BaseVertex; });
        contexts.MakeCurrent(api, m_Context.context.get());
        GLESCounting::Install(api.gl);
        const uint16_t indices[3] = {0, 1, 2};
        GLESName buffer = api.CreateBuffer(kGLESBufferElementArray, sizeof(indices), indices, GL_STATIC_DRAW);
        api.DrawElements(kPrimitiveTriangles, 0, 3, c.baseVertex, c.instances);
        EXPECT_EQ(c.plain, GL_CALLS(glDrawElements)) << c.baseVertexSupported << c.baseVertex << c.instances;
        EXPECT_EQ(c.instanced, GL_CALLS(glDrawElementsInstanced));
        EXPECT_EQ(c.withBase, GL_CALLS(glDrawElementsBaseVertex));
        EXPECT_EQ(c.instancedWithBase, GL_CALLS(glDrawElementsInstancedBaseVertex));
        api.DeleteBuffer(buffer);
        while (api.gl.glGetError() != GL_NO_ERROR) {
        }
    }
}

TEST_F(GLESOnMesa, ShaderCompileFailurePrintsSourceStageAndLog)
{
    Start(kGLContextES31AEP);
    GLESName shader = m_Api.CreateShader(4, "#version 300 es\n\n\nvoid main() { undefined_call(); }\n");
    std::vector<std::string> console;
    {
        ConsoleCapture capture;
        EXPECT_FALSE(m_Api.CheckShader(shader));
        console = capture.Lines();
    }
    EXPECT_EQ(kGLInvalidName, shader);
    ASSERT_GE(console.size(), 6u);
    EXPECT_EQ("-------- Shader compilation failed\n", console[0]);
    EXPECT_EQ("#version 300 es\n", console[1]);
    EXPECT_EQ("void main() { undefined_call(); }\n", console[2]) << "runs of line breaks are skipped";
    EXPECT_EQ("-------- failed compiling:\n", console[3]);
    EXPECT_EQ("fragment evaluation shader\n", console[4]);
    EXPECT_NE(std::string::npos, console[5].find("undefined_call")) << console[5];
}

} // namespace
