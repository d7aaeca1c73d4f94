// The request a camera's cull is made from, and the culling flags.
#pragma once

#include <cstdint>

class Camera;
class Shader;

enum CameraCullingFlags : int32_t
{
    kCullFlagForceEvenIfCameraIsNotActive = 1,
    kCullFlagOcclusionCull = 2,
    kCullFlagNeedsLighting = 4,
    kCullFlagStereo = 8,
};

struct CameraCullingParameters
{
    Camera* camera = nullptr;
    Shader* replacementShader = nullptr;
    int32_t replacementTag = -1;
    int32_t flags = 0;
    // Read only by an occlusion module (none in this player): always 0 here.
    void* occlusionUserData = nullptr;
    int32_t occlusionValue = 0;
};

// The tag id of a replacement tag name, -1 for an empty or missing name.
int32_t ReplacementTagID(const char* name);
