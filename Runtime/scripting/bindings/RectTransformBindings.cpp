// Internal calls of VorlaEngine.RectTransform: the rectangle and the stored layout values.
// The getters other than the rectangle read the stored values without a layout update. The
// engine's reapply of driven properties goes to the managed "SendReapplyDrivenProperties".
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/text-and-ui/RectTransform.h"

namespace {

UI::RectTransform& Self(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<UI::RectTransform>(self);
}

void RectTransform_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value)
{
    *value = Self(self).GetRect();
}

#define VORLA_RECT_TRANSFORM_BINDING(name, Name)                                                                       \
    void RectTransform_INTERNAL_get_##name(ScriptingObjectPtr self, Vector2f* value)                                   \
    {                                                                                                                  \
        *value = Self(self).Get##Name();                                                                               \
    }                                                                                                                  \
    void RectTransform_INTERNAL_set_##name(ScriptingObjectPtr self, const Vector2f* value)                             \
    {                                                                                                                  \
        Self(self).Set##Name(*value);                                                                                  \
    }

VORLA_RECT_TRANSFORM_BINDING(anchorMin, AnchorMin)
VORLA_RECT_TRANSFORM_BINDING(anchorMax, AnchorMax)
VORLA_RECT_TRANSFORM_BINDING(anchoredPosition, AnchoredPosition)
VORLA_RECT_TRANSFORM_BINDING(sizeDelta, SizeDelta)
VORLA_RECT_TRANSFORM_BINDING(pivot, Pivot)
#undef VORLA_RECT_TRANSFORM_BINDING

// The managed static with the rect transform's wrapper, when the scripts are loaded; a
// handler's exception is logged by the invocation.
void ReapplyDrivenProperties(UI::RectTransform& rectTransform)
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    ScriptingMethodPtr method = engine.Method(engine.rectTransform_SendReapplyDrivenProperties);
    if (method != nullptr)
        CallManagedMethodWithWrapperArgument(method, &rectTransform);
}

} // namespace

void RegisterRectTransformBindings()
{
#define VORLA_REGISTER_RECT_TRANSFORM(name)                                                                            \
    RegisterBinding("VorlaEngine.RectTransform::INTERNAL_get_" #name, &RectTransform_INTERNAL_get_##name);             \
    RegisterBinding("VorlaEngine.RectTransform::INTERNAL_set_" #name, &RectTransform_INTERNAL_set_##name);
    RegisterBinding("VorlaEngine.RectTransform::INTERNAL_get_rect", &RectTransform_INTERNAL_get_rect);
    VORLA_REGISTER_RECT_TRANSFORM(anchorMin)
    VORLA_REGISTER_RECT_TRANSFORM(anchorMax)
    VORLA_REGISTER_RECT_TRANSFORM(anchoredPosition)
    VORLA_REGISTER_RECT_TRANSFORM(sizeDelta)
    VORLA_REGISTER_RECT_TRANSFORM(pivot)
#undef VORLA_REGISTER_RECT_TRANSFORM
    UI::SetReapplyDrivenPropertiesFunction(&ReapplyDrivenProperties);
}
