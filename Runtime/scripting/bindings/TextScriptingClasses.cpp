// The text module's class table, and its side of the scripts: a rebuilt dynamic font texture
// is told to the managed Font's static "InvokeTextureRebuilt_Internal" with the font's
// wrapper (made when the font has none). A handler's exception is logged by the invocation
// and the font code goes on.
#include "Runtime/scripting/bindings/TextScriptingClasses.h"

#include <new>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/scripting/ScriptingClassLookup.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/text-and-ui/text/Font.h"

namespace {

TextScriptingClasses* gTextScriptingClasses = nullptr;
const char kEngineAssembly[] = "VorlaEngine.dll";

void FillTextScriptingClasses()
{
    if (gTextScriptingClasses == nullptr)
        return;
    TextScriptingClasses& table = *gTextScriptingClasses;
    table.characterInfo = FindManagedClassByName(kEngineAssembly, "VorlaEngine", "CharacterInfo");
    table.textGenerator = FindManagedClassByName(kEngineAssembly, "VorlaEngine", "TextGenerator");
    table.uiCharInfo = FindManagedClassByName(kEngineAssembly, "VorlaEngine", "UICharInfo");
    table.uiLineInfo = FindManagedClassByName(kEngineAssembly, "VorlaEngine", "UILineInfo");
    table.uiVertex = FindManagedClassByName(kEngineAssembly, "VorlaEngine", "UIVertex");
    ScriptingMethodPtr method =
        RequireManagedMethodByName(kEngineAssembly, "VorlaEngine", "Font", "InvokeTextureRebuilt_Internal");
    table.font_InvokeTextureRebuilt_Internal = ManagedMethodHasCode(method) ? method : nullptr;
}

void ReleaseTextScriptingClasses()
{
    if (gTextScriptingClasses == nullptr)
        return;
    gTextScriptingClasses->~TextScriptingClasses();
    VORLA_FREE(kMemLabelScriptManager, gTextScriptingClasses);
    gTextScriptingClasses = nullptr;
}

void NotifyFontTextureRebuilt(TextRenderingPrivate::Font& font)
{
    ScriptingMethodPtr method = GetTextScriptingClasses().font_InvokeTextureRebuilt_Internal;
    if (method != nullptr)
        CallManagedMethodWithWrapperArgument(method, &font);
}

[[maybe_unused]] const bool kFontTextureRebuiltHookSet =
    (SetFontTextureRebuiltFunction(&NotifyFontTextureRebuilt), true);

} // namespace

const TextScriptingClasses& GetTextScriptingClasses()
{
    if (gTextScriptingClasses == nullptr) {
        void* memory = VORLA_MALLOC(kMemLabelScriptManager, sizeof(TextScriptingClasses));
        gTextScriptingClasses = new (memory) TextScriptingClasses();
        FillTextScriptingClasses();
        RegisterScriptingClassTableCallbacks(&FillTextScriptingClasses, &ReleaseTextScriptingClasses);
    }
    return *gTextScriptingClasses;
}
