// The canvas module's managed classes and methods, resolved by name on first use and again
// whenever the scripting class tables are filled; released with them.
#pragma once

#include "Runtime/scripting/managed/ManagedTypes.h"

struct UIModuleScriptingClasses
{
    // Static "SendWillRenderCanvases" of the managed Canvas; null while absent.
    ScriptingMethodPtr sendWillRenderCanvases = nullptr;
};

const UIModuleScriptingClasses& GetUIModuleScriptingClasses();
