// Video frames to engine textures through the CoreVideo texture cache: a sampling record
// holds the cache, the texture of the last uploaded frame and that frame's pixel buffer.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct CMSampleBuffer;
struct CVPixelBuffer;

struct CMVideoSampling
{
    void* cvTextureCache;         // owned
    void* cvTextureCacheTexture;  // owned
    CVPixelBuffer* cvImageBuffer; // owned
};

// Clears the record and makes its cache (null when none can be made).
void VideoSamplingCreate(CMVideoSampling* sampling);
// Releases the image buffer, the texture and the cache, each when set.
void VideoSamplingRelease(CMVideoSampling* sampling);
// The sample's frame as the current texture (a GL name, or a Metal texture's address):
// width and height are the frame's; 0 when no texture was made. Under OpenGL ES the
// texture samples linearly and clamps to its edges.
uintptr_t VideoSamplingUploadFrame(CMVideoSampling* sampling, CMSampleBuffer* sample, size_t* width, size_t* height);
// The texture of the last uploaded frame; 0 when none.
uintptr_t VideoSamplingCurrentTexture(CMVideoSampling* sampling);
