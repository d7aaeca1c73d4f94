// Script behaviours whose class has "OnRenderImage" are image filters of the camera on their
// GameObject while they are enabled: after the opaque objects when the class carries
// ImageEffectOpaque, turning the image low-dynamic-range when it carries
// ImageEffectTransformsToLDR.
#pragma once

class ScriptBehaviour;

// Nothing for a behaviour without "OnRenderImage" or without a camera beside it.
void AddScriptImageEffect(ScriptBehaviour& behaviour);
void RemoveScriptImageEffect(ScriptBehaviour& behaviour);
