// Internal calls of VorlaEngine.CanvasGroup: the group's alpha and its own flags (no
// inheritance from parent groups).
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/text-and-ui/canvas/CanvasGroup.h"

namespace {

using UI::CanvasGroup;

float CanvasGroup_get_alpha(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<CanvasGroup>(self).GetAlpha();
}
void CanvasGroup_set_alpha(ScriptingObjectPtr self, float value)
{
    ManagedToNativeOrThrow<CanvasGroup>(self).SetAlpha(value);
}
int32_t CanvasGroup_get_interactable(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<CanvasGroup>(self).GetInteractable() ? 1 : 0;
}
int32_t CanvasGroup_get_blocksRaycasts(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<CanvasGroup>(self).GetBlocksRaycasts() ? 1 : 0;
}
int32_t CanvasGroup_get_ignoreParentGroups(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<CanvasGroup>(self).GetIgnoreParentGroups() ? 1 : 0;
}

} // namespace

void RegisterCanvasGroupBindings()
{
    RegisterBinding("VorlaEngine.CanvasGroup::get_alpha", &CanvasGroup_get_alpha);
    RegisterBinding("VorlaEngine.CanvasGroup::set_alpha", &CanvasGroup_set_alpha);
    RegisterBinding("VorlaEngine.CanvasGroup::get_interactable", &CanvasGroup_get_interactable);
    RegisterBinding("VorlaEngine.CanvasGroup::get_blocksRaycasts", &CanvasGroup_get_blocksRaycasts);
    RegisterBinding("VorlaEngine.CanvasGroup::get_ignoreParentGroups", &CanvasGroup_get_ignoreParentGroups);
}
