// The text module: installs the text interface at engine start-up, ages the text mesh cache
// once per frame and flushes it on scene loads and font rebuilds; removes all at clean-up.
#pragma once

struct GlobalCallbacks;

// Adds the module's start-up and clean-up to the engine's module callback lists.
void RegisterTextRenderingModule(GlobalCallbacks& block);
