#include "Scripting/VorlaEngine/ui/Canvas.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Material.h"

namespace VorlaEngine {

#define VORLA_CANVAS_GET(Class, Type, Name)                                                                            \
    Type Class::Name()                                                                                                 \
    {                                                                                                                  \
        typedef Type (*Native)(Class*);                                                                                \
        return TARNIC_ICALL(Native, "VorlaEngine." #Class "::" #Name "()")(this);                                      \
    }
#define VORLA_CANVAS_GET_BOOL(Class, Name)                                                                             \
    bool Class::Name()                                                                                                 \
    {                                                                                                                  \
        typedef int32_t (*Native)(Class*);                                                                             \
        return TARNIC_ICALL(Native, "VorlaEngine." #Class "::" #Name "()")(this) != 0;                                 \
    }
#define VORLA_CANVAS_SET(Class, Type, Name, ManagedType)                                                               \
    void Class::Name(Type value)                                                                                       \
    {                                                                                                                  \
        typedef void (*Native)(Class*, Type);                                                                          \
        TARNIC_ICALL(Native, "VorlaEngine." #Class "::" #Name "(" ManagedType ")")(this, value);                       \
    }

Canvas::Statics& Canvas::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

VORLA_CANVAS_GET(Canvas, int32_t, get_renderMode)
VORLA_CANVAS_GET_BOOL(Canvas, get_isRootCanvas)
VORLA_CANVAS_GET(Canvas, float, get_scaleFactor)
VORLA_CANVAS_SET(Canvas, float, set_scaleFactor, "System.Single")
VORLA_CANVAS_GET(Canvas, float, get_referencePixelsPerUnit)
VORLA_CANVAS_SET(Canvas, float, set_referencePixelsPerUnit, "System.Single")
VORLA_CANVAS_GET_BOOL(Canvas, get_pixelPerfect)
VORLA_CANVAS_GET(Canvas, int32_t, get_renderOrder)
VORLA_CANVAS_GET_BOOL(Canvas, get_overrideSorting)
VORLA_CANVAS_GET(Canvas, int32_t, get_sortingOrder)
VORLA_CANVAS_SET(Canvas, int32_t, set_sortingOrder, "System.Int32")
VORLA_CANVAS_GET(Canvas, int32_t, get_targetDisplay)
VORLA_CANVAS_GET(Canvas, int32_t, get_sortingLayerID)
VORLA_CANVAS_SET(Canvas, int32_t, set_sortingLayerID, "System.Int32")
VORLA_CANVAS_GET(CanvasGroup, float, get_alpha)
VORLA_CANVAS_SET(CanvasGroup, float, set_alpha, "System.Single")
VORLA_CANVAS_GET_BOOL(CanvasGroup, get_interactable)
VORLA_CANVAS_GET_BOOL(CanvasGroup, get_blocksRaycasts)
VORLA_CANVAS_GET_BOOL(CanvasGroup, get_ignoreParentGroups)

void Canvas::set_overrideSorting(bool value)
{
    typedef void (*Native)(Canvas*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Canvas::set_overrideSorting(System.Boolean)")(this, value ? 1 : 0);
}

Ref<Camera> Canvas::get_worldCamera()
{
    typedef Camera* (*Native)(Canvas*);
    return TARNIC_ICALL(Native, "VorlaEngine.Canvas::get_worldCamera()")(this);
}

void Canvas::set_worldCamera(Ref<Camera> camera)
{
    typedef void (*Native)(Canvas*, Camera*);
    TARNIC_ICALL(Native, "VorlaEngine.Canvas::set_worldCamera(VorlaEngine.Camera)")(this, camera.Get());
}

Ref<Canvas> Canvas::get_rootCanvas()
{
    typedef Canvas* (*Native)(Canvas*);
    return TARNIC_ICALL(Native, "VorlaEngine.Canvas::get_rootCanvas()")(this);
}

Ref<Material> Canvas::GetDefaultCanvasMaterial()
{
    typedef Material* (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.Canvas::GetDefaultCanvasMaterial()")();
}

Ref<Material> Canvas::GetETC1SupportedCanvasMaterial()
{
    typedef Material* (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.Canvas::GetETC1SupportedCanvasMaterial()")();
}

void Canvas::add_willRenderCanvases(Ref<WillRenderCanvases> handler)
{
    Statics& statics = GetStatics();
    statics.willRenderCanvases = TarnicDelegateCombine<WillRenderCanvases>(statics.willRenderCanvases, handler);
}

void Canvas::remove_willRenderCanvases(Ref<WillRenderCanvases> handler)
{
    Statics& statics = GetStatics();
    statics.willRenderCanvases = TarnicDelegateRemove<WillRenderCanvases>(statics.willRenderCanvases, handler);
}

void Canvas::SendWillRenderCanvases()
{
    Ref<WillRenderCanvases> handler = GetStatics().willRenderCanvases;
    if (handler)
        handler->Invoke();
}

void Canvas::ForceUpdateCanvases()
{
    SendWillRenderCanvases();
}

bool CanvasGroup::RaycastFilter(Vector2, Ref<Camera>)
{
    return get_blocksRaycasts();
}

} // namespace VorlaEngine

TARNIC_DEFINE_INTERFACE(VorlaEngine::IRaycastLocationFilter, "VorlaEngine", "IRaycastLocationFilter",
                        [](TarnicClassBuilder& b) {
                            TARNIC_VIRTUAL_METHOD(b, VorlaEngine::IRaycastLocationFilter, IsLocationValid);
                        })

TARNIC_DEFINE_CLASS(VorlaEngine::Canvas::WillRenderCanvases, "VorlaEngine", "WillRenderCanvases",
                    [](TarnicClassBuilder& b) {
                        TarnicDelegateMembers<VorlaEngine::Canvas::WillRenderCanvases>(b);
                        b.DeclaringClass(&VorlaEngine::Canvas::StaticClass);
                    })

TARNIC_DEFINE_CLASS(VorlaEngine::Canvas, "VorlaEngine", "Canvas", [](TarnicClassBuilder& b) {
    using VorlaEngine::Canvas;
    b.Statics<Canvas::Statics>();
    TARNIC_STATIC_FIELD(b, Canvas::Statics, willRenderCanvases, kTarnicFieldPrivate);
    TARNIC_METHOD(b, Canvas, get_renderMode);
    TARNIC_METHOD(b, Canvas, get_isRootCanvas);
    TARNIC_METHOD(b, Canvas, get_worldCamera);
    TARNIC_METHOD(b, Canvas, set_worldCamera);
    TARNIC_METHOD(b, Canvas, get_scaleFactor);
    TARNIC_METHOD(b, Canvas, set_scaleFactor);
    TARNIC_METHOD(b, Canvas, get_referencePixelsPerUnit);
    TARNIC_METHOD(b, Canvas, set_referencePixelsPerUnit);
    TARNIC_METHOD(b, Canvas, get_pixelPerfect);
    TARNIC_METHOD(b, Canvas, get_renderOrder);
    TARNIC_METHOD(b, Canvas, get_overrideSorting);
    TARNIC_METHOD(b, Canvas, set_overrideSorting);
    TARNIC_METHOD(b, Canvas, get_sortingOrder);
    TARNIC_METHOD(b, Canvas, set_sortingOrder);
    TARNIC_METHOD(b, Canvas, get_targetDisplay);
    TARNIC_METHOD(b, Canvas, get_sortingLayerID);
    TARNIC_METHOD(b, Canvas, set_sortingLayerID);
    TARNIC_METHOD(b, Canvas, get_rootCanvas);
    TARNIC_METHOD(b, Canvas, GetDefaultCanvasMaterial);
    TARNIC_METHOD(b, Canvas, GetETC1SupportedCanvasMaterial);
    TARNIC_METHOD(b, Canvas, add_willRenderCanvases);
    TARNIC_METHOD(b, Canvas, remove_willRenderCanvases);
    TARNIC_METHOD(b, Canvas, SendWillRenderCanvases);
    TARNIC_METHOD(b, Canvas, ForceUpdateCanvases);
})

TARNIC_DEFINE_CLASS(VorlaEngine::CanvasGroup, "VorlaEngine", "CanvasGroup", [](TarnicClassBuilder& b) {
    using VorlaEngine::CanvasGroup;
    TARNIC_METHOD(b, CanvasGroup, get_alpha);
    TARNIC_METHOD(b, CanvasGroup, set_alpha);
    TARNIC_METHOD(b, CanvasGroup, get_interactable);
    TARNIC_METHOD(b, CanvasGroup, get_blocksRaycasts);
    TARNIC_METHOD(b, CanvasGroup, get_ignoreParentGroups);
    TARNIC_METHOD(b, CanvasGroup, RaycastFilter);
    TARNIC_IMPLEMENTS(b, CanvasGroup, VorlaEngine::IRaycastLocationFilter);
    TARNIC_VIRTUAL_METHOD(b, CanvasGroup, IsLocationValid);
})
