// The OpenGL ES device's index and vertex buffers, their vertex declarations and the bone
// pose buffer of transform-feedback skinning. Buffer contents live in pooled GL buffers;
// without buffer mapping, writes go to a CPU shadow that is uploaded at the end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GPUSkinPoseBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/foundation/containers/dynamic_array.h"

class DataBufferGLES;

// Buffer mode to pooled-buffer usage.
struct IndexBufferUsageMapperGLES
{
    static int Map(int mode) { return mode >= 0 && mode <= 2 ? mode + 4 : 5; }
    static const int kInitial = 4;
};
struct VertexBufferUsageMapperGLES
{
    static int Map(int mode) { return mode >= 0 && mode <= 3 ? mode : 1; }
    static const int kInitial = 0;
};

template <class Kind, class UsageMapper> class DrawBufferGLES : public Kind
{
public:
    DrawBufferGLES() = default;
    ~DrawBufferGLES() override;
    DrawBufferGLES(const DrawBufferGLES&) = delete;
    DrawBufferGLES& operator=(const DrawBufferGLES&) = delete;

    // Stores mode, label and size, then uploads size bytes at offset 0; a mode change
    // drops the data buffer first.
    void Update(int mode, int label, size_t size, const void* data);
    // The pointer to write to, or null; size 0 means up to the end.
    void* BeginWrite(size_t offset, size_t size);
    void EndWrite(size_t bytesWritten);
    // Storage of at least the bytes, never one the GPU may still read.
    void EnsureStorage(size_t bytes);

    DataBufferGLES* GetDataBuffer() const { return m_DataBuffer; }
    int GetUsageKind() const { return m_UsageKind; }
    bool HasShadow() const { return m_Shadow.capacity() != 0; }
    size_t GetContentSize() const { return m_Size; }

private:
    void ReleaseDataBuffer();

    size_t m_Size = 0;
    DataBufferGLES* m_DataBuffer = nullptr;
    int32_t m_UsageKind = UsageMapper::kInitial;
    dynamic_array<uint8_t> m_Shadow{kMemLabelDynamicArray};
    bool m_Mapped = false;
    size_t m_WriteOffset = 0;
};

typedef DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES> IndexBufferGLES;
typedef DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES> VertexBufferGLES;
extern template class DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES>;
extern template class DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES>;

// Buffers are allocated under the device label and linked into the list head given.
IndexBufferGLES* CreateIndexBufferGLES(GfxBufferListNode& list);
VertexBufferGLES* CreateVertexBufferGLES(GfxBufferListNode& list);
void DeleteBufferGLES(GfxBuffer* buffer);

class VertexDeclarationGLES : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const VertexChannelsInfo& layout);
    VertexChannelsInfo layout;
    // Unique in the process (counted from 1), even for a declaration made where a destroyed
    // one lay: a draw keys its vertex input on it.
    uint64_t serial;
};

class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheGLES() override { ClearVertexDeclarations(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

// How a pose buffer's bone matrices reach the skinning shader: kind 0 plain uniforms, 1 a
// uniform buffer, 2 a float texture. The kind is part of the program key.
class TFMethod
{
public:
    explicit TFMethod(int methodKind) : kind(methodKind) {}
    virtual ~TFMethod() = default;
    // At least floatCount floats, 3 rows of 4 per bone.
    virtual float* MapMatrices(int floatCount) = 0;
    virtual void UploadMatrices() = 0;
    virtual void BindForDraw(int location) = 0;
    virtual void EndDraw() = 0;
    virtual bool CanHold(int boneCount) const = 0;

    int32_t kind;
};

class TransformFeedbackSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    ~TransformFeedbackSkinPoseBuffer() override;
    int GetBoneCount() const override { return boneCapacity; }

    int32_t boneCapacity = 0;
    TFMethod* method = nullptr;
};

// Null unless transform-feedback skinning is available.
GPUSkinPoseBuffer* CreateGPUSkinPoseBufferGLES();
void DeleteGPUSkinPoseBufferGLES(GPUSkinPoseBuffer* buffer);
