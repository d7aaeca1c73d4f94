// The OpenGL ES device on a headless Mesa context: start-up, state application counted
// through the GL shim, render targets, copies and read-backs read back as pixels. The
// display surface is stood in for by an FBO wrapped as the back buffer, as the shell does.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESBlitHelper.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceSwitches.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/shell/GLESGlue.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/testing/GLESTestHelpers.h"
#include "Runtime/testing/LogCapture.h"

namespace {

// glBlitFramebuffer with its filters remembered.
std::vector<GLenum> g_BlitFilters;
PFNGLBLITFRAMEBUFFERPROC g_RealBlit = nullptr;
void RecordingBlit(GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h, GLbitfield mask,
                   GLenum filter)
{
    g_BlitFilters.push_back(filter);
    g_RealBlit(a, b, c, d, e, f, g, h, mask, filter);
}

TEST_F(GLESDeviceOnMesa, StartsOnMesaAndNamesItsContext)
{
    ConsoleCapture console;
    m_Device = VorlaNew<GfxDeviceGLES>(kMemLabelGfxDevice);
    ASSERT_TRUE(m_Device->Init(GLESLevelForRendererCode(kGfxRendererOpenGLES3x, ShellGetRenderingAPI())));
    EXPECT_EQ(kGfxRendererOpenGLES3x, m_Device->GetRenderer());
    EXPECT_EQ(kGLContextES30, m_Device->GetContextLevel());
    const std::string expected = "OPENGL LOG: Creating OpenGL ES 3.2 graphics device ; Context level  <OpenGL ES "
                                 "3.0> ; Context handle ";
    bool found = false;
    for (const std::string& line : console.Lines())
        found = found || line.rfind(expected, 0) == 0;
    EXPECT_TRUE(found) << "no creation line among " << console.Lines().size();
    EXPECT_EQ(m_Selection.context->GetSharegroup(), EAGLContext::CurrentContext()->GetSharegroup())
        << "the main context shares the master's objects";
    EXPECT_NE(m_Selection.context.get(), EAGLContext::CurrentContext());
    EXPECT_EQ(&m_Device->GetApi(), GetCurrentGLESApi());

    struct Case
    {
        int code, api, level;
    } levels[] = {{8, 3, 1}, {11, 3, 2}, {11, 5, 4}, {11, 0, 4}, {17, 3, 13}, {16, 3, 0}};
    for (const Case& c : levels)
        EXPECT_EQ(c.level, GLESLevelForRendererCode(c.code, c.api)) << c.code << " " << c.api;
    EXPECT_STREQ(" <OpenGL ES 3.1 AEP (no extensions)>", GetGLESLevelName(4, true));
}

TEST_F(GLESDeviceOnMesa, WithoutAMasterContextThereIsNoDevice)
{
    ShellSetSelectionContextGLES(nullptr);
    LogCapture log;
    EXPECT_EQ(nullptr, CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
    EXPECT_TRUE(log.Contains("no master context"));
}

TEST_F(GLESDeviceOnMesa, StatesAppliedTwiceReachGLOnce)
{
    Start();
    GfxBlendState alpha;
    alpha.srcBlend = 5; // source alpha
    alpha.dstBlend = 6; // one minus source alpha
    GfxDepthState less;
    less.depthFunc = 2;
    GfxRasterState front;
    front.cullMode = 1;
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    const DeviceBlendState* blend = m_Device->CreateBlendState(alpha);
    EXPECT_EQ(blend, m_Device->CreateBlendState(alpha)) << "one object per description";
    const DeviceDepthState* depth = m_Device->CreateDepthState(less);
    const DeviceRasterState* raster = m_Device->CreateRasterState(front);
    const DeviceStencilState* stencilState = m_Device->CreateStencilState(stencil);
    m_Device->SetBlendState(blend);
    m_Device->SetDepthState(depth);
    m_Device->SetRasterState(raster);
    m_Device->SetStencilState(stencilState, 3);
    GLESCounting::Reset();
    m_Device->SetBlendState(blend);
    m_Device->SetDepthState(depth);
    m_Device->SetRasterState(raster);
    m_Device->SetStencilState(stencilState, 3);
    int calls = 0;
    for (int count : GLESCounting::g_Counts)
        calls += count;
    EXPECT_EQ(0, calls);
}

TEST_F(GLESDeviceOnMesa, BlendStatesChangeOnlyWhatDiffers)
{
    Start();
    GfxBlendState on;
    on.srcBlend = 5;
    on.dstBlend = 6;
    const DeviceBlendState* blending = m_Device->CreateBlendState(on);
    const DeviceBlendState* off = m_Device->CreateBlendState(GfxBlendState());
    m_Device->SetBlendState(off);
    GLESCounting::Reset();
    m_Device->SetBlendState(blending);
    EXPECT_EQ(1, GL_CALLS(glEnable));
    EXPECT_EQ(1, GL_CALLS(glBlendFuncSeparate));
    EXPECT_EQ(1, GL_CALLS(glBlendEquationSeparate));
    EXPECT_TRUE(m_Device->GetApi().gl.glIsEnabled(GL_BLEND));
    GLESCounting::Reset();
    m_Device->SetBlendState(off);
    EXPECT_EQ(1, GL_CALLS(glDisable));
    EXPECT_EQ(0, GL_CALLS(glBlendFuncSeparate) + GL_CALLS(glBlendEquationSeparate) + GL_CALLS(glEnable));

    // A state that writes no colour becomes the device's no-colour state.
    GfxBlendState masked;
    masked.renderTargetWriteMask = 0;
    GLESCounting::Reset();
    m_Device->SetBlendState(m_Device->CreateBlendState(masked));
    EXPECT_EQ(1, GL_CALLS(glColorMask));
    GLboolean mask[4] = {1, 1, 1, 1};
    Lookup<PFNGLGETBOOLEANVPROC>("glGetBooleanv")(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(0, mask[0] | mask[1] | mask[2] | mask[3]);
    const GLESBlendState* none = static_cast<const GLESBlendState*>(m_Device->GetNoColorBlend());
    EXPECT_EQ(0, none->sourceState.renderTargetWriteMask);
    EXPECT_EQ(static_cast<uint16_t>(GL_ONE), none->srcColor);
}

TEST_F(GLESDeviceOnMesa, TheZeroMaskWorkaroundBlendsColourAway)
{
    GetGLESDeviceSwitches().zeroColorMaskWorkaround = true;
    Start();
    const GLESBlendState* none = static_cast<const GLESBlendState*>(m_Device->GetNoColorBlend());
    EXPECT_EQ(0xF, none->sourceState.renderTargetWriteMask);
    const uint16_t factors[4] = {none->srcColor, none->dstColor, none->srcAlpha, none->dstAlpha};
    const uint16_t expected[4] = {GL_ZERO, GL_ONE, GL_ZERO, GL_ONE};
    EXPECT_EQ(0, std::memcmp(expected, factors, sizeof(factors)));
}

TEST_F(GLESDeviceOnMesa, DepthBiasAndWinding)
{
    Start();
    GfxDepthState less, greater, none;
    less.depthFunc = 2;
    greater.depthFunc = 5;
    none.depthFunc = 0;
    m_Device->SetDepthState(m_Device->CreateDepthState(less));
    EXPECT_TRUE(m_Device->GetApi().gl.glIsEnabled(GL_DEPTH_TEST));
    GLESCounting::Reset();
    m_Device->SetDepthState(m_Device->CreateDepthState(greater));
    EXPECT_EQ(1, GL_CALLS(glDepthFunc));
    EXPECT_EQ(0, GL_CALLS(glEnable) + GL_CALLS(glDisable) + GL_CALLS(glDepthMask));
    m_Device->SetDepthState(m_Device->CreateDepthState(none));
    EXPECT_EQ(1, GL_CALLS(glDisable));
    EXPECT_FALSE(m_Device->GetApi().gl.glIsEnabled(GL_DEPTH_TEST));

    GfxRasterState biased;
    biased.depthBias = 1.0f;
    m_Device->SetGlobalDepthBias(0.5f, 0.0f);
    m_Device->SetRasterState(m_Device->CreateRasterState(biased));
    GLfloat units = 0;
    Lookup<PFNGLGETFLOATVPROC>("glGetFloatv")(GL_POLYGON_OFFSET_UNITS, &units);
    EXPECT_EQ(1.0f, units) << "the integer part of 1.5";
    EXPECT_TRUE(m_Device->GetApi().gl.glIsEnabled(GL_POLYGON_OFFSET_FILL));
    m_Device->SetForcedCullMode(0);
    EXPECT_FALSE(m_Device->GetApi().gl.glIsEnabled(GL_CULL_FACE)) << "a forced cull mode replaces the state's";
    m_Device->SetForcedCullMode(-1);
    EXPECT_TRUE(m_Device->GetApi().gl.glIsEnabled(GL_CULL_FACE));

    struct Case
    {
        bool user, negative;
        GLint face;
    } windings[] = {{true, true, GL_CW}, {true, false, GL_CCW}, {false, true, GL_CCW}, {false, false, GL_CW}};
    for (const Case& c : windings) {
        m_Device->SetFrontFaceFlip(c.user);
        m_Device->SetNegativeScaleFlip(c.negative);
        EXPECT_EQ(c.face, m_Device->GetApi().GetInteger(GL_FRONT_FACE)) << c.user << c.negative;
    }
}

TEST_F(GLESDeviceOnMesa, ClearsAndBlitsReadBack)
{
    Start();
    m_Device->Clear(kGfxClearAll, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
    EXPECT_TRUE(AllPixels(ReadAll(), 255, 0, 0, 255));

    RenderSurfaceGLES* texture = MakeColor(64, 64);
    m_Device->SetRenderTargets(Target(texture));
    m_Device->Clear(kGfxClearColor, ColorRGBA(0, 1, 0, 1), 1.0f, 0);
    m_Device->SetRenderTargets(BackBuffer());
    m_Device->GetFramebuffer().ApplyPending();
    m_Device->GetFramebuffer().GetBlitHelper().Blit(*m_Device, texture->textureID);
    EXPECT_TRUE(AllPixels(ReadAll(), 0, 255, 0, 255));

    // BlitRect leaves viewport and scissor as it found them.
    const RectInt viewport{1, 2, 30, 40};
    for (bool scissorOn : {false, true}) {
        m_Device->SetViewport(viewport);
        const RectInt scissor{3, 4, 10, 12};
        if (scissorOn)
            m_Device->SetScissorRect(scissor);
        else
            m_Device->DisableScissor();
        m_Device->GetFramebuffer().GetBlitHelper().BlitRect(*m_Device, 64, 64, texture->textureID,
                                                            RectInt{0, 0, 32, 32}, RectInt{0, 0, 16, 16});
        EXPECT_EQ(viewport, m_Device->GetViewport());
        EXPECT_EQ(scissorOn, m_Device->IsScissorEnabled());
        EXPECT_EQ(scissorOn, m_Device->GetApi().gl.glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE);
        GLint box[4] = {};
        m_Device->GetApi().gl.glGetIntegerv(GL_VIEWPORT, box);
        EXPECT_EQ(1, box[0]);
        EXPECT_EQ(40, box[3]);
        if (scissorOn) {
            EXPECT_EQ(scissor, m_Device->GetScissorRect());
        }
    }

    {
        LogCapture log;
        m_Device->GetFramebuffer().GetBlitHelper().Blit(*m_Device, 987654);
        m_Device->GetFramebuffer().GetBlitHelper().Blit(*m_Device, 987654);
        EXPECT_EQ(1u, log.messages.size()) << "a texture id without GL texture draws nothing, logged once";
    }
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

TEST_F(GLESDeviceOnMesa, AtES20ARenderTextureBlitsToTheBackBuffer)
{
    Start(1, nullptr, kGLContextES20);
    ASSERT_EQ(kGfxRendererOpenGLES20, m_Device->GetRenderer());
    RenderSurfaceGLES* texture = MakeColor(64, 64);
    m_Device->SetRenderTargets(Target(texture));
    m_Device->Clear(kGfxClearColor, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
    m_Device->SetRenderTargets(BackBuffer());
    m_Device->GetFramebuffer().ApplyPending();
    m_Device->GetFramebuffer().GetBlitHelper().Blit(*m_Device, texture->textureID);
    EXPECT_TRUE(AllPixels(ReadAll(), 0, 0, 255, 255));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

TEST_F(GLESDeviceOnMesa, FramebuffersAreCachedByAttachments)
{
    Start();
    FramebufferGLES& framebuffers = m_Device->GetFramebuffer();
    RenderSurfaceGLES* mipmapped = MakeColor(32, 32, 2, kSurfaceCreateMipmap);
    FramebufferAttachments setup = {};
    setup.color[0] = mipmapped;
    setup.colorCount = 1;
    setup.face = -1;
    const GLESName level0 = framebuffers.GetFramebuffer(setup);
    EXPECT_EQ(level0, framebuffers.GetFramebuffer(setup)) << "the same setup twice is one FBO";
    setup.mipLevel = 1;
    const GLESName level1 = framebuffers.GetFramebuffer(setup);
    EXPECT_NE(level0, level1);
    EXPECT_TRUE(m_Device->GetApi().CheckFramebuffer(level1, 1));

    RenderSurface* depth = m_Device->CreateRenderDepthSurface(m_Device->AllocateTextureID(), 32, 32, 1, 2, 2, 0);
    m_Surfaces.push_back(depth);
    RenderSurfaceGLES* placeholder = MakeColor(32, 32, 2, kSurfaceCreateNeverUsed);
    FramebufferAttachments withPlaceholder = {};
    withPlaceholder.color[0] = placeholder;
    withPlaceholder.colorCount = 1;
    withPlaceholder.depth = static_cast<RenderSurfaceGLES*>(depth);
    withPlaceholder.face = -1;
    EXPECT_EQ(framebuffers.GetFramebufferForDepth(static_cast<RenderSurfaceGLES*>(depth)),
              framebuffers.GetFramebuffer(withPlaceholder))
        << "a placeholder colour with depth has the depth-only key";

    RenderSurfaceGLES* cube = MakeColor(16, 16, 4);
    const GLESName cubeFBO = framebuffers.GetFramebufferForColor(cube);
    GLESApi& api = m_Device->GetApi();
    api.BindFramebuffer(0, cubeFBO);
    GLint face = 0;
    api.gl.glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                 GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, &face);
    EXPECT_EQ(GL_TEXTURE_CUBE_MAP_POSITIVE_X, face) << "face -1 attaches +X";
    api.BindFramebuffer(0, framebuffers.GetCurrentFramebuffer());
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), api.gl.glGetError());
}

TEST_F(GLESDeviceOnMesa, LosingTheCurrentTargetFallsBackToThePendingOne)
{
    Start();
    FramebufferGLES& framebuffers = m_Device->GetFramebuffer();
    RenderSurfaceGLES* a = MakeColor(16, 16);
    RenderSurfaceGLES* b = MakeColor(16, 16);
    m_Device->SetRenderTargets(Target(a));
    framebuffers.ApplyPending();
    m_Device->SetRenderTargets(Target(b));
    const GLESName pending = framebuffers.GetFramebufferForColor(b);
    {
        LogCapture log;
        m_Device->DestroyRenderSurface(m_Surfaces[0]);
        EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    }
    EXPECT_EQ(pending, framebuffers.GetCurrentFramebuffer());
    EXPECT_EQ(b, framebuffers.GetCurrentSetup().color[0]);

    // Destroying the pending target warns and falls back to the back buffer.
    RenderSurfaceGLES* c = MakeColor(16, 16);
    m_Device->SetRenderTargets(Target(c));
    LogCapture log;
    m_Device->DestroyRenderSurface(m_Surfaces.back());
    EXPECT_TRUE(log.Contains("RenderTexture warning: Destroying active render texture. Switching to main context."));
    framebuffers.ApplyPending();
    EXPECT_EQ(m_DisplayFBO, framebuffers.GetCurrentFramebuffer());
}

TEST_F(GLESDeviceOnMesa, AViewportWaitsForThePendingTarget)
{
    Start();
    FramebufferGLES& framebuffers = m_Device->GetFramebuffer();
    framebuffers.ApplyPending();
    RenderSurfaceGLES* target = MakeColor(32, 32);
    m_Device->SetRenderTargets(Target(target));
    GLESCounting::Reset();
    m_Device->SetViewport(RectInt{2, 2, 8, 8});
    EXPECT_EQ(0, GL_CALLS(glViewport)) << "dirty: the request waits";
    framebuffers.ApplyPending();
    EXPECT_EQ(1, GL_CALLS(glViewport));
    m_Device->SetViewport(RectInt{2, 2, 8, 8});
    EXPECT_EQ(1, GL_CALLS(glViewport)) << "equal to the applied one";
    m_Device->SetRenderTargets(Target(target));
    EXPECT_FALSE(framebuffers.IsDirty()) << "the same target again changes nothing";
}

TEST_F(GLESDeviceOnMesa, MultisampledBlitsResolveBeforeScaling)
{
    Start();
    GLESApi& api = m_Device->GetApi();
    ASSERT_FALSE(GetGraphicsCapabilities().gles.hasBlitScaled);
    auto framebufferOf = [&](GLESName renderbuffer) {
        GLESName framebuffer = api.GenFramebuffer();
        api.BindFramebuffer(0, framebuffer);
        api.gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        return framebuffer;
    };
    GLESName multisampled = api.CreateRenderbuffer(4, 3, 1024, 768);
    GLESName intermediate = api.CreateRenderbuffer(1, 3, 1024, 768);
    GLESName small = api.CreateRenderbuffer(1, 3, 512, 384);
    GLESName same = api.CreateRenderbuffer(1, 3, 1024, 768);
    GLESName source = framebufferOf(multisampled), middle = framebufferOf(intermediate),
             destination = framebufferOf(small), equal = framebufferOf(same);
    api.BindFramebuffer(0, 0);
    g_RealBlit = api.gl.glBlitFramebuffer;
    api.gl.glBlitFramebuffer = RecordingBlit;
    g_BlitFilters.clear();
    api.BlitFramebuffer(source, 3, destination, middle, RectInt{0, 0, 1024, 768}, RectInt{0, 0, 512, 384}, 0);
    EXPECT_EQ((std::vector<GLenum>{GL_NEAREST, GL_LINEAR}), g_BlitFilters);
    g_BlitFilters.clear();
    api.BlitFramebuffer(source, 3, equal, middle, RectInt{0, 0, 1024, 768}, RectInt{0, 0, 1024, 768}, 0);
    EXPECT_EQ(std::vector<GLenum>{GL_NEAREST}, g_BlitFilters) << "equal sizes resolve in one blit";
    api.gl.glBlitFramebuffer = g_RealBlit;
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), api.gl.glGetError());
    for (GLESName* framebuffer : {&source, &middle, &destination, &equal})
        api.DeleteFramebuffer(*framebuffer, 0);
    for (GLESName* renderbuffer : {&multisampled, &intermediate, &small, &same})
        api.DeleteRenderbuffer(*renderbuffer);
}

TEST_F(GLESDeviceOnMesa, AliasesShareTheTextureUntilTheLastGoes)
{
    Start();
    auto isTexture = Lookup<PFNGLISTEXTUREPROC>("glIsTexture");
    RenderSurfaceGLES* original = MakeColor(8, 8);
    const GLESName name = FindTextureGLES(original->textureID)->name;
    RenderSurface* alias = m_Device->CreateRenderSurfaceAlias(m_Device->AllocateTextureID(), original);
    m_Surfaces.push_back(alias);
    ASSERT_NE(nullptr, FindTextureGLES(alias->textureID));
    EXPECT_EQ(name, FindTextureGLES(alias->textureID)->name);
    const TextureID originalID = original->textureID;
    m_Device->DestroyRenderSurface(m_Surfaces[0]);
    EXPECT_EQ(nullptr, FindTextureGLES(originalID)) << "only its own entry goes";
    EXPECT_TRUE(isTexture(name));
    const TextureID aliasID = alias->textureID;
    m_Device->DestroyRenderSurface(m_Surfaces[1]);
    EXPECT_EQ(nullptr, FindTextureGLES(aliasID));
    EXPECT_FALSE(isTexture(name));
}

// The display's back buffer is copied into the framebuffer's default surfaces and its
// wrapper freed: a reference count there would outlive the device. A wrapped surface that
// is not a back buffer keeps its count, and releasing its storage frees it.
TEST_F(GLESDeviceOnMesa, BackBufferWrapsTakeNoReferenceCount)
{
    Start();
    EXPECT_EQ(nullptr, m_Device->GetFramebuffer().DefaultColor().refCount);
    EXPECT_EQ(nullptr, m_Device->GetFramebuffer().DefaultDepth().refCount);
    EXPECT_EQ(m_DisplayColor, m_Device->GetFramebuffer().DefaultColor().renderbuffer);

    GLESApi& api = m_Device->GetApi();
    RenderBufferDesc desc;
    desc.width = desc.height = 4;
    const GLESName storage = api.CreateRenderbuffer(1, 3, 4, 4);
    RenderSurfaceGLES* wrapped = WrapPlatformSurfaceGLES(*m_Device, nullptr, true, 2, 0, storage, GL_RGBA8, 0, desc);
    ASSERT_NE(nullptr, wrapped->refCount);
    EXPECT_EQ(1, *wrapped->refCount);
    ReleaseSurfaceStorageGLES(*m_Device, *wrapped);
    EXPECT_EQ(nullptr, wrapped->refCount);
    m_Device->DeallocRenderSurface(wrapped);
}

TEST_F(GLESDeviceOnMesa, GrabbingTheWholeMultisampledBackBufferResolvesDirectly)
{
    Start(4);
    ASSERT_GT(m_Device->GetApi().GetInteger(GL_MAX_SAMPLES), 1);
    m_Device->Clear(kGfxClearColor, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
    RenderSurfaceGLES* grabbed = MakeColor(64, 64);
    GLESCounting::Reset();
    m_Device->GrabIntoRenderTexture(grabbed, nullptr, 0, 0, 64, 64);
    EXPECT_EQ(1, GL_CALLS(glBlitFramebuffer));
    EXPECT_EQ(0, GL_CALLS(glCopyTexSubImage2D) + GL_CALLS(glGenTextures)) << "no temporary copy";
    m_Device->SetRenderTargets(Target(grabbed));
    EXPECT_TRUE(AllPixels(ReadAll(), 0, 0, 255, 255));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

TEST_F(GLESDeviceOnMesa, ReadBackIntoAnRGB24ImageConverts)
{
    Start();
    m_Device->Clear(kGfxClearColor, ColorRGBA(1, 0, 1, 1), 1.0f, 0);
    m_Device->GetFramebuffer().ApplyPending();
    uint8_t pixels[8 * 4 * 3];
    std::memset(pixels, 7, sizeof(pixels));
    const ImageView image(8, 4, 8 * 3, kTexFormatRGB24, pixels);
    ASSERT_TRUE(ReadbackImageGLES(*m_Device, image, 0, 0, 4, 4, 2, 0));
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 8; ++column) {
            const uint8_t* at = pixels + (row * 8 + column) * 3;
            if (column >= 2 && column < 6) {
                EXPECT_EQ(255, at[0]);
                EXPECT_EQ(0, at[1]);
                EXPECT_EQ(255, at[2]);
            } else {
                EXPECT_EQ(7, at[0]) << "outside the rectangle at " << column << "," << row;
            }
        }
    }
    LogCapture log;
    EXPECT_FALSE(ReadbackImageGLES(*m_Device, image, 0, 0, 4, 4, 5, 0)) << "the rectangle leaves the image";
    EXPECT_FALSE(ReadbackImageGLES(*m_Device, image, 0, 0, 4, 4, -1, 0));
    EXPECT_EQ(2u, log.messages.size());
    EXPECT_EQ(7, pixels[7 * 3]) << "nothing written";
}

TEST(GLESBlitHelperSources, HeaderAndOutputByLevelAndVariant)
{
    struct Case
    {
        int level, variant;
        bool sRGB;
        const char* vertexStart;
        const char* output;
    } cases[] = {
        {1, 0, false, "\n#define ATTRIBUTE_IN attribute\n", "FRAG_COLOR = vec4(c.rgb, 1.0);"},
        {2, 1, false, "#version 300 es\n#define ATTRIBUTE_IN in\n", "FRAG_COLOR = c;"},
        {4, 0, true, "#version 300 es\n", "FRAG_COLOR = vec4(LinearToSRGB(c.rgb), 1.0);"},
        {13, 1, true, "#version 150\n", "FRAG_COLOR = vec4(LinearToSRGB(c.rgb), c.a);"},
    };
    for (const Case& c : cases) {
        char vertex[1024], fragment[1536];
        GLESBlitHelper::BuildSources(c.level, c.variant, c.sRGB, vertex, sizeof(vertex), fragment, sizeof(fragment));
        EXPECT_EQ(0, std::strncmp(vertex, c.vertexStart, std::strlen(c.vertexStart))) << c.level << ": " << vertex;
        EXPECT_NE(nullptr, std::strstr(fragment, c.output)) << c.level << ": " << fragment;
        EXPECT_EQ(c.sRGB, std::strstr(fragment, "vec3 LinearToSRGB(vec3 c)") != nullptr);
    }
}

int g_Presented = 0;
void CountPresent(const GfxDeviceStats&)
{
    ++g_Presented;
}

TEST_F(GLESDeviceOnMesa, FramesAdvanceThePoolAndPresentThroughTheShell)
{
    static bool s_ClearBeforePresent;
    for (bool clearBeforePresent : {false, true}) {
        SCOPED_TRACE(clearBeforePresent);
        s_ClearBeforePresent = clearBeforePresent;
        Start(1, [](GraphicsCaps& caps) { caps.gles.clearBeforePresent = s_ClearBeforePresent; });
        ShellSetPresentCallbackGLES(CountPresent);
        g_Presented = 0;
        m_Device->Clear(kGfxClearColor, ColorRGBA(1, 1, 1, 1), 1.0f, 0);
        const uint32_t frame = BufferManagerGLES::Get().GetCurrentFrame();
        m_Device->EndFrame();
        EXPECT_EQ(frame + 1, BufferManagerGLES::Get().GetCurrentFrame());
        EXPECT_FALSE(m_Device->IsInsideFrame());
        m_Device->PresentFrame();
        EXPECT_EQ(1, g_Presented);
        const uint8_t level = clearBeforePresent ? 0 : 255;
        EXPECT_TRUE(AllPixels(ReadAll(), level, level, level, 255));
        ShellSetPresentCallbackGLES(nullptr);
        DropDisplay();
        SetGfxDevice(nullptr);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
        m_Device = nullptr;
    }
}

TEST_F(GLESDeviceOnMesa, GeneratedMipmapsAreMadeWhenTheTargetIsLeft)
{
    Start();
    RenderSurfaceGLES* mipmapped = MakeColor(32, 32, 2, kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips);
    m_Device->SetRenderTargets(Target(mipmapped));
    m_Device->Clear(kGfxClearColor, ColorRGBA(0, 1, 0, 1), 1.0f, 0);
    m_Device->SetRenderTargets(BackBuffer());
    EXPECT_EQ(1u, m_Device->GetPendingMipmapCount());
    GLESCounting::Reset();
    m_Device->GetFramebuffer().ApplyPending();
    EXPECT_EQ(1, GL_CALLS(glGenerateMipmap));
    EXPECT_EQ(0u, m_Device->GetPendingMipmapCount());

    // A destroyed surface leaves the list.
    m_Device->SetRenderTargets(Target(mipmapped));
    m_Device->GetFramebuffer().ApplyPending();
    m_Device->SetRenderTargets(BackBuffer());
    ASSERT_EQ(1u, m_Device->GetPendingMipmapCount());
    m_Device->DestroyRenderSurface(m_Surfaces.back());
    m_Surfaces.pop_back();
    EXPECT_EQ(0u, m_Device->GetPendingMipmapCount());
}

TEST_F(GLESDeviceOnMesa, TextureRecordsBarriersAndFramebufferReports)
{
    Start();
    GLESApi& api = m_Device->GetApi();
    GLESName native = api.CreateTexture(2, 3, 1, 4, 4, 1);
    const TextureID id = m_Device->AllocateTextureID();
    m_Device->RegisterNativeTexture(id, native, 2);
    EXPECT_EQ(static_cast<intptr_t>(native), m_Device->GetNativeTexturePointer(id));
    const GfxTextureBinding bindings[2] = {{2, id, kGLESSamplerKindNone}, {3, 424242, kGLESSamplerKindNone}};
    m_Device->SetTexture(kShaderStageFragment, 2, bindings);
    EXPECT_EQ(native, m_Device->GetState().GetUnit(2).texture);
    EXPECT_EQ(0u, m_Device->GetState().GetUnit(3).texture) << "an id without record binds no texture";

    // A texture the GPU wrote after the last fetch barrier asks for one at the next flush.
    FindTextureGLES(id)->lastWrite = m_Device->GetBarriers().barrierCount;
    m_Device->SetTexture(kShaderStageFragment, 1, bindings);
    EXPECT_NE(0u, m_Device->GetBarriers().pendingBarriers);
    GLESCounting::Reset();
    m_Device->UploadConstantBuffers();
    m_Device->UploadConstantBuffers();
    EXPECT_EQ(1, GL_CALLS(glMemoryBarrier)) << "issued once";
    EXPECT_EQ(0u, m_Device->GetBarriers().pendingBarriers);
    m_Device->IssueBarrierIfNeeded(m_Device->GetBarriers().barrierCount, 9);
    m_Device->IssueBarrierIfNeeded(1, 9);
    EXPECT_EQ(2, GL_CALLS(glMemoryBarrier)) << "a write older than the last barrier needs none";

    m_Device->UnregisterNativeTexture(id);
    EXPECT_EQ(nullptr, FindTextureGLES(id));
    api.DeleteTexture(native);

    GLESName empty = api.GenFramebuffer();
    {
        LogCapture log;
        EXPECT_FALSE(api.CheckFramebuffer(empty, 0));
        EXPECT_TRUE(log.messages.empty()) << "no report unless asked";
        EXPECT_FALSE(api.CheckFramebuffer(empty, 1));
        ASSERT_EQ(1u, log.messages.size());
        EXPECT_EQ(0u, log.messages[0].find("Framebuffer fail: INCOMPLETE_MISSING_ATTACHMENT\nDetailed description:\n"));
    }
    api.DeleteFramebuffer(empty, 0);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), api.gl.glGetError());
}

} // namespace

namespace {
// The device's texture records live in the process-wide map; the device frees those still
// there when it goes, before the map itself is destroyed.
TEST_F(GLESDeviceOnMesa, TheDeviceFreesTheTextureRecordsLeftInTheMap)
{
    Start();
    const uint8_t texel[4] = {1, 2, 3, 4};
    for (int i = 0; i < 3; ++i)
        m_Device->UploadTexture2D(m_Device->AllocateTextureID(), 2, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    EXPECT_GE(TextureHandleMap::Size(), 3u);
    for (RenderSurface*& surface : m_Surfaces)
        m_Device->DestroyRenderSurface(surface);
    m_Surfaces.clear();
    DropDisplay();
    SetGfxDevice(nullptr);
    VorlaDelete(m_Device, kMemLabelGfxDevice);
    m_Device = nullptr;
    EXPECT_TRUE(IsTextureHandleMapCreated());
    EXPECT_EQ(0u, TextureHandleMap::Size());
}
} // namespace

namespace {
// A framebuffer made for attachments that all carry the same label takes it too.
TEST_F(GLESDeviceOnMesa, FramebuffersTakeTheLabelTheirAttachmentsShare)
{
    Start();
    ASSERT_TRUE(GetGraphicsCapabilities().gles.hasDebugLabel);
    RenderSurfaceGLES* color = MakeColor(16, 16);
    RenderSurfaceGLES* other = MakeColor(16, 16);
    RenderSurface* depth = m_Device->CreateRenderDepthSurface(0, 16, 16, 1, 2, 2, 0); // a renderbuffer
    m_Surfaces.push_back(depth);
    m_Device->SetRenderSurfaceName(color, "Vorla/Target");
    m_Device->SetRenderSurfaceName(depth, "Vorla/Target");
    m_Device->SetRenderSurfaceName(other, "Vorla/Other");
    struct Case
    {
        RenderSurface* color;
        RenderSurface* depth;
        const char* label;
    } cases[] = {
        {color, depth, "Vorla/Target"},
        {color, nullptr, "Vorla/Target"},
        {other, depth, ""}, // the labels differ
        {other, nullptr, "Vorla/Other"},
    };
    for (const Case& c : cases) {
        m_Device->SetRenderTargets(Target(c.color, c.depth));
        m_Device->GetFramebuffer().ApplyPending();
        char label[160] = {};
        int length = 0;
        m_Device->GetApi().GetObjectLabel(10, m_Device->GetCurrentFramebufferName(), sizeof(label), &length, label);
        EXPECT_STREQ(c.label, label);
    }
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}
} // namespace
