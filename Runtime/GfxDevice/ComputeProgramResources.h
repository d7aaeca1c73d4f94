// What a compute kernel reads and writes, as the device reflects it from a compute program:
// the kernel's loose uniforms and thread-group size, its constant buffers with their members,
// and its textures, samplers, images and buffers with their binding points. The device
// appends entries, and on a later resolve refreshes their binding points by name id.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/foundation/containers/dynamic_array.h"

// One resource: its property, where it binds (binding point, unit or byte offset) and two
// further values (a texture's dimension; a buffer's counter binding and offset).
struct ComputeResourceDesc
{
    int32_t nameID = -1;
    int32_t bindPoint = -1;
    int32_t value1 = 0;
    int32_t value2 = 0;
};

struct ComputeConstantBufferDesc
{
    int32_t nameID = -1;
    int32_t byteSize = 0;
    int32_t bindPoint = -1;
    GpuValueParameterArray members{kMemLabelDynamicArray};
};

struct ComputeKernelDesc
{
    int32_t threadGroupSize[3] = {0, 0, 0};
    // Uniforms outside any constant buffer (the location is the index).
    GpuValueParameterArray uniforms{kMemLabelDynamicArray};
};

typedef dynamic_array<ComputeConstantBufferDesc> ComputeConstantBufferDescs;

struct ComputeProgramResources
{
    dynamic_array<ComputeResourceDesc> textures{kMemLabelDynamicArray}; // unit, dimension
    dynamic_array<ComputeResourceDesc> samplers{kMemLabelDynamicArray}; // unit
    dynamic_array<ComputeResourceDesc> images{kMemLabelDynamicArray};   // unit, dimension
    dynamic_array<ComputeResourceDesc> buffers{kMemLabelDynamicArray};  // binding, counter binding, offset
};
