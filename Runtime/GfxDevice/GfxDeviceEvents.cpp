#include "Runtime/GfxDevice/GfxDeviceEvents.h"

EngineCallbackList<void()>& GfxDeviceEvents::FontTextureReset()
{
    static EngineCallbackList<void()> s_List;
    return s_List;
}

EngineCallbackList<void()>& GfxDeviceEvents::TextMeshFlush()
{
    static EngineCallbackList<void()> s_List;
    return s_List;
}

EngineCallbackList<void()>& GfxDeviceEvents::TextureReload()
{
    static EngineCallbackList<void()> s_List;
    return s_List;
}

EngineCallbackList<void()>& GfxDeviceEvents::RenderTextureRelease()
{
    static EngineCallbackList<void()> s_List;
    return s_List;
}
