#include "Scripting/VorlaEngine/application/Display.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

namespace {

void RenderingExtent(void* display, int32_t& width, int32_t& height)
{
    typedef void (*Native)(void*, int32_t*, int32_t*);
    TARNIC_ICALL(Native, "VorlaEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)")
    (display, &width, &height);
}

void SystemExtent(void* display, int32_t& width, int32_t& height)
{
    typedef void (*Native)(void*, int32_t*, int32_t*);
    TARNIC_ICALL(Native, "VorlaEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)")
    (display, &width, &height);
}

} // namespace

void Display::StaticConstructor()
{
    Statics* statics = static_cast<Statics*>(StaticClass()->m_StaticFields);
    Ref<Array<Ref<Display>>> displays = Array<Ref<Display>>::New(1);
    displays[0] = TarnicNew<Display>();
    statics->displays = displays;
    statics->_mainDisplay = displays[0];
    statics->onDisplaysUpdated = nullptr;
}

Display::Statics& Display::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

int32_t Display::get_renderingWidth()
{
    int32_t width = 0, height = 0;
    RenderingExtent(m_NativeDisplay, width, height);
    return width;
}

int32_t Display::get_renderingHeight()
{
    int32_t width = 0, height = 0;
    RenderingExtent(m_NativeDisplay, width, height);
    return height;
}

int32_t Display::get_systemWidth()
{
    int32_t width = 0, height = 0;
    SystemExtent(m_NativeDisplay, width, height);
    return width;
}

int32_t Display::get_systemHeight()
{
    int32_t width = 0, height = 0;
    SystemExtent(m_NativeDisplay, width, height);
    return height;
}

Vector3 Display::RelativeMouseAt(Vector3 inputMouseCoordinates)
{
    typedef int32_t (*Native)(int32_t, int32_t, int32_t*, int32_t*);
    int32_t x = 0, y = 0;
    const int32_t display =
        TARNIC_ICALL(Native, "VorlaEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,"
                             "System.Int32&)")(static_cast<int32_t>(inputMouseCoordinates.x),
                                               static_cast<int32_t>(inputMouseCoordinates.y), &x, &y);
    return Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(display));
}

void Display::RecreateDisplayList(Ref<Array<void*>> nativeDisplay)
{
    if (nativeDisplay->GetLength() == 0)
        return;
    Ref<Array<Ref<Display>>> displays = Array<Ref<Display>>::New(nativeDisplay->GetLength());
    for (int32_t i = 0; i < nativeDisplay->GetLength(); ++i)
        displays[i] = TarnicNew<Display>(nativeDisplay[i]);
    Statics& statics = GetStatics();
    statics.displays = displays;
    statics._mainDisplay = displays[0];
}

void Display::FireDisplaysUpdated()
{
    Ref<DisplaysUpdatedHandler> handler = GetStatics().onDisplaysUpdated;
    if (handler)
        handler->Invoke();
}

} // namespace VorlaEngine

using VorlaEngine::Display;

TARNIC_DEFINE_CLASS(VorlaEngine::Display::DisplaysUpdatedHandler, "VorlaEngine", "DisplaysUpdatedHandler",
                    [](TarnicClassBuilder& b) {
                        TarnicDelegateMembers<Display::DisplaysUpdatedHandler>(b);
                        b.DeclaringClass(&Display::StaticClass);
                    })
TARNIC_DEFINE_CLASS(VorlaEngine::Display, "VorlaEngine", "Display", [](TarnicClassBuilder& b) {
    b.Field("nativeDisplay", &Display::m_NativeDisplay, kTarnicFieldNotSerialized);
    b.Statics<Display::Statics>();
    TARNIC_STATIC_FIELD(b, Display::Statics, displays);
    TARNIC_STATIC_FIELD(b, Display::Statics, _mainDisplay, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, Display::Statics, onDisplaysUpdated, kTarnicFieldPrivate);
    b.StaticConstructor(&Display::StaticConstructor);
    TARNIC_METHOD(b, Display, get_renderingWidth);
    TARNIC_METHOD(b, Display, get_renderingHeight);
    TARNIC_METHOD(b, Display, get_systemWidth);
    TARNIC_METHOD(b, Display, get_systemHeight);
    TARNIC_METHOD(b, Display, RelativeMouseAt);
    TARNIC_METHOD(b, Display, RecreateDisplayList);
    TARNIC_METHOD(b, Display, FireDisplaysUpdated);
})
