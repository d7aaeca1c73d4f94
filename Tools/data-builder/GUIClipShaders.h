// The immediate-mode GUI's clip shaders of the built-in resources.
#pragma once

#include <vector>

struct BuiltinShaderSource;

// "Hidden/Internal-GUITextureClip" (a texture tinted by the vertex colour) and
// "Hidden/Internal-GUITextureClipText" (the font's alpha texture in the vertex colour),
// both cut by the global "_GUIClipTexture" sampled through "vorla_GUIClipTextureMatrix".
void AddGUIClipShaderSources(std::vector<BuiltinShaderSource>& sources);
