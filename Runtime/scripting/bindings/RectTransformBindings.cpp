// Internal calls of VorlaEngine.RectTransform: the stored layout values.
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/text-and-ui/RectTransform.h"

namespace {

UI::RectTransform& Self(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<UI::RectTransform>(self);
}

void RectTransform_INTERNAL_get_anchoredPosition(ScriptingObjectPtr self, Vector2f* value)
{
    *value = Self(self).GetAnchoredPosition();
}

void RectTransform_INTERNAL_set_anchoredPosition(ScriptingObjectPtr self, const Vector2f* value)
{
    Self(self).SetAnchoredPosition(*value);
}

void RectTransform_INTERNAL_get_sizeDelta(ScriptingObjectPtr self, Vector2f* value)
{
    *value = Self(self).GetSizeDelta();
}

void RectTransform_INTERNAL_set_sizeDelta(ScriptingObjectPtr self, const Vector2f* value)
{
    Self(self).SetSizeDelta(*value);
}

} // namespace

void RegisterRectTransformBindings()
{
    RegisterBinding("VorlaEngine.RectTransform::INTERNAL_get_anchoredPosition",
                    &RectTransform_INTERNAL_get_anchoredPosition);
    RegisterBinding("VorlaEngine.RectTransform::INTERNAL_set_anchoredPosition",
                    &RectTransform_INTERNAL_set_anchoredPosition);
    RegisterBinding("VorlaEngine.RectTransform::INTERNAL_get_sizeDelta", &RectTransform_INTERNAL_get_sizeDelta);
    RegisterBinding("VorlaEngine.RectTransform::INTERNAL_set_sizeDelta", &RectTransform_INTERNAL_set_sizeDelta);
}
