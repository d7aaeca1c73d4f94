// Installs the bridge's entries of the object model's scripting table and the thread-attach
// and stack-trace functions. The player calls it once at start-up, before the first scene.
#pragma once

void InstallScriptingBridge();
