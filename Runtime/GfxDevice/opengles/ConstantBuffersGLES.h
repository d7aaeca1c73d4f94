// The uniform buffers of the bound programs: a CPU copy per buffer, uploaded once per
// commit when it changed, into a pooled GL buffer that is swapped for a fresh one while
// the GPU may still read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"

class ConstantBuffersGLES
{
public:
    struct Item
    {
        uint8_t* data = nullptr;
        DataBufferGLES* buffer = nullptr;
        int16_t binding = -1;
        bool dirty = false;
    };

    ConstantBuffersGLES() = default;
    ~ConstantBuffersGLES();
    ConstantBuffersGLES(const ConstantBuffersGLES&) = delete;
    ConstantBuffersGLES& operator=(const ConstantBuffersGLES&) = delete;

    // A buffer of (name id, size); an existing one takes the data (when given) instead.
    void Add(int nameID, int size, const void* data);
    // Index of the buffer or -1; a binding point of 0 or more is stored with it.
    int FindAndBind(int nameID, int binding, int size);
    void ResetBindings()
    {
        for (Item& item : m_Items)
            item.binding = -1;
    }
    void SetBytes(int index, int offset, const void* data, int length);
    // Uploads the dirty buffers and binds those with a binding point.
    void Commit()
    {
        if (!m_Items.empty())
            CommitItems();
    }
    inline void MarkUsed();
    void Clear();

    size_t GetCount() const { return m_Items.size(); }
    const Item& GetItem(int index) const { return m_Items[static_cast<size_t>(index)]; }

private:
    void CommitItems();

    // The whole name id and the whole size: a block of 65,536 bytes or more, or two names
    // that agree in their low bits, never share a key.
    static uint64_t MakeKey(int nameID, int size)
    {
        return static_cast<uint64_t>(static_cast<uint32_t>(nameID)) | (static_cast<uint64_t>(size) << 32);
    }
    static int SizeOfKey(uint64_t key) { return static_cast<int>(key >> 32); }

    std::vector<uint64_t, LabelledStlAllocator<uint64_t, kMemLabelGfxDevice>> m_Keys;
    std::vector<Item, LabelledStlAllocator<Item, kMemLabelGfxDevice>> m_Items;
};

void ConstantBuffersGLES::MarkUsed()
{
    for (Item& item : m_Items) {
        if (item.binding >= 0)
            item.buffer->MarkUsed();
    }
}
