// Texture, sampler and renderbuffer operations of the OpenGL ES layer.
#include <algorithm>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/foundation/log/LogAssert.h"

namespace {
bool IsPVRTC2(int formatIndex)
{
    return formatIndex == 40 || formatIndex == 41 || formatIndex == 44 || formatIndex == 45;
}

bool IsPVRTC4(int formatIndex)
{
    return formatIndex == 42 || formatIndex == 43 || formatIndex == 46 || formatIndex == 47;
}

// Levels of a full chain for a side: halvings to 1, plus one.
int FullChainLevels(int side)
{
    int levels = 1;
    while (side > 1) {
        side >>= 1;
        ++levels;
    }
    return levels;
}

// Bytes of one compressed image: PVRTC by its minimum block extents, the rest by 4 x 4
// blocks of blockBytes.
int CompressedImageSize(int formatIndex, const GLESFormatDesc& format, int width, int height)
{
    if (IsPVRTC2(formatIndex))
        return std::max(width, 16) * std::max(height, 8) * 2 / 8;
    if (IsPVRTC4(formatIndex))
        return std::max(width, 8) * std::max(height, 8) * 4 / 8;
    return ((width + 3) / 4) * ((height + 3) / 4) * static_cast<int>(format.blockBytes);
}

// ES 2.0 takes the external format as the internal one of uncompressed images.
GLint ImageInternalFormat(const GLESApi& api, const GLESFormatDesc& format)
{
    return static_cast<GLint>(api.GetLevel() == kGLContextES20 ? format.externalFormat : format.internalFormat);
}

// Wrap, filters and anisotropy through one parameter setter (texture or sampler).
template <class Setter> void SetSampling(Setter set, int filterMode, int wrapMode, int anisotropy, bool hasMipMaps)
{
    const GraphicsCaps& caps = Caps();
    const GLint wrap = static_cast<GLint>(GLESTables::GetWrapMode(wrapMode));
    set(GL_TEXTURE_WRAP_S, wrap);
    set(GL_TEXTURE_WRAP_T, wrap);
    if (caps.has3DTextures)
        set(GL_TEXTURE_WRAP_R, wrap);
    set(GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GLESTables::GetMagFilter(filterMode)));
    set(GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GLESTables::GetMinFilter(filterMode, hasMipMaps)));
    if (anisotropy > 0 && caps.hasAnisoFilter)
        set(GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, caps.maxAnisotropy));
}

// Remembers the active unit's binding and puts it back on destruction.
class TextureBindingScope
{
public:
    TextureBindingScope(GLESApi& api, GLESName texture, int dimension)
        : m_Api(api), m_Unit(std::max(api.GetActiveTextureUnit(), 0)), m_Texture(api.GetBoundTexture(m_Unit)),
          m_Target(api.GetBoundTextureTarget(m_Unit))
    {
        m_Api.BindTextureToActiveUnit(texture, dimension);
    }
    ~TextureBindingScope() { m_Api.BindTextureToActiveUnit(m_Texture, m_Target); }

private:
    GLESApi& m_Api;
    int m_Unit;
    GLESName m_Texture;
    int m_Target;
};
} // namespace

int ComputeGLESTextureLevels(int dimension, int formatIndex, int flags, int mipCount)
{
    if (mipCount < 2)
        return mipCount;
    int block;
    if (IsPVRTC2(formatIndex))
        block = 16;
    else if (IsPVRTC4(formatIndex))
        block = dimension == 2 ? 8 : 16;
    else
        block = (flags & kGLESFormatBlock4x4) ? 4 : 1;
    const int dropped = FullChainLevels(block);
    return dropped > mipCount ? 1 : mipCount + 1 - dropped;
}

bool CheckSparseTextureSize(int tileWidth, int tileHeight, int width, int height)
{
    auto fits = [](int tile, int size) {
        if (tile == 0)
            return size == 0;
        if (tile == -1)
            return true;
        return size % tile == 0;
    };
    if (fits(tileWidth, width) && fits(tileHeight, height))
        return true;
    ErrorFormat("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; trying "
                "to create texture of size %ix%i",
                tileWidth, tileHeight, width, height);
    return false;
}

void GLESApi::ActiveTexture(int unit)
{
    if (m_CacheValid && m_ActiveTextureUnit == unit)
        return;
    m_ActiveTextureUnit = unit;
    gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
}

void GLESApi::BindTextureToActiveUnit(GLESName texture, int targetIndex)
{
    const int unit = m_ActiveTextureUnit >= 0 ? m_ActiveTextureUnit : 0;
    if (m_CacheValid && m_UnitTextures[unit] == texture)
        return;
    m_UnitTextures[unit] = texture;
    m_UnitTargets[unit] = targetIndex;
    gl.glBindTexture(m_Translate->GetTarget(targetIndex), texture);
}

void GLESApi::BindTexture(int unit, GLESName texture, int targetIndex)
{
    if (unit < 0 || unit >= kGLESMaxTextureUnits)
        return;
    ActiveTexture(unit);
    BindTextureToActiveUnit(texture, targetIndex);
}

GLESName GLESApi::GenTexture()
{
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    return texture;
}

GLESName GLESApi::CreateTexture(int dimension, int formatIndex, int mipCount, int width, int height, int depth)
{
    const GLESName texture = GenTexture();
    CreateTextureStorage(texture, dimension, formatIndex, mipCount, width, height, depth);
    return texture;
}

int GLESApi::CreateTextureStorage(GLESName texture, int dimension, int formatIndex, int mipCount, int width, int height,
                                  int depth)
{
    const GraphicsCapsGLES& gles = Caps().gles;
    const GLESFormatDesc& format = m_Translate->GetFormatDesc(formatIndex);
    const int levels = ComputeGLESTextureLevels(dimension, formatIndex, static_cast<int>(format.flags), mipCount);
    const uint32_t target = m_Translate->GetTarget(dimension);
    TextureBindingScope scope(*this, texture, dimension);

    if (gles.hasTextureStorage) {
        GLint immutable = 0;
        gl.glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        if (immutable == 1)
            return levels;
    }
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipCount < 2 ? GL_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (m_Level != kGLContextES20)
        gl.glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    if (gles.hasTextureMaxLevel)
        gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels - 1);

    const bool layered = dimension == 3 || dimension == 5;
    if (format.flags & kGLESFormatImmutable) {
        // Full-chain storage exists wherever the maximum level can be set.
        const int storageLevels = gles.hasTextureMaxLevel ? mipCount : levels;
        if (layered)
            gl.glTexStorage3D(target, storageLevels, format.internalFormat, width, height, depth);
        else
            gl.glTexStorage2D(target, storageLevels, format.internalFormat, width, height);
    } else if (format.flags & kGLESFormatCompressed) {
        // The level is defined without data; GL rejects a size that does not match.
        const int imageSize = CompressedImageSize(formatIndex, format, width, height);
        if (dimension == 2) {
            gl.glCompressedTexImage2D(target, 0, format.internalFormat, width, height, 0, imageSize, nullptr);
        } else if (dimension == 4) {
            for (int face = 0; face < 6; ++face)
                gl.glCompressedTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), 0,
                                          format.internalFormat, width, height, 0, imageSize, nullptr);
        }
    } else {
        const GLint internal = ImageInternalFormat(*this, format);
        if (dimension == 2) {
            gl.glTexImage2D(target, 0, internal, width, height, 0, format.externalFormat, format.type, nullptr);
        } else if (dimension == 4) {
            for (int face = 0; face < 6; ++face)
                gl.glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), 0, internal, width, height,
                                0, format.externalFormat, format.type, nullptr);
        } else if (layered) {
            gl.glTexImage3D(target, 0, internal, width, height, depth, 0, format.externalFormat, format.type, nullptr);
        }
        if (mipCount >= 2)
            gl.glGenerateMipmap(target);
    }
    return levels;
}

void GLESApi::UploadTexture(GLESName texture, int dimension, int faceOrSlice, int formatIndex, int level, int width,
                            int height, int depth, int imageSize, const void* data)
{
    const GLESFormatDesc& format = m_Translate->GetFormatDesc(formatIndex);
    const uint32_t target = dimension == 4 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<uint32_t>(faceOrSlice)
                                           : m_Translate->GetTarget(dimension);
    TextureBindingScope scope(*this, texture, dimension);
    const bool immutable = (format.flags & kGLESFormatImmutable) != 0;
    if (format.flags & kGLESFormatCompressed) {
        if (dimension == 5)
            gl.glCompressedTexSubImage3D(target, level, 0, 0, faceOrSlice, width, height, depth, format.internalFormat,
                                         imageSize, data);
        else if (immutable)
            gl.glCompressedTexSubImage2D(target, level, 0, 0, width, height, format.internalFormat, imageSize, data);
        else
            gl.glCompressedTexImage2D(target, level, format.internalFormat, width, height, 0, imageSize, data);
        return;
    }
    if (dimension == 5)
        gl.glTexSubImage3D(target, level, 0, 0, faceOrSlice, width, height, depth, format.externalFormat, format.type,
                           data);
    else if (dimension == 3 && immutable)
        gl.glTexSubImage3D(target, level, 0, 0, 0, width, height, depth, format.externalFormat, format.type, data);
    else if (dimension == 3)
        gl.glTexImage3D(target, level, ImageInternalFormat(*this, format), width, height, depth, 0,
                        format.externalFormat, format.type, data);
    else if (immutable)
        gl.glTexSubImage2D(target, level, 0, 0, width, height, format.externalFormat, format.type, data);
    else
        gl.glTexImage2D(target, level, ImageInternalFormat(*this, format), width, height, 0, format.externalFormat,
                        format.type, data);
}

void GLESApi::UploadTextureSubData(GLESName texture, int dimension, int formatIndex, int level, int x, int y, int z,
                                   int width, int height, int depth, int imageSize, const void* data)
{
    const GLESFormatDesc& format = m_Translate->GetFormatDesc(formatIndex);
    const uint32_t target = m_Translate->GetTarget(dimension);
    TextureBindingScope scope(*this, texture, dimension);
    if (format.flags & kGLESFormatCompressed)
        gl.glCompressedTexSubImage2D(target, level, x, y, width, height, format.internalFormat, imageSize, data);
    else if (dimension == 3)
        gl.glTexSubImage3D(target, level, x, y, z, width, height, depth, format.externalFormat, format.type, data);
    else
        gl.glTexSubImage2D(target, level, x, y, width, height, format.externalFormat, format.type, data);
}

void GLESApi::CopyImageSubData(GLESName source, int sourceDimension, int sourceLevel, int sourceX, int sourceY,
                               int sourceZ, GLESName destination, int destinationDimension, int destinationLevel,
                               int destinationX, int destinationY, int destinationZ, int width, int height, int depth,
                               int sliceCount, int levelCount)
{
    if (!Caps().gles.hasCopyImage || gl.glCopyImageSubData == nullptr || sliceCount < 1)
        return;
    const uint32_t sourceTarget = m_Translate->GetTarget(sourceDimension);
    const uint32_t destinationTarget = m_Translate->GetTarget(destinationDimension);
    for (int slice = 0; slice < sliceCount; ++slice) {
        for (int level = 0; level < levelCount; ++level) {
            const int levelDepth = destinationDimension == 3 ? std::max(depth >> level, 1) : depth;
            gl.glCopyImageSubData(source, sourceTarget, sourceLevel + level, sourceX, sourceY, sourceZ + slice,
                                  destination, destinationTarget, destinationLevel + level, destinationX, destinationY,
                                  destinationZ + slice, std::max(width >> level, 1), std::max(height >> level, 1),
                                  levelDepth);
        }
    }
}

void GLESApi::GenerateMipmaps(GLESName texture, int dimension)
{
    TextureBindingScope scope(*this, texture, dimension);
    gl.glGenerateMipmap(m_Translate->GetTarget(dimension));
}

void GLESApi::DeleteTexture(GLESName& texture)
{
    if (texture == 0 || texture == kGLInvalidName)
        return;
    const int previous = m_ActiveTextureUnit;
    const int units = std::min(std::max(Caps().maxTextureUnits, 1), kGLESMaxTextureUnits);
    for (int unit = 0; unit < units; ++unit) {
        if (m_UnitTextures[unit] == texture)
            BindTexture(unit, 0, m_UnitTargets[unit]);
    }
    if (previous >= 0)
        ActiveTexture(previous);
    gl.glDeleteTextures(1, &texture);
    texture = kGLInvalidName;
}

void GLESApi::SetTextureParams(int dimension, int filterMode, int wrapMode, int anisotropy, bool hasMipMaps,
                               int compareMode, float lodBias, int sRGBDecode)
{
    const GraphicsCaps& caps = Caps();
    const uint32_t target = m_Translate->GetTarget(dimension);
    SetSampling([&](GLenum name, GLint value) { gl.glTexParameteri(target, name, value); }, filterMode, wrapMode,
                anisotropy, hasMipMaps);
    if (caps.gles.isDesktop)
        gl.glTexParameterf(target, GL_TEXTURE_LOD_BIAS, lodBias);
    // Depth comparison is core from ES 3.0; ES 2.0 has it with the shadow-sampler extension.
    if (caps.gles.notES2 || caps.hasShadowSamplers) {
        if (compareMode == 0) {
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        } else if (compareMode == 1) {
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        }
    }
    if (caps.gles.hasSRGBDecode)
        gl.glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT,
                           static_cast<GLint>(GLESTables::GetSRGBDecode(sRGBDecode)));
}

void GLESApi::SetTextureSwizzle(int dimension, int swizzleRow)
{
    const uint32_t target = m_Translate->GetTarget(dimension);
    const uint32_t* swizzle = GLESTables::GetSwizzle(swizzleRow);
    const GLenum names[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A};
    for (int i = 0; i < 4; ++i)
        gl.glTexParameteri(target, names[i], static_cast<GLint>(swizzle[i]));
}

bool GLESApi::CreateSparseTexture(int dimension, int levels, int formatIndex, int width, int height, int& tileWidth,
                                  int& tileHeight, int& sparseLevels)
{
    const GLESFormatDesc& format = m_Translate->GetFormatDesc(formatIndex);
    const uint32_t target = m_Translate->GetTarget(dimension);
    tileWidth = tileHeight = 0;
    sparseLevels = 0;
    if (gl.glGetInternalformativ != nullptr) {
        gl.glGetInternalformativ(target, format.internalFormat, GL_VIRTUAL_PAGE_SIZE_X_ARB, 1, &tileWidth);
        gl.glGetInternalformativ(target, format.internalFormat, GL_VIRTUAL_PAGE_SIZE_Y_ARB, 1, &tileHeight);
    }
    if (!CheckSparseTextureSize(tileWidth, tileHeight, width, height))
        return false;
    gl.glTexParameteri(target, GL_TEXTURE_SPARSE_ARB, 1);
    gl.glTexStorage2D(target, levels, format.internalFormat, width, height);
    gl.glGetTexParameteriv(target, GL_NUM_SPARSE_LEVELS_ARB, &sparseLevels);
    if (sparseLevels < levels)
        TexPageCommitment(dimension, sparseLevels, 0, 0, 0, std::max(width >> sparseLevels, 1),
                          std::max(height >> sparseLevels, 1), 1, true);
    return true;
}

void GLESApi::TexPageCommitment(int dimension, int level, int x, int y, int z, int width, int height, int depth,
                                bool commit)
{
    if (gl.glTexPageCommitmentARB != nullptr)
        gl.glTexPageCommitmentARB(m_Translate->GetTarget(dimension), level, x, y, z, width, height, depth,
                                  commit ? GL_TRUE : GL_FALSE);
}

GLESName GLESApi::CreateSampler(int filterMode, int wrapMode, int anisotropy)
{
    GLuint sampler = 0;
    gl.glGenSamplers(1, &sampler);
    SetSampling([&](GLenum name, GLint value) { gl.glSamplerParameteri(sampler, name, value); }, filterMode, wrapMode,
                anisotropy, false);
    return sampler;
}

void GLESApi::DeleteSampler(GLESName& sampler)
{
    if (sampler == 0 || sampler == kGLInvalidName)
        return;
    for (GLESName& bound : m_UnitSamplers) {
        if (bound == sampler)
            bound = kGLInvalidName;
    }
    gl.glDeleteSamplers(1, &sampler);
    sampler = kGLInvalidName;
}

void GLESApi::BindSampler(int unit, GLESName sampler)
{
    if (unit < 0 || unit >= kGLESMaxTextureUnits || gl.glBindSampler == nullptr)
        return;
    if (m_CacheValid && m_UnitSamplers[unit] == sampler)
        return;
    m_UnitSamplers[unit] = sampler;
    gl.glBindSampler(static_cast<GLuint>(unit), sampler);
}

GLESName GLESApi::CreateRenderbuffer(int samples, int formatIndex, int width, int height)
{
    const GLESFormatDesc& format = m_Translate->GetFormatDesc(formatIndex);
    GLuint renderbuffer = 0;
    gl.glGenRenderbuffers(1, &renderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    if (samples > 1 && Caps().hasMultiSample && gl.glRenderbufferStorageMultisample != nullptr)
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format.internalFormat, width, height);
    else
        gl.glRenderbufferStorage(GL_RENDERBUFFER, format.internalFormat, width, height);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return renderbuffer;
}

void GLESApi::DeleteRenderbuffer(GLESName& renderbuffer)
{
    if (renderbuffer == 0 || renderbuffer == kGLInvalidName)
        return;
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.glDeleteRenderbuffers(1, &renderbuffer);
    renderbuffer = kGLInvalidName;
}
