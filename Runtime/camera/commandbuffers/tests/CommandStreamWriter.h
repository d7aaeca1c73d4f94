// Writes command streams in the buffers' format, as a recorder would: each command's id at
// a 4-byte boundary and its zeroed record at the next 4- or 8-byte boundary, then the
// record's fields by offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/camera/commandbuffers/RenderingCommandBuffer.h"

class StreamWriter
{
public:
    explicit StreamWriter(RenderingCommandBuffer& buffer) : m_Bytes(buffer.GetCommands()) {}

    void Command(uint32_t id, size_t recordAlign)
    {
        Pad(4);
        Append(&id, sizeof(id));
        Pad(recordAlign);
    }
    template <class T> void Value(const T& value) { Append(&value, sizeof(T)); }
    // A command with its record of `size` zero bytes; the record's offset.
    size_t Record(uint32_t id, size_t recordAlign, size_t size)
    {
        Command(id, recordAlign);
        const size_t record = m_Bytes.size();
        for (size_t i = 0; i < size; ++i)
            m_Bytes.push_back(0);
        return record;
    }
    template <class T> void Put(size_t record, size_t offset, const T& value)
    {
        std::memcpy(m_Bytes.data() + record + offset, &value, sizeof(T));
    }

    void GlobalFloat(int32_t property, float value)
    {
        Command(kCommandSetGlobalFloat, 4);
        Value(property);
        Value(value);
    }
    // A target identifier at the record's offset.
    void Target(size_t record, size_t offset, int32_t instanceID, int32_t type, int32_t property)
    {
        Put(record, offset, instanceID);
        Put(record, offset + 4, type);
        Put(record, offset + 8, property);
    }
    void SetRenderTarget(int32_t instanceID, int32_t type, int32_t property)
    {
        const size_t record = Record(kCommandSetRenderTarget, 8, 32);
        Target(record, 0, instanceID, type, property);
        Put(record, 16, int32_t(-1)); // every cube face
    }
    void Clear(uint32_t flags, float r, float g, float b, float a)
    {
        const size_t record = Record(kCommandClearTargets, 4, 28);
        const float colour[4] = {r, g, b, a};
        std::memcpy(m_Bytes.data() + record, colour, sizeof(colour));
        Put(record, 16, flags);
        Put(record, 20, 1.0f);
    }
    void Acquire(int32_t property, int32_t width, int32_t height)
    {
        const size_t record = Record(kCommandAcquireTemporaryTarget, 8, 40);
        Put(record, 0, property);
        Put(record, 4, width);
        Put(record, 8, height);
        Put(record, 20, int32_t(1)); // bilinear
        Put(record, 28, int32_t(1)); // one sample
    }
    void Release(int32_t property)
    {
        Command(kCommandReleaseTemporaryTarget, 4);
        Value(property);
    }
    void PluginEvent(void (*callback)(int), int32_t eventID)
    {
        const size_t record = Record(kCommandPluginEvent, 8, 16);
        Put(record, 0, callback);
        Put(record, 8, eventID);
    }
    void DrawRenderer(int32_t renderer, int32_t material, int16_t subset, int16_t pass)
    {
        const size_t record = Record(kCommandDrawRenderer, 8, 40);
        Put(record, 0, renderer);
        Put(record, 4, material);
        Put(record, 8, subset);
        Put(record, 10, pass);
    }

private:
    void Pad(size_t alignment)
    {
        while (m_Bytes.size() % alignment != 0)
            m_Bytes.push_back(0);
    }
    void Append(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            m_Bytes.push_back(bytes[i]);
    }
    dynamic_array<uint8_t>& m_Bytes;
};
