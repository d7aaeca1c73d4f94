#include "Classes/Vorla/CMVideoSampling.h"

#include <GLES3/gl3.h>

#include "Classes/Vorla/CVTextureCache.h"
#include "Classes/Vorla/GlesHelper.h"
#include "Classes/VorlaAppController.h"
#include "Platform/avfoundation/CoreMedia.h"
#include "Platform/corevideo/CoreVideo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

void VideoSamplingCreate(CMVideoSampling* sampling)
{
    sampling->cvTextureCache = nullptr;
    sampling->cvTextureCacheTexture = nullptr;
    sampling->cvImageBuffer = nullptr;
    sampling->cvTextureCache = CreateCVTextureCache();
}

void VideoSamplingRelease(CMVideoSampling* sampling)
{
    if (sampling->cvImageBuffer != nullptr) {
        CVPixelBufferRelease(sampling->cvImageBuffer);
        sampling->cvImageBuffer = nullptr;
    }
    if (sampling->cvTextureCacheTexture != nullptr) {
        ReleaseCVTexture(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
    }
    if (sampling->cvTextureCache != nullptr) {
        ReleaseCVTextureCache(sampling->cvTextureCache);
        sampling->cvTextureCache = nullptr;
    }
}

uintptr_t VideoSamplingUploadFrame(CMVideoSampling* sampling, CMSampleBuffer* sample, size_t* width, size_t* height)
{
    if (sampling->cvImageBuffer != nullptr)
        CVPixelBufferRelease(sampling->cvImageBuffer);
    sampling->cvImageBuffer = CMSampleBufferGetImageBuffer(sample);
    if (sampling->cvImageBuffer == nullptr) {
        *width = *height = 0;
        return 0;
    }
    ++sampling->cvImageBuffer->retainCount;
    *width = static_cast<size_t>(sampling->cvImageBuffer->width);
    *height = static_cast<size_t>(sampling->cvImageBuffer->height);
    if (sampling->cvTextureCacheTexture != nullptr) {
        ReleaseCVTexture(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
        FlushCVTextureCache(sampling->cvTextureCache);
    }
    if (sampling->cvTextureCache != nullptr)
        sampling->cvTextureCacheTexture = CreateTextureFromCVTextureCache(
            sampling->cvTextureCache, sampling->cvImageBuffer, uint32_t(*width), uint32_t(*height));
    const uintptr_t texture =
        sampling->cvTextureCacheTexture != nullptr ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture) : 0;
    const int api = VorlaSelectedRenderingAPI();
    if (texture != 0 && (api == apiOpenGLES2 || api == apiOpenGLES3) && IsGfxDevicePresent()) {
        GLESFunctionTable& gl = static_cast<GfxDeviceGLES&>(GetGfxDevice()).GetApi().gl;
        GLint previous = 0;
        gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        CHECK_GLES_ERROR();
        gl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        CHECK_GLES_ERROR();
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        CHECK_GLES_ERROR();
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        CHECK_GLES_ERROR();
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        CHECK_GLES_ERROR();
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        CHECK_GLES_ERROR();
        gl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        CHECK_GLES_ERROR();
    }
    return texture;
}

uintptr_t VideoSamplingCurrentTexture(CMVideoSampling* sampling)
{
    if (sampling->cvTextureCacheTexture == nullptr)
        return 0;
    return GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture);
}
