#include "Runtime/GfxDevice/opengles/GLESApi.h"

#include <EGL/egl.h>
#include <dlfcn.h>

#include <bit>
#include <cstring>
#include <mutex>
#include <vector>

#include "Platform/eagl/EAGLContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLESProbe.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/CommandLine.h"

GLESApi* g_CurrentGLESApi = nullptr;

namespace {
std::once_flag s_ImageOnce;
void* s_ProcessImage = nullptr;

const char* const kFunctionNames[] = {
#define GLES_FUNCTION_NAME(name, type) #name,
    GLES_ALL_FUNCTIONS(GLES_FUNCTION_NAME)
#undef GLES_FUNCTION_NAME
};

const char* const kStageNames[6] = {"vertex shader",
                                    "tessellation control shader",
                                    "tessellation evaluation shader",
                                    "geometry evaluation shader",
                                    "fragment evaluation shader",
                                    "compute evaluation shader"};

const GraphicsCapsGLES& CapsGLES()
{
    return GetGraphicsCapabilities().gles;
}

uint32_t DrawMode(GLESName program, bool tessellation, int topology)
{
    (void)program;
    return tessellation ? GL_PATCHES : GLESTables::GetTopology(topology);
}

// The element-array binding workaround: after an element-array bind the array binding is
// made again, for drivers that lose it.
PFNGLBINDBUFFERPROC s_RealBindBuffer = nullptr;
GLuint s_RememberedArrayBuffer = 0;

void GLESBindBufferWithArrayRestore(GLenum target, GLuint buffer)
{
    s_RealBindBuffer(target, buffer);
    if (target == GL_ARRAY_BUFFER)
        s_RememberedArrayBuffer = buffer;
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        s_RealBindBuffer(GL_ARRAY_BUFFER, s_RememberedArrayBuffer);
}

void FillSlot(GLESFunctionTable& table, int index, GLESSymbolLookup lookup, const char* name, bool always = false)
{
    void*& slot = table.Slot(index);
    if (slot != nullptr && !always)
        return;
    if (void* found = lookup(name, false))
        slot = found;
}
} // namespace

const char* GetGLESFunctionName(int index)
{
    return index >= 0 && index < kGLESFunctionCount ? kFunctionNames[index] : "";
}

void* LookupGLESSymbol(const char* name, bool coreName)
{
    std::call_once(s_ImageOnce, [] { s_ProcessImage = dlopen(nullptr, RTLD_LOCAL | RTLD_LAZY); });
    void* found = s_ProcessImage != nullptr ? dlsym(s_ProcessImage, name) : nullptr;
    if (found == nullptr && !coreName)
        found = reinterpret_cast<void*>(eglGetProcAddress(name));
    return found;
}

GLESApi::GLESApi() : gl()
{
    m_OwnedTranslate = VorlaNew<GLESTranslateTable>(kMemLabelGfxDevice);
    m_Translate = m_OwnedTranslate;
    std::memset(m_Framebuffers, 0, sizeof(m_Framebuffers));
    std::memset(m_Buffers, 0, sizeof(m_Buffers));
    std::memset(m_UniformBuffers, 0, sizeof(m_UniformBuffers));
    std::memset(m_TransformFeedbackBuffers, 0, sizeof(m_TransformFeedbackBuffers));
    std::memset(m_StorageBuffers, 0, sizeof(m_StorageBuffers));
    std::memset(m_AtomicCounterBuffers, 0, sizeof(m_AtomicCounterBuffers));
    m_VertexArray = 0;
    m_DefaultVertexArray = 0;
    m_EnabledAttribs = 0;
    m_PatchVertices = 0;
    m_CullMode = 0;
    m_StencilState = nullptr;
    m_StencilReference = 0;
    m_Wireframe = 0;
    m_EnabledCapabilities = 0;
    m_ActiveTextureUnit = 0;
    for (int i = 0; i < kGLESMaxTextureUnits; ++i) {
        m_UnitTextures[i] = 0;
        m_UnitTargets[i] = 2;
        m_UnitSamplers[i] = 0;
    }
    m_CurrentProgram = 0;
    m_CurrentProgramHasTessellation = false;
    m_Context = EAGLContext::CurrentContext();
    m_Thread = std::this_thread::get_id();
    m_CacheValid = false;
}

GLESApi::~GLESApi()
{
    if (g_CurrentGLESApi == this)
        g_CurrentGLESApi = nullptr;
    VorlaDelete(m_OwnedTranslate, kMemLabelGfxDevice);
}

void GLESApi::Init(int requestedLevel, CapsOverride capsOverride, GLESSymbolLookup lookup)
{
    m_Context = EAGLContext::CurrentContext();
    g_CurrentGLESApi = this;
    GraphicsCaps& caps = GetGraphicsCapabilities();
    caps.gles.level = static_cast<uint32_t>(requestedLevel);
    m_Level = requestedLevel;
    Load(requestedLevel, lookup);
    int level = requestedLevel;
    InitGraphicsCapsGLES(*this, caps, level);
    m_Level = level;
    if (capsOverride != nullptr)
        capsOverride(caps);
    m_Translate->Init(caps, m_Level);
    if (caps.gles.elementArrayBindingWorkaround && gl.glBindBuffer != nullptr &&
        gl.glBindBuffer != GLESBindBufferWithArrayRestore) {
        s_RealBindBuffer = gl.glBindBuffer;
        s_RememberedArrayBuffer = 0;
        gl.glBindBuffer = GLESBindBufferWithArrayRestore;
    }
    InitRenderTextureFormatSupportGLES(*this, caps);
}

void GLESApi::Load(int level, GLESSymbolLookup lookup)
{
    m_Level = level;
    for (int i = 0; i < kGLESCoreFunctionCount; ++i)
        gl.Slot(i) = lookup(kFunctionNames[i], true);

#define GLES_SLOT(name) kGLESFunction_##name
    FillSlot(gl, GLES_SLOT(glBufferStorage), lookup, "glBufferStorage");
    FillSlot(gl, GLES_SLOT(glBufferStorage), lookup, "glBufferStorageEXT");
    FillSlot(gl, GLES_SLOT(glRenderbufferStorageMultisample), lookup, "glRenderbufferStorageMultisampleEXT", true);
    FillSlot(gl, GLES_SLOT(glRenderbufferStorageMultisample), lookup, "glRenderbufferStorageMultisampleIMG");
    FillSlot(gl, GLES_SLOT(glRenderbufferStorageMultisample), lookup, "glRenderbufferStorageMultisampleAPPLE");
    FillSlot(gl, GLES_SLOT(glRenderbufferStorageMultisample), lookup, "glRenderbufferStorageMultisampleNV");
    FillSlot(gl, GLES_SLOT(glFramebufferTexture2DMultisampleEXT), lookup, "glFramebufferTexture2DMultisampleEXT");
    FillSlot(gl, GLES_SLOT(glFramebufferTexture2DMultisampleEXT), lookup, "glFramebufferTexture2DMultisampleIMG");
    FillSlot(gl, GLES_SLOT(glResolveMultisampleFramebufferAPPLE), lookup, "glResolveMultisampleFramebufferAPPLE");

    const int debugSlots[7] = {GLES_SLOT(glDebugMessageControl), GLES_SLOT(glDebugMessageCallback),
                               GLES_SLOT(glDebugMessageInsert),  GLES_SLOT(glObjectLabel),
                               GLES_SLOT(glGetObjectLabel),      GLES_SLOT(glPushDebugGroup),
                               GLES_SLOT(glPopDebugGroup)};
    const char* const khrNames[7] = {"glDebugMessageControlKHR", "glDebugMessageCallbackKHR", "glDebugMessageInsertKHR",
                                     "glObjectLabelKHR",         "glGetObjectLabelKHR",       "glPushDebugGroupKHR",
                                     "glPopDebugGroupKHR"};
    const char* const coreNames[7] = {"glDebugMessageControl", "glDebugMessageCallback", "glDebugMessageInsert",
                                      "glObjectLabel",         "glGetObjectLabel",       "glPushDebugGroup",
                                      "glPopDebugGroup"};
    for (int i = 0; i < 7; ++i)
        FillSlot(gl, debugSlots[i], lookup, IsGLContextDesktop(level) ? coreNames[i] : khrNames[i]);
    FillSlot(gl, debugSlots[0], lookup, "glDebugMessageControlARB");
    FillSlot(gl, debugSlots[1], lookup, "glDebugMessageCallbackARB");
    FillSlot(gl, debugSlots[2], lookup, "glDebugMessageInsertARB");
    FillSlot(gl, GLES_SLOT(glPushGroupMarkerEXT), lookup, "glPushGroupMarkerEXT");
    FillSlot(gl, GLES_SLOT(glPopGroupMarkerEXT), lookup, "glPopGroupMarkerEXT");
    FillSlot(gl, GLES_SLOT(glLabelObjectEXT), lookup, "glLabelObjectEXT");
    FillSlot(gl, GLES_SLOT(glGetObjectLabelEXT), lookup, "glGetObjectLabelEXT");
    FillSlot(gl, GLES_SLOT(glGenQueries), lookup, "glGenQueriesEXT");
    FillSlot(gl, GLES_SLOT(glDeleteQueries), lookup, "glDeleteQueriesEXT");
    FillSlot(gl, GLES_SLOT(glGetQueryObjectui64v), lookup, "glGetQueryObjectui64vEXT");
    FillSlot(gl, GLES_SLOT(glBeginQuery), lookup, "glBeginQueryEXT");
    FillSlot(gl, GLES_SLOT(glEndQuery), lookup, "glEndQueryEXT");
    FillSlot(gl, GLES_SLOT(glGetQueryObjectui64v), lookup, "glGetQueryObjectui64vNV");

    // The extension-dependent fallbacks: a row applies when its extension is listed and
    // the extension of the row it is the alternative to is not. HasExtension answers
    // through the slots loaded above.
    struct ExtensionFallback
    {
        int slot;
        const char* name;
        const char* extension;
        const char* unlessExtension;
    };
    static const ExtensionFallback kExtensionFallbacks[] = {
        {GLES_SLOT(glTexImage3D), "glTexImage3DOES", "GL_OES_texture_3D", nullptr},
        {GLES_SLOT(glTexSubImage3D), "glTexSubImage3DOES", "GL_OES_texture_3D", nullptr},
        {GLES_SLOT(glBindVertexArray), "glBindVertexArrayOES", "GL_OES_vertex_array_object", nullptr},
        {GLES_SLOT(glDeleteVertexArrays), "glDeleteVertexArraysOES", "GL_OES_vertex_array_object", nullptr},
        {GLES_SLOT(glGenVertexArrays), "glGenVertexArraysOES", "GL_OES_vertex_array_object", nullptr},
        {GLES_SLOT(glDrawBuffers), "glDrawBuffersEXT", "GL_EXT_draw_buffers", nullptr},
        {GLES_SLOT(glDrawBuffers), "glDrawBuffersNV", "GL_NV_draw_buffers", "GL_EXT_draw_buffers"},
        {GLES_SLOT(glReadBuffer), "glReadBufferNV", "GL_NV_read_buffer", nullptr},
        {GLES_SLOT(glBlitFramebuffer), "glBlitFramebufferNV", "GL_NV_framebuffer_blit", nullptr},
        {GLES_SLOT(glInvalidateFramebuffer), "glDiscardFramebufferEXT", "GL_EXT_discard_framebuffer", nullptr},
        {GLES_SLOT(glMapBufferRange), "glMapBufferRangeEXT", "GL_EXT_map_buffer_range", nullptr},
        {GLES_SLOT(glFlushMappedBufferRange), "glFlushMappedBufferRangeEXT", "GL_EXT_map_buffer_range", nullptr},
        {GLES_SLOT(glUnmapBuffer), "glUnmapBufferOES", "GL_EXT_map_buffer_range", nullptr},
        {GLES_SLOT(glUnmapBuffer), "glUnmapBufferEXT", "GL_EXT_map_buffer_range", nullptr},
        {GLES_SLOT(glMapBufferOES), "glMapBufferOES", "GL_OES_map_buffer", nullptr},
        {GLES_SLOT(glUnmapBuffer), "glUnmapBufferOES", "GL_OES_map_buffer", nullptr},
        {GLES_SLOT(glGetProgramBinary), "glGetProgramBinaryOES", "GL_OES_get_program_binary", nullptr},
        {GLES_SLOT(glProgramBinary), "glProgramBinaryOES", "GL_OES_get_program_binary", nullptr},
        {GLES_SLOT(glCopyImageSubData), "glCopyImageSubDataOES", "GL_OES_copy_image", nullptr},
        {GLES_SLOT(glCopyImageSubData), "glCopyImageSubDataEXT", "GL_EXT_copy_image", "GL_OES_copy_image"},
        {GLES_SLOT(glPatchParameteri), "glPatchParameteriOES", "GL_OES_tessellation_shader", nullptr},
        {GLES_SLOT(glPatchParameterfv), "glPatchParameterfvOES", "GL_OES_tessellation_shader", nullptr},
        {GLES_SLOT(glPatchParameteri), "glPatchParameteriEXT", "GL_EXT_tessellation_shader",
         "GL_OES_tessellation_shader"},
        {GLES_SLOT(glPatchParameterfv), "glPatchParameterfvEXT", "GL_EXT_tessellation_shader",
         "GL_OES_tessellation_shader"},
        {GLES_SLOT(glDrawElementsBaseVertex), "glDrawElementsBaseVertexOES", "GL_OES_draw_elements_base_vertex",
         nullptr},
        {GLES_SLOT(glDrawElementsInstancedBaseVertex), "glDrawElementsInstancedBaseVertexOES",
         "GL_OES_draw_elements_base_vertex", nullptr},
        {GLES_SLOT(glDrawElementsBaseVertex), "glDrawElementsBaseVertexEXT", "GL_EXT_draw_elements_base_vertex",
         "GL_OES_draw_elements_base_vertex"},
        {GLES_SLOT(glDrawElementsInstancedBaseVertex), "glDrawElementsInstancedBaseVertexEXT",
         "GL_EXT_draw_elements_base_vertex", "GL_OES_draw_elements_base_vertex"},
        {GLES_SLOT(glTexPageCommitmentARB), "glTexPageCommitmentARB", "GL_ARB_sparse_texture", nullptr},
        {GLES_SLOT(glTexPageCommitmentARB), "glTexPageCommitmentEXT", "GL_EXT_sparse_texture", "GL_ARB_sparse_texture"},
        {GLES_SLOT(glTexStorage2D), "glTexStorage2DEXT", "GL_EXT_texture_storage", nullptr},
        {GLES_SLOT(glTexStorage3D), "glTexStorage3DEXT", "GL_EXT_texture_storage", nullptr},
        {GLES_SLOT(glBlendBarrierKHR), "glBlendBarrierKHR", "GL_KHR_blend_equation_advanced", nullptr},
        {GLES_SLOT(glBlendBarrierKHR), "glBlendBarrierNV", "GL_NV_blend_equation_advanced",
         "GL_KHR_blend_equation_advanced"},
    };
    for (const ExtensionFallback& row : kExtensionFallbacks) {
        if (HasExtension(row.extension) && (row.unlessExtension == nullptr || !HasExtension(row.unlessExtension)))
            FillSlot(gl, row.slot, lookup, row.name);
    }
#undef GLES_SLOT
}

bool GLESApi::HasExtension(const char* name) const
{
    if (name == nullptr || *name == '\0' || HasCommandLineArgument("no-extensions"))
        return false;
    if (m_Level == kGLContextES20) {
        if (gl.glGetString == nullptr)
            return false;
        const char* list = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
        if (list == nullptr)
            return false;
        const size_t length = std::strlen(name);
        for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
            const char after = at[length];
            if (after == ' ' || after == '\0')
                return true;
        }
        return false;
    }
    if (gl.glGetIntegerv == nullptr || gl.glGetStringi == nullptr)
        return false;
    GLint count = 0;
    gl.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* extension = reinterpret_cast<const char*>(gl.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension != nullptr && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

std::string GLESApi::GetExtensionsString() const
{
    if (m_Level == kGLContextES20) {
        const char* list = GetString(3);
        return list != nullptr ? list : "";
    }
    std::string result;
    if (gl.glGetIntegerv == nullptr || gl.glGetStringi == nullptr)
        return result;
    GLint count = 0;
    gl.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* extension = reinterpret_cast<const char*>(gl.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        result += ' ';
        result += extension != nullptr ? extension : "";
    }
    return result;
}

const char* GLESApi::GetString(int index) const
{
    if (gl.glGetString == nullptr || index < 0 || index > 3)
        return nullptr;
    return reinterpret_cast<const char*>(gl.glGetString(GL_VENDOR + static_cast<GLenum>(index)));
}

int GLESApi::GetInteger(uint32_t pname) const
{
    GLint value = 0;
    if (gl.glGetIntegerv != nullptr)
        gl.glGetIntegerv(pname, &value);
    return value;
}

void GLESApi::Submit(int mode)
{
    if (mode == 0)
        gl.glFlush();
    else if (mode == 1)
        gl.glFinish();
}

bool GLESApi::IsCapabilityCached(int capability, bool enabled) const
{
    return m_CacheValid && (((m_EnabledCapabilities >> capability) & 1u) != 0) == enabled;
}

void GLESApi::Enable(int capability)
{
    if (capability < 0 || capability >= kGLESCapabilityCount || IsCapabilityCached(capability, true))
        return;
    m_EnabledCapabilities |= uint64_t(1) << capability;
    gl.glEnable(GLESTables::GetCapability(capability));
}

void GLESApi::Disable(int capability)
{
    if (capability < 0 || capability >= kGLESCapabilityCount || IsCapabilityCached(capability, false))
        return;
    m_EnabledCapabilities &= ~(uint64_t(1) << capability);
    gl.glDisable(GLESTables::GetCapability(capability));
}

void GLESApi::DrawArrays(int topology, int first, int count, int instances)
{
    const uint32_t mode = DrawMode(m_CurrentProgram, m_CurrentProgramHasTessellation, topology);
    if (instances > 1 && GetGraphicsCapabilities().hasInstancing)
        gl.glDrawArraysInstanced(mode, first, count, instances);
    else
        gl.glDrawArrays(mode, first, count);
}

void GLESApi::DrawElementsVariant(int topology, uintptr_t firstIndexByte, int count, int baseVertex, int instances)
{
    const uint32_t mode = DrawMode(m_CurrentProgram, m_CurrentProgramHasTessellation, topology);
    const void* indices = reinterpret_cast<const void*>(firstIndexByte);
    const bool instanced = instances >= 2 && GetGraphicsCapabilities().hasInstancing;
    if (baseVertex != 0 && CapsGLES().hasBaseVertex) {
        if (instanced)
            gl.glDrawElementsInstancedBaseVertex(mode, count, GL_UNSIGNED_SHORT, indices, instances, baseVertex);
        else
            gl.glDrawElementsBaseVertex(mode, count, GL_UNSIGNED_SHORT, indices, baseVertex);
    } else if (instanced) {
        gl.glDrawElementsInstanced(mode, count, GL_UNSIGNED_SHORT, indices, instances);
    } else {
        gl.glDrawElements(mode, count, GL_UNSIGNED_SHORT, indices);
    }
}

void GLESApi::DrawTransformFeedback(int topology, int count)
{
    gl.glBeginTransformFeedback(GLESTables::GetTopology(topology));
    DrawArrays(topology, 0, count, 1);
    gl.glEndTransformFeedback();
}

void GLESApi::DrawArraysIndirect(int topology, uintptr_t offset)
{
    gl.glDrawArraysIndirect(DrawMode(m_CurrentProgram, m_CurrentProgramHasTessellation, topology),
                            reinterpret_cast<const void*>(offset));
}

void GLESApi::Clear(uint32_t bits, const float color[4], bool alphaOnly, int stencil, float depth)
{
    if (bits == 0)
        return;
    if (alphaOnly)
        gl.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    if (bits & GL_COLOR_BUFFER_BIT)
        gl.glClearColor(color[0], color[1], color[2], color[3]);
    // The clear depth and stencil are GL state: set only when they differ from the last.
    if ((bits & GL_DEPTH_BUFFER_BIT) &&
        (!m_CacheValid || !m_ClearDepthKnown || std::bit_cast<uint32_t>(depth) != m_ClearDepthBits)) {
        const bool floatForm = !IsGLContextDesktop(m_Level) || m_Level >= 9;
        if (floatForm || gl.glClearDepth == nullptr)
            gl.glClearDepthf(depth);
        else
            gl.glClearDepth(depth);
        m_ClearDepthBits = std::bit_cast<uint32_t>(depth);
        m_ClearDepthKnown = true;
    }
    if ((bits & GL_STENCIL_BUFFER_BIT) && (!m_CacheValid || !m_ClearStencilKnown || stencil != m_ClearStencil)) {
        gl.glClearStencil(stencil);
        m_ClearStencil = stencil;
        m_ClearStencilKnown = true;
    }
    gl.glClear(bits);
    if (alphaOnly)
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

GLESName GLESApi::CreateShader(int stage, const char* source)
{
    const GLESName shader = gl.glCreateShader(GLESTables::GetShaderType(stage));
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    return shader;
}

bool GLESApi::CheckShader(GLESName& shader)
{
    GLint status = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return true;
    GLint logLength = 0;
    gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 0) {
        std::vector<char> log(static_cast<size_t>(logLength) + 1, '\0');
        gl.glGetShaderInfoLog(shader, logLength, nullptr, log.data());
        GLint sourceLength = 0;
        gl.glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &sourceLength);
        if (sourceLength > 0) {
            std::vector<char> source(static_cast<size_t>(sourceLength) + 1, '\0');
            gl.glGetShaderSource(shader, sourceLength, nullptr, source.data());
            GLint type = 0;
            gl.glGetShaderiv(shader, GL_SHADER_TYPE, &type);
            const int stage = GLESTables::GetShaderStage(static_cast<uint32_t>(type));
            PrintfConsole("-------- Shader compilation failed\n");
            PrintConsoleLines(source.data(), -1);
            PrintfConsole("-------- failed compiling:\n");
            PrintConsoleLines(stage >= 0 ? kStageNames[stage] : "unknown shader", -1);
        }
        PrintfConsole("%s\n", log.data());
    } else {
        ErrorString("GLSL compilation failed, no infolog provided");
    }
    DeleteShader(shader);
    return false;
}

void GLESApi::DeleteShader(GLESName& shader)
{
    if (shader == 0 || shader == kGLInvalidName)
        return;
    gl.glDeleteShader(shader);
    shader = kGLInvalidName;
}

GLESName GLESApi::CreateProgram(GLESName vertex, GLESName hull, GLESName domain, GLESName geometry, GLESName fragment)
{
    const GLESName program = gl.glCreateProgram();
    if (GetGraphicsCapabilities().gles.notES2 && gl.glProgramParameteri != nullptr)
        gl.glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, 1);
    for (GLESName shader : {vertex, hull, domain, geometry, fragment}) {
        if (shader != 0)
            gl.glAttachShader(program, shader);
    }
    return program;
}

GLESName GLESApi::CreateComputeProgram(GLESName shader)
{
    const GLESName program = gl.glCreateProgram();
    gl.glAttachShader(program, shader);
    gl.glLinkProgram(program);
    return program;
}

GLESName GLESApi::CreateProgramObject()
{
    return gl.glCreateProgram();
}

void GLESApi::LinkProgram(GLESName program)
{
    gl.glLinkProgram(program);
}

bool GLESApi::CheckProgram(GLESName& program)
{
    GLint status = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 1)
        return true;
    GLint logLength = 0;
    gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 0) {
        std::vector<char> log(static_cast<size_t>(logLength) + 1, '\0');
        gl.glGetProgramInfoLog(program, logLength, nullptr, log.data());
        ErrorFormat("-------- GLSL link error: %s\n\n", log.data());
    } else {
        ErrorString("-------- GLSL link failed, no info log provided.");
    }
    DeleteProgram(program);
    return false;
}

void GLESApi::SetCurrentProgram(GLESName program, bool hasTessellation)
{
    m_CurrentProgram = program;
    m_CurrentProgramHasTessellation = hasTessellation;
    gl.glUseProgram(program);
}

void GLESApi::DeleteProgram(GLESName& program)
{
    if (program == 0 || program == kGLInvalidName)
        return;
    if (m_CurrentProgram == program) {
        m_CurrentProgram = 0;
        m_CurrentProgramHasTessellation = false;
        gl.glUseProgram(0);
    }
    gl.glDeleteProgram(program);
    program = kGLInvalidName;
}

uint32_t GLESApi::BindBuffer(GLESName buffer, int target)
{
    const uint32_t glTarget = m_Translate->GetBufferTarget(target);
    if (target < 0 || target >= kGLESBufferTargetCount)
        return glTarget;
    if (m_CacheValid && m_Buffers[target] == buffer)
        return glTarget;
    m_Buffers[target] = buffer;
    gl.glBindBuffer(glTarget, buffer);
    return glTarget;
}

void GLESApi::UnbindBuffer(int target)
{
    if (target < 0 || target >= kGLESBufferTargetCount)
        return;
    m_Buffers[target] = 0;
    gl.glBindBuffer(m_Translate->GetBufferTarget(target), 0);
}

namespace {
void BindIndexed(GLESApi& api, GLESName* cache, int count, int index, GLESName buffer, uint32_t target, bool cacheValid)
{
    if (index < 0 || index >= count)
        return;
    if (cacheValid && cache[index] == buffer)
        return;
    cache[index] = buffer;
    api.gl.glBindBufferBase(target, static_cast<GLuint>(index), buffer);
}
} // namespace

void GLESApi::BindUniformBuffer(int index, GLESName buffer)
{
    BindIndexed(*this, m_UniformBuffers, kGLESMaxUniformBindings, index, buffer, GL_UNIFORM_BUFFER, m_CacheValid);
}

void GLESApi::BindTransformFeedbackBuffer(int index, GLESName buffer)
{
    BindIndexed(*this, m_TransformFeedbackBuffers, kGLESMaxTransformFeedbackBindings, index, buffer,
                GL_TRANSFORM_FEEDBACK_BUFFER, m_CacheValid);
}

void GLESApi::BindShaderStorageBuffer(int index, GLESName buffer)
{
    BindIndexed(*this, m_StorageBuffers, kGLESMaxStorageBindings, index, buffer, GL_SHADER_STORAGE_BUFFER,
                m_CacheValid);
}

void GLESApi::BindAtomicCounterBuffer(int index, GLESName buffer)
{
    BindIndexed(*this, m_AtomicCounterBuffers, kGLESMaxAtomicCounterBindings, index, buffer, GL_ATOMIC_COUNTER_BUFFER,
                m_CacheValid);
}

void GLESApi::BindDrawIndirectBuffer(GLESName buffer)
{
    BindBuffer(buffer, kGLESBufferDrawIndirect);
}

void GLESApi::BindDispatchIndirectBuffer(GLESName buffer)
{
    BindBuffer(buffer, kGLESBufferDispatchIndirect);
}

GLESName GLESApi::CreateBuffer(int target, size_t size, const void* data, uint32_t usage)
{
    GLuint buffer = 0;
    gl.glGenBuffers(1, &buffer);
    const uint32_t glTarget = BindBuffer(buffer, target);
    gl.glBufferData(glTarget, static_cast<GLsizeiptr>(size), data, usage);
    return buffer;
}

GLESName GLESApi::BufferData(GLESName buffer, int target, size_t size, const void* data, uint32_t usage)
{
    const uint32_t glTarget = BindBuffer(buffer, target);
    gl.glBufferData(glTarget, static_cast<GLsizeiptr>(size), data, usage);
    return buffer;
}

void GLESApi::BufferSubData(GLESName buffer, int target, size_t offset, size_t size, const void* data)
{
    const uint32_t glTarget = BindBuffer(buffer, target);
    gl.glBufferSubData(glTarget, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
}

void* GLESApi::MapBuffer(GLESName buffer, int target, size_t offset, size_t length, uint32_t access)
{
    const uint32_t glTarget = BindBuffer(buffer, target);
    return gl.glMapBufferRange(glTarget, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(length), access);
}

void GLESApi::UnmapBuffer(GLESName buffer, int target)
{
    gl.glUnmapBuffer(BindBuffer(buffer, target));
}

void GLESApi::FlushMappedBuffer(GLESName buffer, int target, size_t offset, size_t length)
{
    gl.glFlushMappedBufferRange(BindBuffer(buffer, target), static_cast<GLintptr>(offset),
                                static_cast<GLsizeiptr>(length));
}

void GLESApi::CopyBufferSubData(GLESName source, GLESName destination, size_t sourceOffset, size_t destinationOffset,
                                size_t size)
{
    BindBuffer(destination, kGLESBufferCopyWrite);
    BindBuffer(source, kGLESBufferCopyRead);
    gl.glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(sourceOffset),
                           static_cast<GLintptr>(destinationOffset), static_cast<GLsizeiptr>(size));
}

void GLESApi::ClearBuffer(GLESName buffer, int target)
{
    const uint32_t zero = 0;
    gl.glClearBufferData(BindBuffer(buffer, target), GL_R32UI, GL_RED, GL_UNSIGNED_INT, &zero);
}

void GLESApi::ClearBufferRange(GLESName buffer, int target, size_t offset, size_t size)
{
    const GraphicsCapsGLES& gles = CapsGLES();
    const uint32_t glTarget = BindBuffer(buffer, target);
    if (gles.hasClearBuffer && gl.glClearBufferSubData != nullptr) {
        const uint32_t zero = 0;
        gl.glClearBufferSubData(glTarget, GL_R32UI, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size),
                                GL_RED, GL_UNSIGNED_INT, &zero);
    } else if (gles.hasMapBufferRange && gl.glMapBufferRange != nullptr && size > offset) {
        void* mapped = gl.glMapBufferRange(glTarget, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size),
                                           GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        if (mapped != nullptr) {
            std::memset(mapped, 0, (size - offset) / 4 * 4);
            gl.glUnmapBuffer(glTarget);
        }
    }
}

void GLESApi::DeleteBuffer(GLESName& buffer)
{
    if (buffer == 0 || buffer == kGLInvalidName)
        return;
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const GraphicsCapsGLES& gles = caps.gles;
    struct Unbind
    {
        int target;
        bool supported;
    } targets[] = {
        {kGLESBufferArray, true},
        {kGLESBufferElementArray, true},
        {kGLESBufferQuery, gles.hasQueryBuffer},
        {kGLESBufferParameter, gles.hasIndirectParameters},
        {kGLESBufferCopyRead, gles.hasCopyBuffer},
        {kGLESBufferCopyWrite, gles.hasCopyBuffer},
        {kGLESBufferDispatchIndirect, caps.hasComputeShaders},
        {kGLESBufferDrawIndirect, gles.hasDrawIndirect},
    };
    for (const Unbind& u : targets) {
        if (u.supported && m_Buffers[u.target] == buffer) {
            m_Buffers[u.target] = 0;
            gl.glBindBuffer(m_Translate->GetBufferTarget(u.target), 0);
        }
    }
    struct Indexed
    {
        GLESName* cache;
        int count;
        uint32_t target;
    } points[] = {
        {m_UniformBuffers, kGLESMaxUniformBindings, GL_UNIFORM_BUFFER},
        {m_TransformFeedbackBuffers, kGLESMaxTransformFeedbackBindings, GL_TRANSFORM_FEEDBACK_BUFFER},
        {m_StorageBuffers, kGLESMaxStorageBindings, GL_SHADER_STORAGE_BUFFER},
        {m_AtomicCounterBuffers, kGLESMaxAtomicCounterBindings, GL_ATOMIC_COUNTER_BUFFER},
    };
    for (const Indexed& p : points) {
        for (int i = 0; i < p.count; ++i) {
            if (p.cache[i] == buffer) {
                p.cache[i] = 0;
                gl.glBindBufferBase(p.target, static_cast<GLuint>(i), 0);
            }
        }
    }
    gl.glDeleteBuffers(1, &buffer);
    buffer = kGLInvalidName;
}

GLESName GLESApi::GenVertexArray()
{
    GLuint name = 0;
    gl.glGenVertexArrays(1, &name);
    return name;
}

bool GLESApi::IsVertexArray(GLESName name)
{
    return gl.glIsVertexArray != nullptr && gl.glIsVertexArray(name) == GL_TRUE;
}

void GLESApi::BindVertexArray(GLESName name)
{
    if (m_CacheValid && m_VertexArray == name)
        return;
    m_VertexArray = name;
    ++m_VertexInputGeneration;
    gl.glBindVertexArray(name);
}

void GLESApi::SetVertexAttribPointer(int index, GLESName buffer, int kind, int components, int channelFormat,
                                     uint32_t stride, uint64_t offset)
{
    if (index < 0 || index >= kGLESMaxVertexAttribs)
        return;
    const uint32_t bit = 1u << index;
    if (!m_CacheValid || !(m_EnabledAttribs & bit)) {
        m_EnabledAttribs |= bit;
        ++m_VertexInputGeneration;
        gl.glEnableVertexAttribArray(static_cast<GLuint>(index));
    }
    VertexAttribKey key;
    key.offset = offset;
    key.stride = stride;
    key.buffer = buffer;
    key.bits = GLESTables::GetVertexAttribKeyBits(kind, components, channelFormat);
    if (m_CacheValid && key == m_VertexAttribs[index])
        return;
    m_VertexAttribs[index] = key;
    ++m_VertexInputGeneration;
    BindBuffer(buffer, kGLESBufferArray);
    const void* pointer = reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
    const uint32_t type = m_Translate->GetVertexType(channelFormat);
    if (kind == 0 || kind == 1)
        gl.glVertexAttribPointer(static_cast<GLuint>(index), components, type, kind == 1 ? GL_TRUE : GL_FALSE,
                                 static_cast<GLsizei>(stride), pointer);
    else if (kind == 2)
        gl.glVertexAttribIPointer(static_cast<GLuint>(index), components, type, static_cast<GLsizei>(stride), pointer);
}

void GLESApi::DisableVertexAttrib(int index)
{
    if (index < 0 || index >= kGLESMaxVertexAttribs)
        return;
    const uint32_t bit = 1u << index;
    if (m_CacheValid && !(m_EnabledAttribs & bit))
        return;
    m_EnabledAttribs &= ~bit;
    ++m_VertexInputGeneration;
    gl.glDisableVertexAttribArray(static_cast<GLuint>(index));
}

void GLESApi::SetPatchVertices(int count)
{
    if (m_CacheValid && m_PatchVertices == count)
        return;
    m_PatchVertices = count;
    if (gl.glPatchParameteri != nullptr)
        gl.glPatchParameteri(GL_PATCH_VERTICES, count);
}

void GLESApi::SetStencilState(const GLESStencilState* state, int reference)
{
    if (state == nullptr || (state == m_StencilState && reference == m_StencilReference))
        return;
    m_StencilState = state;
    m_StencilReference = reference;
    if (state->source.stencilEnable)
        Enable(kGLESCapStencilTest);
    else
        Disable(kGLESCapStencilTest);
    gl.glStencilFuncSeparate(GL_FRONT, state->funcFront, reference, state->source.readMask);
    gl.glStencilOpSeparate(GL_FRONT, state->failFront, state->zFailFront, state->passFront);
    gl.glStencilFuncSeparate(GL_BACK, state->funcBack, reference, state->source.readMask);
    gl.glStencilOpSeparate(GL_BACK, state->failBack, state->zFailBack, state->passBack);
    gl.glStencilMask(state->source.writeMask);
}

void GLESApi::SetCullMode(int mode)
{
    if (m_CacheValid && m_CullMode == mode)
        return;
    m_CullMode = mode;
    if (mode == 0) {
        Disable(kGLESCapCullFace);
    } else if (mode == 1 || mode == 2) {
        gl.glCullFace(mode == 1 ? GL_FRONT : GL_BACK);
        Enable(kGLESCapCullFace);
    }
}

void GLESApi::SetWireframe(bool on)
{
    if (gl.glPolygonMode == nullptr || !CapsGLES().isDesktop)
        return;
    if (m_CacheValid && m_Wireframe == (on ? 1 : 0))
        return;
    m_Wireframe = on ? 1 : 0;
    if (on)
        Enable(kGLESCapPolygonOffsetLine);
    else
        Disable(kGLESCapPolygonOffsetLine);
    gl.glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
}

void GLESApi::BindFramebuffer(int index, GLESName framebuffer)
{
    if (index < 0 || index > 1 || m_Framebuffers[index] == framebuffer)
        return;
    const uint32_t target = m_Translate->GetTarget(index);
    if (target == GL_FRAMEBUFFER) {
        m_Framebuffers[0] = framebuffer;
        m_Framebuffers[1] = framebuffer;
    } else {
        m_Framebuffers[index] = framebuffer;
    }
    gl.glBindFramebuffer(target, framebuffer);
}

GLESName GLESApi::GenFramebuffer()
{
    GLuint name = 0;
    gl.glGenFramebuffers(1, &name);
    return name;
}

void GLESApi::DeleteFramebuffer(GLESName& framebuffer)
{
    if (framebuffer == 0 || framebuffer == kGLInvalidName)
        return;
    for (GLESName& bound : m_Framebuffers) {
        if (bound == framebuffer)
            bound = kGLInvalidName;
    }
    gl.glDeleteFramebuffers(1, &framebuffer);
    framebuffer = kGLInvalidName;
}

uint32_t GLESApi::CheckFramebufferStatus(int index)
{
    return gl.glCheckFramebufferStatus(m_Translate->GetTarget(index));
}

void GLESApi::ObjectLabel(int typeIndex, GLESName name, const char* label)
{
    if (!CapsGLES().hasDebugLabel || gl.glLabelObjectEXT == nullptr || label == nullptr)
        return;
    gl.glLabelObjectEXT(m_Translate->GetLabelType(typeIndex), name, 0, label);
}

void GLESApi::GetObjectLabel(int typeIndex, GLESName name, int bufferSize, int* length, char* label)
{
    if (!CapsGLES().hasDebugLabel || gl.glGetObjectLabelEXT == nullptr)
        return;
    gl.glGetObjectLabelEXT(m_Translate->GetLabelType(typeIndex), name, bufferSize, length, label);
}

void GLESApi::InsertDebugMessage(const char* message)
{
    // The probe leaves debug-message insertion off for OpenGL ES contexts.
    if (!CapsGLES().isDesktop || gl.glDebugMessageInsert == nullptr || message == nullptr)
        return;
    gl.glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_MARKER, 0, GL_DEBUG_SEVERITY_NOTIFICATION, -1,
                            message);
}

void GLESApi::ResetState(ContextManagerGLES& contexts)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const GraphicsCapsGLES& gles = caps.gles;
    m_Context = EAGLContext::CurrentContext();
    m_Thread = std::this_thread::get_id();
    m_CacheValid = false;
    m_EnabledCapabilities = 0;
    m_ClearDepthKnown = false;
    m_ClearStencilKnown = false;
    // The stencil record is forgotten too, so the next stencil state reaches GL even when
    // it equals the last one (the test was switched off below).
    m_StencilState = nullptr;
    m_StencilReference = 0;

    for (int capability : {kGLESCapDepthTest, kGLESCapBlend, kGLESCapAlphaToCoverage, kGLESCapStencilTest,
                           kGLESCapPolygonOffsetFill, kGLESCapScissorTest})
        Disable(capability);
    if (gles.hasSRGBWriteControl)
        Disable(kGLESCapFramebufferSRGB);
    Enable(kGLESCapDither);
    if (gles.isDesktop && caps.hasMultiSample)
        Enable(kGLESCapMultisample);
    if (gles.isDesktop)
        Enable(kGLESCapSeamlessCubeMap);

    gl.glDepthFunc(GL_NEVER);
    gl.glDepthMask(GL_FALSE);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    gl.glStencilFuncSeparate(GL_FRONT, GL_ALWAYS, 0, 0xFF);
    gl.glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_KEEP);
    gl.glStencilFuncSeparate(GL_BACK, GL_ALWAYS, 0, 0xFF);
    gl.glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_KEEP);
    gl.glStencilMask(0xFF);

    SetCullMode(2);
    gl.glFrontFace(GL_CW);
    if (gles.isDesktop && gl.glPolygonMode != nullptr)
        SetWireframe(false);

    const int units = std::min(std::max(caps.maxTextureUnits, 1), kGLESMaxTextureUnits);
    for (GLESName& sampler : m_UnitSamplers)
        sampler = kGLInvalidName;
    if (gles.hasSamplerObjects && gl.glBindSampler != nullptr) {
        for (int i = 0; i < units; ++i) {
            m_UnitSamplers[i] = 0;
            gl.glBindSampler(static_cast<GLuint>(i), 0);
        }
    }

    if (gl.glBindBuffer == GLESBindBufferWithArrayRestore)
        s_RememberedArrayBuffer = 0;
    for (int i = 0; i < 10; ++i)
        m_Buffers[i] = kGLInvalidName;
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (gles.hasQueryBuffer)
        gl.glBindBuffer(GL_QUERY_BUFFER, 0);
    if (gles.hasIndirectParameters)
        gl.glBindBuffer(GL_PARAMETER_BUFFER_ARB, 0);
    if (gles.hasDrawIndirect)
        gl.glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    if (gles.hasCopyBuffer) {
        gl.glBindBuffer(GL_COPY_READ_BUFFER, 0);
        gl.glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }

    if (gles.hasUniformBuffers) {
        const int count = std::min(gles.maxUniformBufferBindings, kGLESMaxUniformBindings);
        for (int i = 0; i < count; ++i) {
            m_UniformBuffers[i] = kGLInvalidName;
            gl.glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(i), 0);
        }
    }
    m_PatchVertices = -1;
    if (gles.maxTransformFeedbackBuffers > 0) {
        const int count = std::min(gles.maxTransformFeedbackBuffers, kGLESMaxTransformFeedbackBindings);
        for (int i = 0; i < count; ++i) {
            m_TransformFeedbackBuffers[i] = kGLInvalidName;
            gl.glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, static_cast<GLuint>(i), 0);
        }
    }
    if (caps.hasComputeShaders) {
        const int storage = std::min(gles.maxStorageBufferBindings, kGLESMaxStorageBindings);
        for (int i = 0; i < storage; ++i) {
            m_StorageBuffers[i] = kGLInvalidName;
            gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(i), 0);
        }
        const int counters = std::min(gles.maxAtomicCounterBufferBindings, kGLESMaxAtomicCounterBindings);
        for (int i = 0; i < counters; ++i) {
            m_AtomicCounterBuffers[i] = kGLInvalidName;
            gl.glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, static_cast<GLuint>(i), 0);
        }
        gl.glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, 0);
    }

    m_CurrentProgram = 0;
    m_CurrentProgramHasTessellation = false;
    gl.glUseProgram(0);

    m_ActiveTextureUnit = -1;
    for (int unit = units - 1; unit >= 0; --unit) {
        m_UnitTextures[unit] = 0;
        BindTexture(unit, 0, 2);
    }

    if (IsGLContextDesktop(m_Level) || IsGLContextES3(m_Level))
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    ContextGLES* current = contexts.GetCurrent();
    m_Framebuffers[0] = kGLInvalidName;
    BindFramebuffer(
        0, current != nullptr && current->framebuffer != nullptr ? current->framebuffer->GetDefaultFramebuffer() : 0);
    m_Framebuffers[1] = kGLInvalidName;
    BindFramebuffer(1, 0);

    m_DefaultVertexArray = contexts.GetDefaultVertexArray(*this);
    if (gles.hasVertexArrayObject) {
        m_VertexArray = kGLInvalidName;
        BindVertexArray(m_DefaultVertexArray);
    }

    const int attributes = std::min(static_cast<int>(gles.maxVertexAttribs), kGLESMaxVertexAttribs);
    for (int i = 0; i < attributes; ++i)
        gl.glDisableVertexAttribArray(static_cast<GLuint>(i));
    m_EnabledAttribs = 0;
    for (VertexAttribKey& key : m_VertexAttribs)
        key = VertexAttribKey();
    ++m_VertexInputGeneration;

    m_CacheValid = true;
}

void CheckGLErrors(GLESApi& api, const char* prefix, const char* file, int line)
{
    if (api.gl.glGetError == nullptr)
        return;
    int reported = 0;
    for (GLenum error = api.gl.glGetError(); error != GL_NO_ERROR; error = api.gl.glGetError()) {
        const char* text;
        switch (error) {
        case GL_INVALID_ENUM:
            text = "GL_INVALID_ENUM: enum argument out of range";
            break;
        case GL_INVALID_VALUE:
            text = "GL_INVALID_VALUE: Numeric argument out of range";
            break;
        case GL_INVALID_OPERATION:
            text = "GL_INVALID_OPERATION: Operation illegal in current state";
            break;
        case GL_STACK_OVERFLOW:
            text = "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow";
            break;
        case GL_STACK_UNDERFLOW:
            text = "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow";
            break;
        case GL_OUT_OF_MEMORY:
            text = "GL_OUT_OF_MEMORY: Not enough memory left to execute command";
            break;
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            text = "GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command";
            break;
        default:
            text = "Unknown error";
            break;
        }
        std::string message = prefix != nullptr ? std::string(prefix) + ": " + text : std::string(text);
        ReportLogMessage(message.c_str(), 0, file != nullptr ? file : "", line, kLogModeAssert, 0, 0, 0);
        if (++reported > 10) {
            PrintfConsole("GLES: error count exceeds %i, stop reporting errors\n", 10);
            return;
        }
    }
}

namespace {
// A vertex array exists for GL only once bound, so the new one is bound at once.
GLESName MakeDefaultVertexArray(GLESApi& api)
{
    if (!GetGraphicsCapabilities().gles.hasVertexArrayObject || api.gl.glGenVertexArrays == nullptr)
        return 0;
    const GLESName name = api.GenVertexArray();
    api.gl.glBindVertexArray(name);
    return name;
}
} // namespace

ContextManagerGLES::~ContextManagerGLES()
{
    for (auto& entry : m_Contexts) {
        VorlaDelete(entry.second->framebuffer, kMemLabelGfxDevice);
        VorlaDelete(entry.second, kMemLabelGfxDevice);
    }
}

void ContextManagerGLES::SetFramebufferDevice(FramebufferDeviceGLES* device)
{
    m_FramebufferDevice = device;
    for (auto& entry : m_Contexts)
        entry.second->framebuffer->SetDevice(device);
}

void ContextManagerGLES::ForgetSurfaceInOtherContexts(RenderSurfaceGLES* surface)
{
    for (auto& entry : m_Contexts) {
        if (entry.second != m_Current)
            entry.second->framebuffer->ForgetSurface(surface);
    }
}

FramebufferGLES* ContextManagerGLES::MakeCurrent(GLESApi& api, EAGLContext* context)
{
    if (context == kMasterContextHandle) {
        if (!m_Contexts.empty())
            m_Current = m_Master;
    } else if (m_Current == nullptr || m_Current->context != context) {
        auto found = m_Contexts.find(context);
        if (found == m_Contexts.end()) {
            ContextGLES* record = VorlaNew<ContextGLES>(kMemLabelGfxDevice);
            record->context = context;
            record->framebuffer = VorlaNew<FramebufferGLES>(kMemLabelGfxDevice, api, m_FramebufferDevice);
            record->defaultVertexArray = MakeDefaultVertexArray(api);
            if (m_Contexts.empty())
                m_Master = record;
            m_Contexts.emplace(context, record);
            m_Current = record;
        } else {
            m_Current = found->second;
        }
    }
    api.ResetState(*this);
    return m_Current != nullptr ? m_Current->framebuffer : nullptr;
}

void ContextManagerGLES::ReleaseAll(GLESApi& api)
{
    for (auto& entry : m_Contexts) {
        entry.second->framebuffer->ReleaseAll();
        if (GetGraphicsCapabilities().gles.hasVertexArrayObject && api.gl.glBindVertexArray != nullptr)
            api.gl.glBindVertexArray(entry.second->defaultVertexArray);
    }
    m_Current = nullptr;
}

void ContextManagerGLES::RebuildAll(GLESApi& api)
{
    for (auto& entry : m_Contexts) {
        entry.second->framebuffer->ReleaseAll();
        entry.second->defaultVertexArray = 0;
    }
    if (m_Current != nullptr)
        m_Current->defaultVertexArray = MakeDefaultVertexArray(api);
    api.ResetState(*this);
}

GLESName ContextManagerGLES::GetDefaultVertexArray(GLESApi& api)
{
    if (m_Current == nullptr)
        return 0;
    if (GetGraphicsCapabilities().gles.hasVertexArrayObject && api.gl.glGenVertexArrays != nullptr &&
        !api.IsVertexArray(m_Current->defaultVertexArray))
        m_Current->defaultVertexArray = MakeDefaultVertexArray(api);
    return m_Current->defaultVertexArray;
}
