// Cube render textures filled on the GPU with the built-in hidden shaders, one full-face
// immediate-mode quad per face and level: blending two cubemaps ("Hidden/CubeBlend") and
// turning a mip-mapped cube texture into a chain of blurred levels ("Hidden/CubeBlur",
// "Hidden/CubeCopy"), for the reflection probes. Main thread only.
#pragma once

#include <cstdint>

class Texture;
class RenderTexture;

// Blends a and b into every level of the target (level 0 only when the target makes its
// own mip levels) with the weight clamped to [0, 1]; false, with nothing drawn or kept,
// when the blend shader or the target is missing.
bool BlendCubemaps(Texture* a, Texture* b, RenderTexture* target, float weight);

// Blurs the levels first..last (last 0xFFFFFFFF: no limit) of the source face by face
// (face mask bit f: face f), each from the level above, ping-ponging with the scratch;
// options bit 0: the scratch already holds the level below `first`. With a complete chain
// and `gloss`, every level is rebuilt from the blurred chain at a roughness level of
// detail. -1 when a texture or a shader is missing; 1 when the 1x1 level of face 5 was
// completed, else 0.
int CopyAndBlurCubemap(RenderTexture* source, RenderTexture* scratch, int options, uint32_t faceMask,
                       uint32_t firstLevel, uint32_t lastLevel, bool gloss);
