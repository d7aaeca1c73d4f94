#include "Runtime/textures/render/RenderTexturePool.h"

#include <cstdio>
#include <new>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/pool/MemoryPool.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/textures/render/RenderTexture.h"

namespace {
RenderTexturePool* s_Pool = nullptr;
// The fixed-block pools of the records ("mempoolalloc"), made on first use and freed with
// the global pool.
MemoryPool* s_RecordPool = nullptr;
MemoryPool* s_NodePool = nullptr;
size_t s_NodeBlockSize = 0;
constexpr int kBubbleSize = 0x8000;

void DestroyTemporary(int32_t instanceID)
{
    if (Object* object = Object::IDToPointer(instanceID))
        DestroyObjectImmediate(object);
}
} // namespace

template <class T> T* RenderTexturePool::PoolAllocator<T>::allocate(size_t count)
{
    // The taken map allocates one node at a time; its first node size sets the block size.
    if (count != 1 || (s_NodePool != nullptr && sizeof(T) > s_NodeBlockSize))
        return static_cast<T*>(VORLA_MALLOC_ALIGNED(kMemLabelPoolAlloc, sizeof(T) * count, alignof(T)));
    if (s_NodePool == nullptr) {
        s_NodeBlockSize = sizeof(T);
        s_NodePool =
            VorlaNew<MemoryPool>(kMemLabelPoolAlloc, static_cast<int32_t>(sizeof(T)), kBubbleSize, kMemLabelPoolAlloc);
    }
    T* block = static_cast<T*>(s_NodePool->Allocate());
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

template <class T> void RenderTexturePool::PoolAllocator<T>::deallocate(T* pointer, size_t count)
{
    if (count != 1 || s_NodePool == nullptr || sizeof(T) > s_NodeBlockSize)
        VORLA_FREE(kMemLabelPoolAlloc, pointer);
    else
        s_NodePool->Deallocate(pointer);
}

MemoryPool& RenderTexturePool::RecordPool()
{
    if (s_RecordPool == nullptr)
        s_RecordPool = VorlaNew<MemoryPool>(kMemLabelPoolAlloc, static_cast<int32_t>(sizeof(FreeRecord)), kBubbleSize,
                                            kMemLabelPoolAlloc);
    return *s_RecordPool;
}

void RenderTexturePool::InitializeClass()
{
    if (s_Pool == nullptr)
        s_Pool = VorlaNew<RenderTexturePool>(kMemLabelRenderer);
}

void RenderTexturePool::CleanupClass()
{
    VorlaDelete(s_Pool, kMemLabelRenderer);
    s_Pool = nullptr;
    VorlaDelete(s_RecordPool, kMemLabelPoolAlloc);
    s_RecordPool = nullptr;
    VorlaDelete(s_NodePool, kMemLabelPoolAlloc);
    s_NodePool = nullptr;
    s_NodeBlockSize = 0;
}

RenderTexturePool* GetRenderTexturePoolPtr()
{
    return s_Pool;
}

RenderTexturePool& GetRenderTexturePool()
{
    return *s_Pool;
}

RenderTexturePool::RenderTexturePool() = default;

RenderTexturePool::~RenderTexturePool()
{
    while (m_FreeHead != nullptr)
        RemoveFree(m_FreeHead);
    m_Taken.clear();
}

void RenderTexturePool::RemoveFree(FreeRecord* record)
{
    if (record->previous != nullptr)
        record->previous->next = record->next;
    else
        m_FreeHead = record->next;
    if (record->next != nullptr)
        record->next->previous = record->previous;
    else
        m_FreeTail = record->previous;
    --m_FreeCount;
    RecordPool().Deallocate(record);
}

RenderTexture* RenderTexturePool::GetTemporary(int width, int height, int depthFormat, int colorFormat, int flags,
                                               int readWrite, int vrUsage, int antiAliasing)
{
    GfxDevice* device = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    const int defaultHDR = device != nullptr ? device->GetDefaultHDRRTFormat() : 2;
    if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = defaultHDR;
    else if (colorFormat == kRTFormatDefault)
        colorFormat = device != nullptr ? device->GetDefaultRTFormat() : 0;
    const bool sRGB = readWrite != 1 && GetActiveColorSpace() == 1 && colorFormat != defaultHDR;
    const bool cube = (flags & kRTPoolCube) != 0;

    if (width < 1 || height < 1) {
        RectInt viewport;
        const RenderTextureCameraHooks& hooks = GetRenderTextureCameraHooks();
        if (cube || hooks.currentCameraViewport == nullptr || !hooks.currentCameraViewport(viewport))
            return nullptr;
        width = width < 0 ? viewport.width / -width : viewport.width;
        height = height < 0 ? viewport.height / -height : viewport.height;
    }
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
        return nullptr;
    if (cube && (width != height || width < 1 || (width & (width - 1)) != 0))
        return nullptr;

    TemporaryDescription description = {};
    description.depthFormat = depthFormat;
    description.colorFormat = colorFormat;
    description.dimension = cube ? kTexDimCube : kTexDim2D;
    description.sRGB = sRGB ? 1 : 0;
    description.vrUsage = vrUsage;
    description.antiAliasing = antiAliasing;
    description.depthOption = (flags & kRTPoolDepthOption) ? 1 : 0;
    description.width = width;
    description.height = height;

    for (FreeRecord* record = m_FreeHead; record != nullptr; record = record->next) {
        if (!(record->description == description))
            continue;
        RenderTexture* texture = dynamic_cast<RenderTexture*>(PPtrToObject(record->instanceID));
        if (texture == nullptr)
            continue;
        m_Taken[record->instanceID] = description;
        RemoveFree(record);
        texture->GetSettings() = GLTextureSettings();
        texture->GetSettings().m_WrapMode = 1;
        texture->GetSettings().m_Aniso = 0;
        texture->ApplySettings();
        texture->SetCreatedFromScript((flags & kRTPoolForScript) != 0);
        if (flags & kRTPoolForScript)
            texture->DiscardContents();
        texture->CorrectVerticalTexelSize(true);
        return texture;
    }

    ++m_CreatedCount;
    RenderTexture* texture = static_cast<RenderTexture*>(
        CreateObjectByClassID(RenderTexture::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(61);
    char name[64];
    std::snprintf(name, sizeof(name), "TempBuffer %d %ix%i", m_CreatedCount, width, height);
    texture->SetName(name);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(description.dimension);
    texture->SetSRGBReadWrite(sRGB);
    texture->SetVRUsage(vrUsage);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetDepthOptionFlag(description.depthOption != 0);
    texture->AwakeAfterLoad(4);
    if (!(flags & kRTPoolForScript))
        texture->Create();
    m_Taken[texture->GetInstanceID()] = description;
    return texture;
}

void RenderTexturePool::ReleaseTemporary(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    const TakenMap::iterator it = m_Taken.find(texture->GetInstanceID());
    if (it == m_Taken.end()) {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer",
                          texture->GetInstanceID());
        return;
    }
    FreeRecord* record = static_cast<FreeRecord*>(RecordPool().Allocate());
    if (record == nullptr)
        return;
    record->previous = m_FreeTail;
    record->next = nullptr;
    record->lastUsedFrame = m_FrameCounter;
    record->instanceID = it->first;
    record->description = it->second;
    if (m_FreeTail != nullptr)
        m_FreeTail->next = record;
    else
        m_FreeHead = record;
    m_FreeTail = record;
    ++m_FreeCount;
    m_Taken.erase(it);
}

void RenderTexturePool::TextureDestroyed(int32_t instanceID)
{
    if (m_Taken.erase(instanceID) != 0)
        return;
    for (FreeRecord* record = m_FreeHead; record != nullptr; record = record->next) {
        if (record->instanceID == instanceID) {
            RemoveFree(record);
            return;
        }
    }
}

void RenderTexturePool::GarbageCollect(int maxAge)
{
    ++m_FrameCounter;
    FreeRecord* record = m_FreeHead;
    while (record != nullptr) {
        FreeRecord* next = record->next;
        const int age = m_FrameCounter - record->lastUsedFrame;
        if (age > maxAge || age < 0) {
            const int32_t id = record->instanceID;
            RemoveFree(record);
            DestroyTemporary(id);
        }
        record = next;
    }
}

void RenderTexturePool::ReleaseAll()
{
    TakenMap taken;
    taken.swap(m_Taken);
    for (const auto& entry : taken)
        DestroyTemporary(entry.first);
    taken.clear();
    while (m_FreeHead != nullptr) {
        const int32_t id = m_FreeHead->instanceID;
        RemoveFree(m_FreeHead);
        DestroyTemporary(id);
    }
}
