#include "Runtime/GfxDevice/opengles/shell/GLESGlue.h"

#include <memory>

#include "Platform/eagl/EAGLContext.h"
#include "Runtime/GfxDevice/opengles/GLESBlitHelper.h"

namespace {
// Main thread only, like the device that calls these.
EAGLContext* s_Selection = nullptr;
EAGLContext* s_Master = nullptr;
std::unique_ptr<EAGLContext> s_Main;
GLESBlitHelper s_Blitter;
ShellPresentCallbackGLES s_PresentCallback = nullptr;
} // namespace

void ShellSetSelectionContextGLES(EAGLContext* context)
{
    s_Selection = context;
}

bool ShellCreateMasterContextGLES(int)
{
    s_Master = s_Selection;
    if (s_Master == nullptr)
        return false;
    std::unique_ptr<EAGLContext> main(EAGLContext::Create(s_Master->GetAPI(), s_Master->GetSharegroup()));
    if (main == nullptr)
        return false;
    EAGLContext::SetCurrentContext(main.get());
    s_Main = std::move(main);
    s_Blitter = GLESBlitHelper();
    return true;
}

EAGLContext* ShellMasterContextGLES()
{
    return s_Master;
}

EAGLContext* ShellMainContextGLES()
{
    return s_Main.get();
}

bool ShellMakeMainContextCurrentGLES()
{
    EAGLContext::SetCurrentContext(s_Main != nullptr ? s_Main.get() : s_Master);
    return true;
}

void ShellClearCurrentContextGLES()
{
    EAGLContext::SetCurrentContext(nullptr);
}

EAGLContext* ShellGetCurrentContextGLES()
{
    return EAGLContext::CurrentContext();
}

bool ShellIsDeviceValidGLES()
{
    return true;
}

bool ShellCheckDeviceResetGLES(bool* needsReset)
{
    if (needsReset != nullptr)
        *needsReset = false;
    return true;
}

GLESBlitHelper& ShellGetBlitHelperGLES()
{
    s_Blitter.Create(0, false);
    return s_Blitter;
}

void ShellDestroyBlitHelperGLES()
{
    s_Blitter.Destroy();
}

void ShellPresentFrameGLES(const GfxDeviceStats& stats)
{
    if (s_PresentCallback != nullptr)
        s_PresentCallback(stats);
}

void ShellSetPresentCallbackGLES(ShellPresentCallbackGLES callback)
{
    s_PresentCallback = callback;
}

void ShellReleaseContextsGLES()
{
    if (EAGLContext::CurrentContext() == s_Main.get())
        EAGLContext::SetCurrentContext(nullptr);
    s_Main.reset();
    s_Master = nullptr;
}
