// What each renderer draws its reflections with: two probe slots and their blend.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/Vector4.h"

// One probe as a renderer blends it.
struct ReflectionProbeSlot
{
    Vector3f center{0.0f, 0.0f, 0.0f};
    Vector3f extents{0.0f, 0.0f, 0.0f};
    // Instance id of the texture, and the device texture the shaders sample.
    int32_t textureID = 0;
    TextureID deviceTexture = 0;
    Vector4f decodeValues{1.0f, 1.0f, 0.0f, 0.0f};
    Vector3f position{0.0f, 0.0f, 0.0f};
    float boxProjection = 0.0f;
    // The probe's place in the per-frame cube arrays, -1 for the default reflection.
    int32_t dataIndex = -1;
};

// What each renderer receives: two probes and the weight of slot 0 against slot 1.
struct RendererReflectionProbeData
{
    ReflectionProbeSlot probes[2];
    float blend = 0.0f;
};
