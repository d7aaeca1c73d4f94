// The lens flare shader of the built-in resources.
#pragma once

#include <vector>

struct BuiltinShaderSource;

// The vertex stage of the camera-facing sprites (halos, flares), with its version line:
// world-space positions, a colour and a texture coordinate, passed on as v_Colour and v_UV.
extern const char kSpriteVertexStage[];

// "Hidden/Internal-Flare": flare quads in world space, the global "_FlareTexture" times the
// vertex colour, added to the scene over everything.
void AddLensFlareShaderSources(std::vector<BuiltinShaderSource>& sources);
