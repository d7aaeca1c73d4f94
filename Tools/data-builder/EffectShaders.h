// The game's camera-effect shaders as the data builder writes them into "effects.assets" of
// the Data folder: bloom (4 passes), blur (3 passes) and its composite, a blit, and one
// shader per timed screen effect, each in the shader language with GLSL ES 3 programs.
// Every pass draws the blit's full-screen quad; properties are named "_Vorla...".
#pragma once

#include <string>
#include <vector>

#include "Tools/data-builder/BuiltinAssets.h"

extern const char kEffectShadersFile[]; // "effects.assets"

// Bloom, Blur, BlurComposite, Blit, PostEffectA ... PostEffectF, Flash, under "Vorla/Effects/",
// with local ids 1 upward in that order.
const std::vector<BuiltinShaderSource>& GetEffectShaderSources();
const BuiltinShaderSource* FindEffectShaderSource(const char* name);

// Writes every effect shader into the file. False with the reason.
bool WriteEffectShadersFile(const std::string& path, std::string* error);
