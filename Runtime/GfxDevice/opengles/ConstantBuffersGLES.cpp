#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"

#include <cstring>

#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/foundation/memory/MemoryManager.h"

ConstantBuffersGLES::~ConstantBuffersGLES()
{
    Clear();
}

void ConstantBuffersGLES::Add(int nameID, int size, const void* data)
{
    if (size < 0)
        return;
    const uint64_t key = MakeKey(nameID, size);
    for (size_t i = 0; i < m_Keys.size(); ++i) {
        if (m_Keys[i] != key)
            continue;
        if (data != nullptr) {
            std::memcpy(m_Items[i].data, data, static_cast<size_t>(size));
            m_Items[i].dirty = true;
        }
        return;
    }
    Item item;
    item.data = static_cast<uint8_t*>(VORLA_MALLOC(kMemLabelGfxDevice, static_cast<size_t>(size > 0 ? size : 1)));
    if (data != nullptr)
        std::memcpy(item.data, data, static_cast<size_t>(size));
    else
        std::memset(item.data, 0, static_cast<size_t>(size));
    item.dirty = true;
    item.buffer = BufferManagerGLES::Get().AcquireBuffer(size, kDataBufferUsageUniform, false);
    m_Items.push_back(item);
    m_Keys.push_back(key);
}

int ConstantBuffersGLES::FindAndBind(int nameID, int binding, int size)
{
    const uint64_t key = MakeKey(nameID, size);
    for (size_t i = 0; i < m_Keys.size(); ++i) {
        if (m_Keys[i] != key)
            continue;
        if (binding >= 0)
            m_Items[i].binding = static_cast<int16_t>(binding);
        return static_cast<int>(i);
    }
    return -1;
}

void ConstantBuffersGLES::SetBytes(int index, int offset, const void* data, int length)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Items.size() || offset < 0 || length <= 0 ||
        offset + length > SizeOfKey(m_Keys[static_cast<size_t>(index)]))
        return;
    Item& item = m_Items[static_cast<size_t>(index)];
    uint8_t* at = item.data + offset;
    if (length == 4) {
        uint32_t now, next;
        std::memcpy(&now, at, 4);
        std::memcpy(&next, data, 4);
        if (now == next)
            return;
        std::memcpy(at, &next, 4);
    } else {
        if (std::memcmp(at, data, static_cast<size_t>(length)) == 0)
            return;
        std::memcpy(at, data, static_cast<size_t>(length));
    }
    item.dirty = true;
}

void ConstantBuffersGLES::CommitItems()
{
    BufferManagerGLES& manager = BufferManagerGLES::Get();
    for (size_t i = 0; i < m_Items.size(); ++i) {
        Item& item = m_Items[i];
        const int size = SizeOfKey(m_Keys[i]);
        if (item.dirty && item.buffer->IsInFlight()) {
            item.buffer->Release();
            item.buffer = manager.AcquireBuffer(size, kDataBufferUsageUniform, false);
        }
        if (item.dirty)
            item.buffer->Update(0, size, item.data);
        if (item.binding >= 0)
            GetCurrentGLESApi()->BindUniformBuffer(item.binding, item.buffer->GetName());
        item.dirty = false;
    }
}

void ConstantBuffersGLES::Clear()
{
    for (Item& item : m_Items) {
        VORLA_FREE(kMemLabelGfxDevice, item.data);
        if (item.buffer != nullptr)
            item.buffer->Release();
    }
    m_Items.clear();
    m_Keys.clear();
}
