// Internal calls of VorlaEngine.Canvas: the engine canvas's settings, read on the root or
// the sorting root as the canvas itself answers them, and the default UI materials.
#include "Runtime/camera/Camera.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/CanvasManager.h"

namespace {

using UI::Canvas;

Canvas& SelfCanvas(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<Canvas>(self);
}

int32_t Canvas_get_renderMode(ScriptingObjectPtr self)
{
    return SelfCanvas(self).GetRenderMode();
}
int32_t Canvas_get_isRootCanvas(ScriptingObjectPtr self)
{
    return SelfCanvas(self).IsRootCanvas() ? 1 : 0;
}
ScriptingObjectPtr Canvas_get_worldCamera(ScriptingObjectPtr self)
{
    return GetManagedWrapper(SelfCanvas(self).GetCamera());
}
void Canvas_set_worldCamera(ScriptingObjectPtr self, ScriptingObjectPtr camera)
{
    Canvas& canvas = SelfCanvas(self);
    canvas.SetWorldCamera(static_cast<Camera*>(ManagedObjectGetNativePtr(camera)));
}
float Canvas_get_scaleFactor(ScriptingObjectPtr self)
{
    return SelfCanvas(self).GetScaleFactor();
}
void Canvas_set_scaleFactor(ScriptingObjectPtr self, float value)
{
    SelfCanvas(self).SetScaleFactor(value);
}
float Canvas_get_referencePixelsPerUnit(ScriptingObjectPtr self)
{
    return SelfCanvas(self).GetReferencePixelsPerUnit();
}
void Canvas_set_referencePixelsPerUnit(ScriptingObjectPtr self, float value)
{
    SelfCanvas(self).SetReferencePixelsPerUnit(value);
}
int32_t Canvas_get_pixelPerfect(ScriptingObjectPtr self)
{
    return SelfCanvas(self).GetPixelPerfect() ? 1 : 0;
}
int32_t Canvas_get_renderOrder(ScriptingObjectPtr self)
{
    return SelfCanvas(self).GetRenderOrder();
}
int32_t Canvas_get_overrideSorting(ScriptingObjectPtr self)
{
    return SelfCanvas(self).GetOverrideSorting() ? 1 : 0;
}
void Canvas_set_overrideSorting(ScriptingObjectPtr self, int32_t value)
{
    SelfCanvas(self).SetOverrideSorting(value != 0);
}
int32_t Canvas_get_sortingOrder(ScriptingObjectPtr self)
{
    return SelfCanvas(self).GetSortingOrder();
}
// The order is stored in 16 bits: 70000 becomes 4464.
void Canvas_set_sortingOrder(ScriptingObjectPtr self, int32_t value)
{
    SelfCanvas(self).SetSortingOrder(static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)));
}
int32_t Canvas_get_targetDisplay(ScriptingObjectPtr self)
{
    return SelfCanvas(self).GetTargetDisplay();
}
int32_t Canvas_get_sortingLayerID(ScriptingObjectPtr self)
{
    return SelfCanvas(self).GetSortingLayerID();
}
void Canvas_set_sortingLayerID(ScriptingObjectPtr self, int32_t value)
{
    SelfCanvas(self).SetSortingLayerID(value);
}
ScriptingObjectPtr Canvas_get_rootCanvas(ScriptingObjectPtr self)
{
    return GetManagedWrapper(&SelfCanvas(self).GetRootCanvas());
}
ScriptingObjectPtr Canvas_GetDefaultCanvasMaterial()
{
    return GetManagedWrapper(Canvas::GetDefaultCanvasMaterial());
}
ScriptingObjectPtr Canvas_GetETC1SupportedCanvasMaterial()
{
    return GetManagedWrapper(Canvas::GetETC1SupportedCanvasMaterial());
}

} // namespace

void RegisterCanvasBindings()
{
    RegisterBinding("VorlaEngine.Canvas::get_renderMode", &Canvas_get_renderMode);
    RegisterBinding("VorlaEngine.Canvas::get_isRootCanvas", &Canvas_get_isRootCanvas);
    RegisterBinding("VorlaEngine.Canvas::get_worldCamera", &Canvas_get_worldCamera);
    RegisterBinding("VorlaEngine.Canvas::set_worldCamera", &Canvas_set_worldCamera);
    RegisterBinding("VorlaEngine.Canvas::get_scaleFactor", &Canvas_get_scaleFactor);
    RegisterBinding("VorlaEngine.Canvas::set_scaleFactor", &Canvas_set_scaleFactor);
    RegisterBinding("VorlaEngine.Canvas::get_referencePixelsPerUnit", &Canvas_get_referencePixelsPerUnit);
    RegisterBinding("VorlaEngine.Canvas::set_referencePixelsPerUnit", &Canvas_set_referencePixelsPerUnit);
    RegisterBinding("VorlaEngine.Canvas::get_pixelPerfect", &Canvas_get_pixelPerfect);
    RegisterBinding("VorlaEngine.Canvas::get_renderOrder", &Canvas_get_renderOrder);
    RegisterBinding("VorlaEngine.Canvas::get_overrideSorting", &Canvas_get_overrideSorting);
    RegisterBinding("VorlaEngine.Canvas::set_overrideSorting", &Canvas_set_overrideSorting);
    RegisterBinding("VorlaEngine.Canvas::get_sortingOrder", &Canvas_get_sortingOrder);
    RegisterBinding("VorlaEngine.Canvas::set_sortingOrder", &Canvas_set_sortingOrder);
    RegisterBinding("VorlaEngine.Canvas::get_targetDisplay", &Canvas_get_targetDisplay);
    RegisterBinding("VorlaEngine.Canvas::get_sortingLayerID", &Canvas_get_sortingLayerID);
    RegisterBinding("VorlaEngine.Canvas::set_sortingLayerID", &Canvas_set_sortingLayerID);
    RegisterBinding("VorlaEngine.Canvas::get_rootCanvas", &Canvas_get_rootCanvas);
    RegisterBinding("VorlaEngine.Canvas::GetDefaultCanvasMaterial", &Canvas_GetDefaultCanvasMaterial);
    RegisterBinding("VorlaEngine.Canvas::GetETC1SupportedCanvasMaterial", &Canvas_GetETC1SupportedCanvasMaterial);
}
