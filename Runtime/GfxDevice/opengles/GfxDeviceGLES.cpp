#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <cmath>
#include <cstring>

#include "Platform/eagl/EAGLContext.h"
#include "Runtime/GfxDevice/DrawPathSection.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceEventSender.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/SubProgramDeletion.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceSwitches.h"
#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/GfxDevice/opengles/shell/GLESGlue.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/foundation/utility/CommandLine.h"

namespace {
bool IsBlendOff(const GLESBlendState& s)
{
    return s.srcColor == GL_ONE && s.dstColor == GL_ZERO && s.srcAlpha == GL_ONE && s.dstAlpha == GL_ZERO;
}

RenderSurfaceGLES* AsGLES(RenderSurface* surface)
{
    return static_cast<RenderSurfaceGLES*>(surface);
}

FramebufferAttachments ToAttachments(const RenderTargetSetup& setup)
{
    FramebufferAttachments a;
    std::memset(static_cast<void*>(&a), 0, sizeof(a));
    a.colorCount = std::min(std::max(setup.colorCount, 0), kMaxColorRenderTargets);
    for (int i = 0; i < a.colorCount; ++i)
        a.color[i] = AsGLES(setup.color[i]);
    a.depth = AsGLES(setup.depth);
    a.mipLevel = setup.mipLevel;
    a.face = setup.cubemapFace;
    a.layer = setup.depthSlice;
    a.colorLoadAction = setup.colorLoadAction[0];
    a.depthLoadAction = setup.depthLoadAction;
    if (a.colorCount > 0 && a.color[0] != nullptr && setup.colorLoadAction[0] == kGLESLoadActionDontCare)
        a.color[0]->backendByte = kGLESLoadActionDontCare;
    if (a.depth != nullptr && setup.depthLoadAction == kGLESLoadActionDontCare)
        a.depth->backendByte = kGLESLoadActionDontCare;
    return a;
}

// Whether a surface may get storage: a size within the capabilities and a format the GL
// layer translates. A refusal is logged.
bool CheckSurfaceRequest(const RenderSurfaceGLES& s, const char* kind, int format, bool formatKnown)
{
    const int largest = Caps().maxRenderTextureSize;
    if (s.width < 1 || s.height < 1 || s.width > largest || s.height > largest) {
        ErrorFormat("RenderTexture: cannot create a %s surface of %d x %d (sizes from 1 to %d are supported)", kind,
                    s.width, s.height, largest);
        return false;
    }
    if (!formatKnown) {
        ErrorFormat("RenderTexture: %s format %d is not supported on this device", kind, format);
        return false;
    }
    return true;
}

// The first GL error pending, after reading all of them.
GLenum TakeGLErrors(GLESApi& api)
{
    GLenum first = GL_NO_ERROR;
    for (GLenum error = api.gl.glGetError(); error != GL_NO_ERROR; error = api.gl.glGetError()) {
        if (first == GL_NO_ERROR)
            first = error;
    }
    return first;
}
} // namespace

namespace {
GfxDeviceGLES* s_CurrentDevice = nullptr;
}

GfxDeviceGLES* GetGLESDevice()
{
    return s_CurrentDevice;
}

GLESDeviceSwitches& GetGLESDeviceSwitches()
{
    static GLESDeviceSwitches s_Switches;
    return s_Switches;
}

int GLESLevelForRendererCode(int rendererCode, int selectedRenderingAPI)
{
    switch (rendererCode) {
    case kGfxRendererOpenGLES20:
        return kGLContextES20;
    case kGfxRendererOpenGLES3x:
        return selectedRenderingAPI >= 2 && selectedRenderingAPI <= 5 ? selectedRenderingAPI - 1 : kGLContextES31AEP;
    case kGfxRendererOpenGLCore:
        return kGLContextGL45;
    default:
        return 0;
    }
}

const char* GetGLESLevelName(int level, bool forceClamped)
{
    static const char* const kNames[14] = {" <OpenGL>",        " <OpenGL ES 2.0>",     " <OpenGL ES 3.0>",
                                           " <OpenGL ES 3.1>", " <OpenGL ES 3.1 AEP>", " <OpenGL 2.1 (deprecated)>",
                                           " <OpenGL 3.2>",    " <OpenGL 3.3>",        " <OpenGL 4.0>",
                                           " <OpenGL 4.1>",    " <OpenGL 4.2>",        " <OpenGL 4.3>",
                                           " <OpenGL 4.4>",    " <OpenGL 4.5>"};
    static const char* const kClamped[14] = {" <OpenGL>",
                                             " <OpenGL ES 2.0 (no extensions)>",
                                             " <OpenGL ES 3.0 (no extensions)>",
                                             " <OpenGL ES 3.1 (no extensions)>",
                                             " <OpenGL ES 3.1 AEP (no extensions)>",
                                             " <OpenGL 2.1 (deprecated)>",
                                             " <OpenGL 3.2 (no extensions)>",
                                             " <OpenGL 3.3 (no extensions)>",
                                             " <OpenGL 4.0 (no extensions)>",
                                             " <OpenGL 4.1 (no extensions)>",
                                             " <OpenGL 4.2 (no extensions)>",
                                             " <OpenGL 4.3 (no extensions)>",
                                             " <OpenGL 4.4 (no extensions)>",
                                             " <OpenGL 4.5 (no extensions)>"};
    if (level < 0 || level > 13)
        level = 0;
    return forceClamped ? kClamped[level] : kNames[level];
}

GfxDevice* CreateGfxDeviceGLES(int rendererCode)
{
    const int level = GLESLevelForRendererCode(rendererCode, ShellGetRenderingAPI());
    if (level == 0)
        return nullptr;
    GfxDeviceGLES* device = VorlaNew<GfxDeviceGLES>(kMemLabelGfxDevice);
    if (!device->Init(level)) {
        VorlaDelete(device, kMemLabelGfxDevice);
        return nullptr;
    }
    return device;
}

GfxDeviceGLES::GfxDeviceGLES() : m_State(m_Api)
{
    m_Renderer = kGfxRendererNull;
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    if (!m_Initialised) {
        ShellDestroyBlitHelperGLES();
        return;
    }
    ShellMakeMainContextCurrentGLES();
    SendDeviceEvent(this, m_Renderer, kGfxDeviceEventShutdown);
    ReleaseTransformFeedbackSkinning();
    ReleaseComputeResources();
    CleanupSharedResources();
    // Every record in the texture map is this device's; their GL names go with the context.
    TextureHandleMap::EraseAll(
        [](void* record) { VorlaDelete(static_cast<TextureGLES*>(record), kMemLabelGfxDevice); });
    ReleaseDynamicVBO();
    m_ConstantBuffers.Clear();
    BufferManagerGLES::Destroy();
    m_VertexDeclarations.ClearVertexDeclarations();
    ShellDestroyBlitHelperGLES();
    m_Contexts.ReleaseAll(m_Api);
    if (s_CurrentDevice == this)
        s_CurrentDevice = nullptr;
}

bool GfxDeviceGLES::Init(int level, GLESApi::CapsOverride capsOverride)
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    caps.ResetToDefaults();
    caps.gles.level = static_cast<uint32_t>(level);
    if (!ShellCreateMasterContextGLES(level == kGLContextES20 ? 2 : 3)) {
        ErrorString("OpenGL ES: no master context could be made");
        return false;
    }
    // The entry points start-up calls must exist before anything is probed.
    m_Api.Load(level);
    const void* required[] = {
        reinterpret_cast<const void*>(m_Api.gl.glGetString),
        reinterpret_cast<const void*>(m_Api.gl.glGetIntegerv),
        reinterpret_cast<const void*>(m_Api.gl.glGetError),
        reinterpret_cast<const void*>(m_Api.gl.glEnable),
        reinterpret_cast<const void*>(m_Api.gl.glDisable),
        reinterpret_cast<const void*>(m_Api.gl.glBindFramebuffer),
        reinterpret_cast<const void*>(m_Api.gl.glGenTextures),
        reinterpret_cast<const void*>(m_Api.gl.glBindTexture),
        reinterpret_cast<const void*>(m_Api.gl.glBindBuffer),
        reinterpret_cast<const void*>(m_Api.gl.glViewport),
        reinterpret_cast<const void*>(m_Api.gl.glClear),
    };
    for (const void* entry : required) {
        if (entry == nullptr) {
            ErrorString("OpenGL ES: a core entry point is missing");
            return false;
        }
    }
    m_Renderer = level == kGLContextES20       ? kGfxRendererOpenGLES20
                 : (level >= 2 && level <= 4)  ? kGfxRendererOpenGLES3x
                 : (level >= 6 && level <= 13) ? kGfxRendererOpenGLCore
                                               : m_Renderer;
    m_Api.Init(level, capsOverride);
    m_HasBaseVertex = caps.gles.hasBaseVertex;
    m_PointSizeSwitch = caps.gles.isDesktopOrES3;
    m_Contexts.SetFramebufferDevice(this);
    m_Contexts.MakeCurrent(m_Api, EAGLContext::CurrentContext());
    m_Initialised = true;
    s_CurrentDevice = this;
    ActivateGraphicsContext(1);
    m_Api.InsertDebugMessage("OPENGL LOG: GfxDeviceGLES::Init - CreateMasterGraphicsContext\n");
    const int effective = static_cast<int>(caps.gles.level);
    PrintfConsole("OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %d\n",
                  effective >= 1 && effective <= 4 ? " ES " : " ", caps.gles.majorVersion, caps.gles.minorVersion,
                  GetGLESLevelName(effective, HasCommandLineArgument("force-clamped")),
                  static_cast<int>(reinterpret_cast<intptr_t>(ShellGetCurrentContextGLES())));

    GfxDepthState noDepth;
    noDepth.depthWrite = 0;
    noDepth.depthFunc = 0;
    m_DefaultDepth = static_cast<const GLESDepthState*>(CreateDepthState(noDepth));
    GfxBlendState noColor;
    noColor.renderTargetWriteMask = 0;
    if (GetGLESDeviceSwitches().zeroColorMaskWorkaround) {
        noColor.renderTargetWriteMask = 0xF;
        noColor.srcBlend = 0;
        noColor.dstBlend = 1;
        noColor.srcBlendAlpha = 0;
        noColor.dstBlendAlpha = 1;
    }
    m_NoColorBlend = FindBlend(noColor);
    m_Scissor = RectInt();
    m_Barriers = GLESBarrierLedger();
    m_RWMaxIndex = -1;
    for (int i = 0; i < kRandomWriteTargetCount; ++i)
        m_RWTextures[i] = m_RWBuffers[i] = 0;
    m_CounterTable = nullptr;
    for (ComputeBufferGLES*& owner : m_CounterOwner)
        owner = nullptr;
    InvalidateState();
    m_GlobalDepthBias = 0;
    m_GlobalSlopeDepthBias = 0;
    SendDeviceEvent(this, m_Renderer, kGfxDeviceEventInitialize);
    return true;
}

void GfxDeviceGLES::ActivateGraphicsContext(uint64_t value)
{
    EAGLContext* context =
        value == 1 ? kMasterContextHandle : reinterpret_cast<EAGLContext*>(static_cast<uintptr_t>(value));
    FramebufferGLES* framebuffer = m_Contexts.MakeCurrent(m_Api, context);
    if (framebuffer != nullptr)
        m_Framebuffer = framebuffer;
    m_State.Reset(m_Contexts);
    FlushPendingMipmaps();
    if (m_Framebuffer != nullptr)
        m_Framebuffer->Activate();
}

void GfxDeviceGLES::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_MatrixUploadDirty = 7;
    m_State.Reset(m_Contexts);
    m_Blend = FindBlend(GfxBlendState());
    m_Depth = m_DefaultDepth;
    m_Stencil = static_cast<const GLESStencilStateRecord*>(CreateStencilState(GfxStencilState()));
    m_StencilRef = -1;
    m_Raster = FindRaster(GfxRasterState());
    m_RequestedRaster = m_Raster;
    m_RasterFrom = nullptr;
    ApplyFrontFace();
    if (m_Framebuffer != nullptr)
        m_Framebuffer->Invalidate();
}

void GfxDeviceGLES::ApplyFrontFace()
{
    // A projection flipped for a render texture mirrors every triangle's winding on screen:
    // the front face turns with it, or a camera drawing into a texture culls its front faces.
    const bool clockwise = (m_NegativeScaleFlip == m_UserFrontFaceFlip) != GetInvertProjectionMatrix();
    m_Api.gl.glFrontFace(clockwise ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetInvertProjectionMatrix(bool invert)
{
    if (invert == GetInvertProjectionMatrix())
        return;
    GfxDevice::SetInvertProjectionMatrix(invert);
    ApplyFrontFace();
}

void GfxDeviceGLES::BeforePluginEvent()
{
    m_Framebuffer->ApplyPending();
    CheckGLErrors(m_Api, "OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__);
}

void GfxDeviceGLES::AfterPluginEvent()
{
    CheckGLErrors(m_Api, "OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__);
    InvalidateState();
}

int GfxDeviceGLES::GetContextLevel() const
{
    return static_cast<int>(Caps().gles.level);
}

void GfxDeviceGLES::BlendBarrier()
{
    if (Caps().hasBlendAdvanced && !Caps().hasBlendAdvancedCoherent && m_Api.gl.glBlendBarrierKHR != nullptr)
        m_Api.gl.glBlendBarrierKHR();
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil)
{
    const float value[4] = {color.r, color.g, color.b, color.a};
    m_Framebuffer->Clear(clearFlags, value, static_cast<int>(stencil), depth);
}

void GfxDeviceGLES::ClearWithState(bool color, bool depth, bool stencil, const float colorValue[4], float depthValue,
                                   int stencilValue)
{
    uint32_t mask = 0;
    if (color) {
        GfxBlendState all = m_Blend->sourceState;
        all.renderTargetWriteMask = 0xF;
        SetBlendState(FindBlend(all));
        mask |= GL_COLOR_BUFFER_BIT;
        if (Caps().gles.hasNVCoverageSample)
            mask |= 0x8000;
    }
    if (depth) {
        GfxDepthState writes = m_Depth->sourceState;
        writes.depthWrite = 1;
        SetDepthState(CreateDepthState(writes));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencil) {
        GfxStencilState writes = m_Stencil->sourceState;
        writes.writeMask = 255;
        SetStencilState(CreateStencilState(writes), m_StencilRef < 0 ? 0 : m_StencilRef);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    m_Api.Clear(mask, colorValue, false, stencilValue, depthValue);
}

const GLESBlendState* GfxDeviceGLES::FindBlend(const GfxBlendState& state)
{
    GLESBlendState record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.sourceState = state;
    record.srcColor = static_cast<uint16_t>(GLESTables::GetBlendFactor(state.srcBlend));
    record.dstColor = static_cast<uint16_t>(GLESTables::GetBlendFactor(state.dstBlend));
    record.srcAlpha = static_cast<uint16_t>(GLESTables::GetBlendFactor(state.srcBlendAlpha));
    record.dstAlpha = static_cast<uint16_t>(GLESTables::GetBlendFactor(state.dstBlendAlpha));
    record.colorEquation = static_cast<uint16_t>(GLESTables::GetBlendEquation(state.blendOp));
    record.alphaEquation = static_cast<uint16_t>(GLESTables::GetBlendEquation(state.blendOpAlpha));
    for (int op : {static_cast<int>(state.blendOp), static_cast<int>(state.blendOpAlpha)}) {
        if (op == 3 || op == 4)
            record.kind |= 1;
        if (op >= 21 && op <= 35)
            record.kind |= 2;
    }
    return &*m_BlendSet.insert(record).first;
}

DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    return const_cast<GLESBlendState*>(FindBlend(state));
}

DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    GLESDepthState record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.sourceState = state;
    record.function = static_cast<uint16_t>(GLESTables::GetCompareFunction(state.depthFunc));
    return const_cast<GLESDepthState*>(&*m_DepthSet.insert(record).first);
}

DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    GLESStencilStateRecord record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.sourceState = state;
    record.gl = GLESTables::ConvertStencilState(state);
    return const_cast<GLESStencilStateRecord*>(&*m_StencilSet.insert(record).first);
}

const GLESRasterState* GfxDeviceGLES::FindRaster(const GfxRasterState& state)
{
    GLESRasterState record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.sourceState = state;
    return &*m_RasterSet.insert(record).first;
}

DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
    return const_cast<GLESRasterState*>(FindRaster(state));
}

VORLA_DRAW_PATH bool GfxDeviceGLES::IsFirstColorStorageless() const
{
    const FramebufferAttachments& current = m_Framebuffer->GetCurrentSetup();
    return current.colorCount > 0 && current.color[0] != nullptr &&
           (current.color[0]->flags & kSurfaceCreateNeverUsed) != 0;
}

// The setters run before every draw and mostly find the state unchanged: that check stays
// short and with the draw path, the GL work of a change lies out of line.
VORLA_DRAW_PATH void GfxDeviceGLES::SetBlendState(const DeviceBlendState* given)
{
    if (given == nullptr)
        return;
    const GLESBlendState* state = static_cast<const GLESBlendState*>(given);
    if (IsFirstColorStorageless()) {
        GfxBlendState none = state->sourceState;
        none.renderTargetWriteMask = 0;
        state = FindBlend(none);
    } else if (state->sourceState.renderTargetWriteMask == 0) {
        state = m_NoColorBlend;
    }
    if (state != m_Blend)
        ApplyBlendState(state);
}

void GfxDeviceGLES::ApplyBlendState(const GLESBlendState* state)
{
    const GLESBlendState* old = m_Blend;
    m_Blend = state;
    GLESFunctionTable& gl = m_Api.gl;
    const int mask = state->sourceState.renderTargetWriteMask;
    if (old == nullptr || old->sourceState.renderTargetWriteMask != mask)
        gl.glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);

    auto equations = [&] {
        if (state->kind & 2) {
            if (Caps().hasBlendAdvanced)
                gl.glBlendEquation(state->colorEquation);
        } else if ((state->kind & 1) && !Caps().hasBlendMinMax) {
        } else {
            gl.glBlendEquationSeparate(state->colorEquation, state->alphaEquation);
        }
    };
    const bool wasOn = old != nullptr && !IsBlendOff(*old);
    if (IsBlendOff(*state)) {
        if (wasOn || old == nullptr)
            m_Api.Disable(kGLESCapBlend);
    } else if (!wasOn) {
        m_Api.Enable(kGLESCapBlend);
        gl.glBlendFuncSeparate(state->srcColor, state->dstColor, state->srcAlpha, state->dstAlpha);
        equations();
    } else {
        if (old->srcColor != state->srcColor || old->dstColor != state->dstColor || old->srcAlpha != state->srcAlpha ||
            old->dstAlpha != state->dstAlpha)
            gl.glBlendFuncSeparate(state->srcColor, state->dstColor, state->srcAlpha, state->dstAlpha);
        if (old->colorEquation != state->colorEquation || old->alphaEquation != state->alphaEquation)
            equations();
    }
    if (state->sourceState.alphaToMask)
        m_Api.Enable(kGLESCapAlphaToCoverage);
    else
        m_Api.Disable(kGLESCapAlphaToCoverage);
}

VORLA_DRAW_PATH void GfxDeviceGLES::SetDepthState(const DeviceDepthState* given)
{
    if (given == nullptr)
        return;
    const GLESDepthState* state = static_cast<const GLESDepthState*>(given);
    const RenderSurfaceGLES* depth = m_Framebuffer->GetCurrentSetup().depth;
    if (depth != nullptr && (depth->flags & kSurfaceCreateNeverUsed))
        state = m_DefaultDepth;
    if (state != m_Depth)
        ApplyDepthState(state);
}

void GfxDeviceGLES::ApplyDepthState(const GLESDepthState* state)
{
    const GLESDepthState* old = m_Depth;
    m_Depth = state;
    const int function = state->sourceState.depthFunc;
    if (old == nullptr || old->sourceState.depthFunc != function) {
        if (function == 0) {
            m_Api.Disable(kGLESCapDepthTest);
        } else {
            if (old == nullptr || old->sourceState.depthFunc == 0)
                m_Api.Enable(kGLESCapDepthTest);
            m_Api.gl.glDepthFunc(state->function);
        }
    }
    if (old == nullptr || old->sourceState.depthWrite != state->sourceState.depthWrite)
        m_Api.gl.glDepthMask(state->sourceState.depthWrite ? GL_TRUE : GL_FALSE);
}

VORLA_DRAW_PATH void GfxDeviceGLES::SetStencilState(const DeviceStencilState* given, int stencilRef)
{
    if (given == nullptr)
        return;
    const GLESStencilStateRecord* state = static_cast<const GLESStencilStateRecord*>(given);
    if (state == m_Stencil && stencilRef == m_StencilRef)
        return;
    m_Stencil = state;
    m_Api.SetStencilState(&state->gl, stencilRef);
    m_StencilRef = stencilRef;
}

VORLA_DRAW_PATH void GfxDeviceGLES::SetRasterState(const DeviceRasterState* given)
{
    if (given == nullptr)
        return;
    m_RequestedRaster = static_cast<const GLESRasterState*>(given);
    // The same request under the same global bias and cull mode derives the same state.
    if (m_RequestedRaster != m_RasterFrom || m_GlobalDepthBias != m_RasterFromBias ||
        m_GlobalSlopeDepthBias != m_RasterFromSlopeBias || m_ForcedCullMode != m_RasterFromCullMode)
        DeriveRasterState(m_RequestedRaster);
}

void GfxDeviceGLES::DeriveRasterState(const GLESRasterState* given)
{
    GfxRasterState wanted = given->sourceState;
    if (m_GlobalDepthBias != 0.0f || m_GlobalSlopeDepthBias != 0.0f) {
        wanted.depthBias = std::trunc(wanted.depthBias + m_GlobalDepthBias);
        wanted.slopeScaledDepthBias += m_GlobalSlopeDepthBias;
    }
    if (m_ForcedCullMode != -1)
        wanted.cullMode = m_ForcedCullMode;
    const GLESRasterState* state = FindRaster(wanted);
    m_RasterFrom = m_RequestedRaster;
    m_RasterFromBias = m_GlobalDepthBias;
    m_RasterFromSlopeBias = m_GlobalSlopeDepthBias;
    m_RasterFromCullMode = m_ForcedCullMode;
    if (state == m_Raster)
        return;
    const GLESRasterState* old = m_Raster;
    m_Raster = state;
    if (old == nullptr || old->sourceState.cullMode != wanted.cullMode)
        m_Api.SetCullMode(wanted.cullMode);
    if (old == nullptr || old->sourceState.depthBias != wanted.depthBias ||
        old->sourceState.slopeScaledDepthBias != wanted.slopeScaledDepthBias) {
        m_Api.gl.glPolygonOffset(wanted.slopeScaledDepthBias, wanted.depthBias);
        if (wanted.depthBias != 0.0f || wanted.slopeScaledDepthBias != 0.0f)
            m_Api.Enable(kGLESCapPolygonOffsetFill);
        else
            m_Api.Disable(kGLESCapPolygonOffsetFill);
    }
}

void GfxDeviceGLES::SetSRGBWrite(bool enable)
{
    // The OpenGL ES probe leaves the engine's sRGB-write capability off: nothing to apply.
    m_SRGBWriteRequested = enable;
}

bool GfxDeviceGLES::GetSRGBWrite()
{
    return false;
}

void GfxDeviceGLES::SetFrontFaceFlip(bool flip)
{
    if (flip == m_UserFrontFaceFlip)
        return;
    m_UserFrontFaceFlip = flip;
    ApplyFrontFace();
}

VORLA_DRAW_PATH void GfxDeviceGLES::SetNegativeScaleFlip(bool flip)
{
    if (flip == m_NegativeScaleFlip)
        return;
    m_NegativeScaleFlip = flip;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetForcedCullMode(int cullMode)
{
    if (cullMode == m_ForcedCullMode)
        return;
    m_ForcedCullMode = cullMode;
    if (m_RequestedRaster != nullptr)
        SetRasterState(m_RequestedRaster);
}

void GfxDeviceGLES::SetWireframe(bool) {}

bool GfxDeviceGLES::GetWireframe() const
{
    return false;
}

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    m_Framebuffer->SetViewport(rect);
}

RectInt GfxDeviceGLES::GetViewport() const
{
    return m_Viewport;
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    if (!m_ScissorEnabled) {
        m_Api.Enable(kGLESCapScissorTest);
        m_ScissorEnabled = true;
    }
    m_Scissor = rect;
    m_Framebuffer->SetScissor(rect);
}

void GfxDeviceGLES::DisableScissor()
{
    if (!m_ScissorEnabled)
        return;
    m_Api.Disable(kGLESCapScissorTest);
    m_ScissorEnabled = false;
}

bool GfxDeviceGLES::IsScissorEnabled() const
{
    return m_ScissorEnabled;
}

RectInt GfxDeviceGLES::GetScissorRect() const
{
    return m_Scissor;
}

void GfxDeviceGLES::IssueBarrierIfNeeded(uint64_t lastWrite, int kind)
{
    if (kind < 0 || kind >= 13 || m_Barriers.lastBarrier[kind] >= lastWrite)
        return;
    const uint32_t bit = GLESTables::GetMemoryBarrierBits(kind);
    if (m_Api.gl.glMemoryBarrier != nullptr)
        m_Api.gl.glMemoryBarrier(bit);
    m_Barriers.lastBarrier[kind] = m_Barriers.barrierCount;
    m_Barriers.barrierCount += 1;
    m_Barriers.pendingBarriers &= ~bit;
}

void GfxDeviceGLES::IssuePendingBarriers()
{
    GLESBarrierLedger& b = m_Barriers;
    const uint32_t issue = b.pendingBarriers & b.barrierMask;
    if (issue != 0 && m_Api.gl.glMemoryBarrier != nullptr)
        m_Api.gl.glMemoryBarrier(issue);
    for (int kind = 0; kind < 13; ++kind) {
        if (issue & GLESTables::GetMemoryBarrierBits(kind))
            b.lastBarrier[kind] = b.barrierCount;
    }
    b.pendingBarriers &= ~issue;
    b.barrierCount += 1;
    b.barrierMask = 0x3C2F;
}

void GfxDeviceGLES::SetTexture(ShaderStage, int count, const GfxTextureBinding* bindings)
{
    const uint32_t fetchBit = GLESTables::GetMemoryBarrierBits(3);
    for (int i = 0; i < count; ++i) {
        const TextureGLES* record = FindTextureGLES(bindings[i].texture);
        if (record != nullptr && record->lastWrite > m_Barriers.lastBarrier[3])
            m_Barriers.pendingBarriers |= fetchBit;
        m_State.SetTexture(record != nullptr ? record->name : 0, record != nullptr ? record->dimension : 2,
                           bindings[i].unit, bindings[i].sampler);
    }
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel,
                                     float mipBias, bool hasMipMap, int, int)
{
    if (dimension < 2 || dimension > 5)
        return;
    TextureGLES* record = FindOrCreateTextureGLES(texture);
    if (record == nullptr)
        return;
    if (record->name == 0) {
        record->name = m_Api.GenTexture();
        record->dimension = dimension;
    }
    m_State.SetTexture(record->name, dimension, 0, kGLESSamplerKindNone);
    if (filter == 2 && !hasMipMap)
        filter = 1;
    m_Api.SetTextureParams(dimension, filter, wrap, anisoLevel, hasMipMap, 2, mipBias, 0);
}

void GfxDeviceGLES::DestroySubProgram(ShaderDesc::SubProgram* subProgram)
{
    // Commands run on this thread: nothing can still use the variant.
    ShaderDesc::DeleteSubProgramNow(*this, subProgram);
}

void GfxDeviceGLES::SetStencilRefOnly(int stencilRef)
{
    if (stencilRef == m_StencilRef)
        return;
    m_StencilRef = stencilRef;
    // The reference is part of the stencil function: send it with the bound state.
    if (m_Stencil != nullptr)
        m_Api.SetStencilState(&m_Stencil->gl, stencilRef);
}

IndexBuffer* GfxDeviceGLES::CreateIndexBuffer()
{
    IndexBufferGLES* buffer = VorlaNew<IndexBufferGLES>(kMemLabelGfxDevice);
    RegisterBuffer(buffer);
    return buffer;
}

VertexBuffer* GfxDeviceGLES::CreateVertexBuffer()
{
    VertexBufferGLES* buffer = VorlaNew<VertexBufferGLES>(kMemLabelGfxDevice);
    RegisterBuffer(buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, int mode, int label, size_t size, const void* data, uint32_t)
{
    if (buffer == nullptr)
        return;
    if (buffer->GetKind() == kGfxBufferKindIndex)
        static_cast<IndexBufferGLES*>(buffer)->Update(mode, label, size, data);
    else
        static_cast<VertexBufferGLES*>(buffer)->Update(mode, label, size, data);
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    if (buffer->GetKind() == kGfxBufferKindIndex)
        return static_cast<IndexBufferGLES*>(buffer)->BeginWrite(offset, size);
    return static_cast<VertexBufferGLES*>(buffer)->BeginWrite(offset, size);
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    if (buffer->GetKind() == kGfxBufferKindIndex)
        static_cast<IndexBufferGLES*>(buffer)->EndWrite(bytesWritten);
    else
        static_cast<VertexBufferGLES*>(buffer)->EndWrite(bytesWritten);
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    DeleteBufferGLES(buffer);
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelsInfo& layout)
{
    return m_VertexDeclarations.GetVertexDeclaration(layout);
}

void GfxDeviceGLES::MergePendingVertexDeclarations()
{
    m_VertexDeclarations.MergePendingVertexDeclarations();
}

GPUSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
    return CreateGPUSkinPoseBufferGLES();
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    DeleteGPUSkinPoseBufferGLES(buffer);
}

void GfxDeviceGLES::SetRenderTargets(const RenderTargetSetup& setup)
{
    const FramebufferAttachments wanted = ToAttachments(setup);
    // Compared with the last request, which becomes current at the next apply.
    const FramebufferAttachments& last =
        m_Framebuffer->IsPendingValid() ? m_Framebuffer->GetPendingSetup() : m_Framebuffer->GetCurrentSetup();
    const bool force = (setup.flags & 16) != 0;
    if (!force && FramebufferKey::From(wanted) == FramebufferKey::From(last) && m_Framebuffer->IsPendingValid())
        return;
    m_Stats.counters.renderTargetChanges += 1;
    m_Framebuffer->SetTargets(wanted);
    if (Caps().gles.reapplyRenderTargets || force)
        m_Framebuffer->ApplyPending();
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    RenderSurfaceGLES* from = AsGLES(source);
    RenderSurfaceGLES* to = AsGLES(destination);
    if (from == nullptr || to == nullptr)
        return;
    if (!from->colorSurface) {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    const TextureGLES* target = FindTextureGLES(to->textureID);
    if (from->renderbuffer == 0 || target == nullptr || target->name == 0) {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    IssueBarrierIfNeeded(target->lastWrite, 9);
    m_Framebuffer->ApplyPending();
    ResolveColorSurfaceGLES(*this, *to, *from);
}

void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (color == nullptr || depth == nullptr)
        return;
    if (const TextureGLES* record = FindTextureGLES(depth->textureID))
        IssueBarrierIfNeeded(record->lastWrite, 9);
    m_Framebuffer->ApplyPending();
    ResolveDepthGLES(*this, *AsGLES(color), *AsGLES(depth));
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceHandle surface)
{
    if (surface != nullptr)
        m_Framebuffer->MarkDiscard(AsGLES(surface));
}

// The targets last asked for: a request not yet applied (it applies with the next draw or
// clear) is already the active one for callers sizing their work by it.
RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface(int index) const
{
    const FramebufferAttachments& active =
        m_Framebuffer->IsPendingValid() ? m_Framebuffer->GetPendingSetup() : m_Framebuffer->GetCurrentSetup();
    return index >= 0 && index < active.colorCount ? active.color[index] : nullptr;
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface() const
{
    return (m_Framebuffer->IsPendingValid() ? m_Framebuffer->GetPendingSetup() : m_Framebuffer->GetCurrentSetup())
        .depth;
}

int GfxDeviceGLES::GetActiveRenderTargetCount() const
{
    return (m_Framebuffer->IsPendingValid() ? m_Framebuffer->GetPendingSetup() : m_Framebuffer->GetCurrentSetup())
        .colorCount;
}

RenderSurfaceHandle GfxDeviceGLES::GetBackBufferColorSurface()
{
    return m_Framebuffer != nullptr ? &m_Framebuffer->DefaultColor() : nullptr;
}

RenderSurfaceHandle GfxDeviceGLES::GetBackBufferDepthSurface()
{
    return m_Framebuffer != nullptr ? &m_Framebuffer->DefaultDepth() : nullptr;
}

void GfxDeviceGLES::SetBackBufferColorDepthSurface(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (color != nullptr && depth != nullptr)
        m_Framebuffer->SetDefaultSurfacesOffscreen(*AsGLES(color), *AsGLES(depth));
    GfxDevice::SetBackBufferColorDepthSurface(color, depth);
}

size_t GfxDeviceGLES::RenderSurfaceStructSize(bool) const
{
    return sizeof(RenderSurfaceGLES);
}

bool GfxDeviceGLES::CreateCheckedSurfaceStorage(RenderSurfaceGLES& s, const char* kind, int format, bool formatKnown)
{
    if (!CheckSurfaceRequest(s, kind, format, formatKnown)) {
        ReleaseSurfaceStorageGLES(*this, s);
        return false;
    }
    // Errors left by earlier calls are not this surface's.
    TakeGLErrors(m_Api);
    CreateSurfaceStorageGLES(*this, s);
    const GLenum error = TakeGLErrors(m_Api);
    if (error == GL_NO_ERROR)
        return true;
    ErrorFormat("RenderTexture: the driver refused a %s surface of %d x %d, format %d (GL error 0x%04X)", kind, s.width,
                s.height, format, error);
    ReleaseSurfaceStorageGLES(*this, s);
    return false;
}

bool GfxDeviceGLES::CreateColorSurfacePlatform(RenderSurface* surface, int colorFormat)
{
    RenderSurfaceGLES& s = *AsGLES(surface);
    s.format = static_cast<uint32_t>(
        m_Api.Translate().LookupRenderTextureFormat(colorFormat, (s.flags & kSurfaceCreateSRGB) != 0));
    PrepareSurfaceGLES(s);
    if (s.flags & kSurfaceCreateNeverUsed)
        return true;
    const bool known = colorFormat >= 0 && colorFormat < kRenderTextureFormatCount && s.format != 0;
    return CreateCheckedSurfaceStorage(s, "colour", colorFormat, known);
}

bool GfxDeviceGLES::CreateDepthSurfacePlatform(RenderSurface* surface, int depthFormat)
{
    RenderSurfaceGLES& s = *AsGLES(surface);
    s.format = static_cast<uint32_t>(m_Api.Translate().LookupDepthFormat(depthFormat));
    PrepareSurfaceGLES(s);
    if (s.flags & kSurfaceCreateNeverUsed)
        return true;
    if (!CreateCheckedSurfaceStorage(s, "depth", depthFormat, s.format != 0))
        return false;
    const TextureGLES* record = FindTextureGLES(s.textureID);
    if (record != nullptr && record->name != 0 && s.renderbuffer == 0 && (s.flags & kSurfaceShadowCompare) &&
        (s.samples < 2 || Caps().gles.hasMultisampleTextures)) {
        const uint32_t target = m_Api.Translate().GetTarget(record->dimension);
        m_State.SetTexture(record->name, record->dimension, 0, kGLESSamplerKindNone);
        m_Api.gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        m_Api.gl.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return true;
}

void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurface* surface)
{
    if (surface == nullptr)
        return;
    m_Framebuffer->OnSurfaceDestroyed(AsGLES(surface), m_Contexts);
    ReleaseSurfaceStorageGLES(*this, *AsGLES(surface));
}

void GfxDeviceGLES::AliasRenderSurface(RenderSurface* surface, TextureID aliasedTexture)
{
    if (surface != nullptr)
        AliasSurfaceGLES(*AsGLES(surface), aliasedTexture);
}

void GfxDeviceGLES::ModifyRenderSurfaceFlags(RenderSurfaceHandle, int32_t, int32_t) {}

void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension)
{
    if (TextureGLES* record = FindOrCreateTextureGLES(texture)) {
        record->name = static_cast<GLESName>(nativeTexture);
        record->dimension = dimension;
    }
}

void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    EraseTextureGLES(texture);
}

intptr_t GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    const TextureGLES* record = FindTextureGLES(texture);
    return record != nullptr ? static_cast<intptr_t>(record->name) : 0;
}

void GfxDeviceGLES::UploadTextureLevels(TextureID texture, int dimension, const uint8_t* data, size_t dataSize,
                                        int width, int height, int depth, int format, int mipCount, size_t faceBytes,
                                        int colorSpace)
{
    if (data == nullptr) {
        ErrorFormat("OpenGL ES: texture upload of format %d without data", format);
        return;
    }
    TextureGLES* record = FindOrCreateTextureGLES(texture);
    if (record == nullptr)
        return;
    if (record->name == 0) {
        record->name = m_Api.GenTexture();
        record->dimension = dimension;
    }
    WaitBeforeFirstUpload();
    if (record->lastWrite > m_Barriers.lastBarrier[7])
        m_Barriers.pendingBarriers |= GLESTables::GetMemoryBarrierBits(7);
    UploadTextureGLES(*this, *record, dimension, format, data, dataSize, faceBytes, width, height, depth, mipCount,
                      colorSpace);
}

void GfxDeviceGLES::WaitBeforeFirstUpload()
{
    if (!Caps().gles.flushAfterTextureUpload || m_UploadedThisFrame)
        return;
    m_Api.Submit(1);
    m_UploadedThisFrame = true;
}

void GfxDeviceGLES::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width,
                                         int height, int depth, int format, int mipCount, uint32_t, int colorSpace)
{
    UploadTextureLevels(texture, 5, data, elementSize * static_cast<size_t>(std::max(depth, 1)), width, height, depth,
                        format, std::max(mipCount, 1), elementSize, colorSpace);
}

void GfxDeviceGLES::UploadTexture2D(TextureID texture, int, const uint8_t* data, size_t dataSize, int width, int height,
                                    int format, int mipCount, uint32_t, int, int colorSpace)
{
    UploadTextureLevels(texture, 2, data, dataSize, width, height, 1, format, std::max(mipCount, 1), 0, colorSpace);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x,
                                           int y, int width, int height, int format, int colorSpace)
{
    TextureGLES* record = FindTextureGLES(texture);
    if (record == nullptr || record->name == 0 || data == nullptr)
        return;
    WaitBeforeFirstUpload();
    if (record->lastWrite > m_Barriers.lastBarrier[7])
        m_Barriers.pendingBarriers |= GLESTables::GetMemoryBarrierBits(7);
    UploadTextureSubData2DGLES(*this, record->name, format, data, dataSize, mipLevel, x, y, width, height, colorSpace);
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize,
                                      int size, int format, int mipCount, uint32_t, int colorSpace)
{
    UploadTextureLevels(texture, 4, data, dataSize, size, size, 1, format, std::max(mipCount, 1), faceDataSize,
                        colorSpace);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height,
                                    int depth, int format, int mipCount, uint32_t)
{
    UploadTextureLevels(texture, 3, data, dataSize, width, height, depth, format, std::max(mipCount, 1), 0, 0);
}

void GfxDeviceGLES::CreateSparseTexture(TextureID texture, int format, int width, int height, int mipCount,
                                        int colorSpace, int tileSize[2])
{
    int tileWidth = 1, tileHeight = 1;
    if (Caps().hasSparseTextures)
        CreateSparseTextureGLES(*this, texture, width, height,
                                m_Api.Translate().LookupTextureFormat(format, colorSpace == 1), std::max(mipCount, 1),
                                tileWidth, tileHeight);
    if (tileSize != nullptr) {
        tileSize[0] = tileWidth;
        tileSize[1] = tileHeight;
    }
}

void GfxDeviceGLES::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                            size_t size, int)
{
    UploadSparseTextureTileGLES(*this, texture, tileX, tileY, mip, data, size);
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    TextureGLES* record = FindTextureGLES(texture);
    if (record == nullptr)
        return;
    DeleteSparseTextureGLES(texture);
    GLESName name = record->name;
    m_State.ForgetTexture(name);
    EraseTextureGLES(texture);
    m_Api.DeleteTexture(name);
}

bool GfxDeviceGLES::IsThreadable() const
{
    return true;
}

void GfxDeviceGLES::BeginFrame()
{
    m_InsideFrame = true;
    m_Framebuffer->SelectSetup(0, true);
}

void GfxDeviceGLES::EndFrame()
{
    m_Framebuffer->DiscardDefaultDepth();
    BufferManagerGLES::Get().AdvanceFrame();
    if (Caps().gles.flushAfterTextureUpload)
        m_UploadedThisFrame = false;
    m_InsideFrame = false;
}

void GfxDeviceGLES::PresentFrame()
{
    if (Caps().gles.clearBeforePresent) {
        m_Framebuffer->MakeCurrent(0);
        const float black[4] = {0, 0, 0, 1};
        ClearWithState(true, false, false, black, 1.0f, 0);
    }
    ShellPresentFrameGLES(m_Stats);
}

bool GfxDeviceGLES::IsValidState()
{
    return ShellIsDeviceValidGLES();
}

bool GfxDeviceGLES::HandleInvalidState()
{
    bool needsReset = false;
    if (!ShellCheckDeviceResetGLES(&needsReset))
        return false;
    if (needsReset)
        ReloadResources();
    InvalidateState();
    m_Framebuffer->MakeCurrent(2);
    return true;
}

void GfxDeviceGLES::Flush()
{
    m_Api.Submit(0);
}

void GfxDeviceGLES::FinishRendering()
{
    m_Api.Submit(1);
}

void GfxDeviceGLES::BindContextToThread()
{
    ShellMakeMainContextCurrentGLES();
}

void GfxDeviceGLES::UnbindContextFromThread()
{
    m_Api.Submit(0);
    ShellClearCurrentContextGLES();
}

bool GfxDeviceGLES::ReadbackImage(int x, int y, int width, int height, uint8_t* rgba)
{
    m_Framebuffer->ApplyPending();
    // Through the texture read-back, which resolves a multisampled target first (an ES 3
    // back buffer is one; reading it directly is an error and gives no pixels).
    const ImageView image(width, height, width * 4, kTexFormatRGBA32, rgba);
    return ReadbackImageGLES(*this, image, x, y, width, height, 0, 0);
}

bool GfxDeviceGLES::ReadbackTexture(ImageView& image, int x, int y, int width, int height, int destinationX,
                                    int destinationY)
{
    m_Framebuffer->ApplyPending();
    return ReadbackImageGLES(*this, image, x, y, width, height, destinationX, destinationY);
}

int GfxDeviceGLES::GetFramePresentMode() const
{
    return 1;
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                                          int height)
{
    m_Framebuffer->ApplyPending();
    if (color == nullptr || color->backBuffer)
        return;
    GrabIntoRenderTextureGLES(*this, *AsGLES(color), x, y, width, height);
}

void GfxDeviceGLES::ReloadResources()
{
    BufferManagerGLES::Get().DeleteAll();
    ReleaseTransformFeedbackSkinning();
    ReleaseDynamicVBO();
    GetDynamicVBO();
    ReloadGraphicsResources(7);
    m_Contexts.RebuildAll(m_Api);
    InvalidateState();
}

bool GfxDeviceGLES::DeviceQueryFalse()
{
    return false;
}

bool GfxDeviceGLES::SetActiveDisplay(int)
{
    return false;
}

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO()
{
    // Packed mode writes chunks one after another into large mapped buffers.
    if (GetGraphicsCapabilities().gles.useDynamicGeometryMapping)
        return VorlaNew<GenericDynamicVBO>(kMemLabelGfxDevice, *this, GenericDynamicVBO::kModePacked, 0x100000u,
                                           0x10000u);
    return VorlaNew<GenericDynamicVBO>(kMemLabelGfxDevice, *this, GenericDynamicVBO::kModeBufferPerChunk, 0u, 0u);
}

void GfxDeviceGLES::QueueMipmapGeneration(RenderSurfaceGLES* surface)
{
    m_PendingMipmaps.push_back(surface);
}

void GfxDeviceGLES::FlushPendingMipmaps()
{
    for (RenderSurfaceGLES* surface : m_PendingMipmaps) {
        const TextureGLES* record = FindTextureGLES(surface->textureID);
        if (record != nullptr && record->name != 0)
            m_Api.GenerateMipmaps(record->name, record->dimension);
    }
    dynamic_array<RenderSurfaceGLES*> empty(kMemLabelDynamicArray);
    m_PendingMipmaps.swap(empty);
}

void GfxDeviceGLES::RemovePendingMipmaps(RenderSurfaceGLES* surface)
{
    size_t kept = 0;
    for (size_t i = 0; i < m_PendingMipmaps.size(); ++i) {
        if (m_PendingMipmaps[i] != surface)
            m_PendingMipmaps[kept++] = m_PendingMipmaps[i];
    }
    m_PendingMipmaps.resize(kept);
}
