// The text module's managed classes, resolved from the engine assembly on first use and
// again whenever the class tables are refilled: the records its internal calls copy into
// managed lists and the Font method that hears of rebuilt font textures. Absent classes
// stay null.
#pragma once

#include "Runtime/scripting/managed/ManagedTypes.h"

struct TextScriptingClasses
{
    ScriptingClassPtr characterInfo = nullptr;
    ScriptingClassPtr textGenerator = nullptr;
    ScriptingClassPtr uiCharInfo = nullptr;
    ScriptingClassPtr uiLineInfo = nullptr;
    ScriptingClassPtr uiVertex = nullptr;
    ScriptingMethodPtr font_InvokeTextureRebuilt_Internal = nullptr;
};

const TextScriptingClasses& GetTextScriptingClasses();
