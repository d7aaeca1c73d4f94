// The text module's side of the scripts: a rebuilt dynamic font texture is told to the
// managed Font's static "InvokeTextureRebuilt_Internal" with the font's wrapper. The method
// is looked up at each rebuild (rare); without a managed Font the notification does nothing.
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingClassLookup.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/text-and-ui/text/Font.h"

namespace {

void NotifyFontTextureRebuilt(TextRenderingPrivate::Font& font)
{
    ScriptingMethodPtr method =
        FindManagedMethodByName("VorlaEngine.dll", "VorlaEngine", "Font", "InvokeTextureRebuilt_Internal");
    if (method != nullptr)
        CallManagedMethodWithWrapperArgument(method, &font);
}

[[maybe_unused]] const bool kRegistered = (SetFontTextureRebuiltFunction(&NotifyFontTextureRebuilt), true);

} // namespace
