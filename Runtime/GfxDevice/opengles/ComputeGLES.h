// Compute on the OpenGL ES device: compute buffers with their atomic counters, compute
// programs, and the binding records the compute operations take.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GLESHeaders.h"

class DataBufferGLES;

// Flags of a compute buffer: bit 1 append, bit 2 counter.
const uint32_t kComputeBufferAppend = 1u << 1;
const uint32_t kComputeBufferCounter = 1u << 2;
// Bytes of the shared atomic-counter table and its 4-byte slots.
const int kComputeCounterTableBytes = 1024;
const int kComputeCounterSlots = kComputeCounterTableBytes / 4;
const int kRandomWriteTargetCount = 8;

struct ComputeBufferGLES
{
    DataBufferGLES* buffer = nullptr;
    DataBufferGLES* counterBuffer = nullptr; // append and counter buffers only
    uint64_t count = 0;
    uint64_t stride = 0;
    uint32_t flags = 0;
    uint64_t lastWrite = 0;
    int32_t counterBinding = -1;
    int32_t counterOffset = 0;
    int32_t counterSlot = -1;
    uint64_t counterLastWrite = 0;
};

struct ComputeProgramGLES
{
    GLESName program = 0;
};

// One texture a compute kernel samples.
struct ComputeTextureBindingGLES
{
    TextureID texture;
    int32_t unit;
    int32_t sampler;
    int32_t dimension;
};

// One compute buffer a kernel reads or writes, with its counter placement (-1 for none).
struct ComputeBufferBindingGLES
{
    ComputeBufferID buffer;
    int32_t binding;
    int32_t counterBinding;
    int32_t counterOffset;
};

// One random-write entry of a kernel: a negative binding is an image texture at
// (binding & 0x7FFFFFFF), any other a storage buffer.
struct ComputeTargetBindingGLES
{
    int32_t id; // texture id or compute buffer handle
    int32_t binding;
    int32_t counterBinding;
    int32_t counterOffset;
};
