#include "Platform/eagl/EAGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <mutex>

#include "Runtime/foundation/log/LogAssert.h"

namespace {
std::once_flag s_DisplayOnce;
EGLDisplay s_Display = EGL_NO_DISPLAY;
EGLConfig s_Config = nullptr;
thread_local EAGLContext* t_CurrentContext = nullptr;
// Guards the share groups' context lists (contexts may be made on several threads).
std::mutex s_GroupLock;

void InitializeDisplay()
{
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        ErrorString("EAGL: eglGetPlatformDisplayEXT is not available");
        return;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        ErrorFormat("EAGL: no surfaceless EGL display (error 0x%x)", eglGetError());
        return;
    }
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES2_BIT,
                                 EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_DEPTH_SIZE,
                                 24,
                                 EGL_STENCIL_SIZE,
                                 8,
                                 EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &s_Config, 1, &count) || count == 0)
        s_Config = nullptr;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        ErrorString("EAGL: EGL cannot bind the OpenGL ES API");
        eglTerminate(display);
        return;
    }
    s_Display = display;
}
} // namespace

void* EAGLSharegroup::GetShareContext() const
{
    return m_Contexts.empty() ? nullptr : m_Contexts.front()->GetNativeContext();
}

void* EAGLContext::GetDisplay()
{
    std::call_once(s_DisplayOnce, InitializeDisplay);
    return s_Display;
}

EAGLContext* EAGLContext::Create(EAGLRenderingAPI api, std::shared_ptr<EAGLSharegroup> sharegroup)
{
    if (api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3) {
        ErrorFormat("EAGL: unsupported rendering API %d", static_cast<int>(api));
        return nullptr;
    }
    EGLDisplay display = GetDisplay();
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    if (sharegroup == nullptr)
        sharegroup = std::make_shared<EAGLSharegroup>();

    std::lock_guard<std::mutex> lock(s_GroupLock);
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, static_cast<EGLint>(api), EGL_NONE};
    EGLContext share = static_cast<EGLContext>(sharegroup->GetShareContext());
    EGLContext context = eglCreateContext(display, s_Config, share != nullptr ? share : EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        ErrorFormat("EAGL: cannot create an OpenGL ES %d context (error 0x%x)", static_cast<int>(api), eglGetError());
        return nullptr;
    }
    EAGLContext* result = new EAGLContext();
    result->m_API = api;
    result->m_Sharegroup = std::move(sharegroup);
    result->m_Context = context;
    result->m_Sharegroup->m_Contexts.push_back(result);
    return result;
}

EAGLContext::~EAGLContext()
{
    if (t_CurrentContext == this)
        SetCurrentContext(nullptr);
    {
        std::lock_guard<std::mutex> lock(s_GroupLock);
        std::vector<EAGLContext*>& group = m_Sharegroup->m_Contexts;
        group.erase(std::remove(group.begin(), group.end(), this), group.end());
    }
    eglDestroyContext(s_Display, static_cast<EGLContext>(m_Context));
}

bool EAGLContext::SetCurrentContext(EAGLContext* context)
{
    EGLDisplay display = GetDisplay();
    if (display == EGL_NO_DISPLAY)
        return false;
    EGLContext native = context != nullptr ? static_cast<EGLContext>(context->m_Context) : EGL_NO_CONTEXT;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, native)) {
        ErrorFormat("EAGL: cannot make the context current (error 0x%x)", eglGetError());
        return false;
    }
    t_CurrentContext = context;
    return true;
}

EAGLContext* EAGLContext::CurrentContext()
{
    return t_CurrentContext;
}
