// Internal call of VorlaEngine.GUILayer: the hit test over the layer's registered elements.
#include "Runtime/camera/gui/GUILayer.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

// A null or unbound layer throws System.NullReferenceException; the wrapper of the element
// hit at the position's x and y, or null.
ScriptingObjectPtr GUILayer_INTERNAL_CALL_HitTest(ScriptingObjectPtr self, const Vector3f* screenPosition)
{
    GUILayer& layer = ManagedToNativeOrThrow<GUILayer>(self);
    return GetManagedWrapper(layer.HitTest(Vector3f(screenPosition->x, screenPosition->y, 0.0f)));
}

} // namespace

void RegisterGUILayerBindings()
{
    RegisterBinding("VorlaEngine.GUILayer::INTERNAL_CALL_HitTest", &GUILayer_INTERNAL_CALL_HitTest);
}
