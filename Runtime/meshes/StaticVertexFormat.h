// Fixed vertex layouts that engine modules write themselves: each module declares a
// record per layout, registered by a static initialiser; graphics start-up resolves
// them to vertex formats (default formats, every channel in stream 0).
#pragma once

#include <cstdint>

class VertexFormat;
class MeshVertexFormatManager;

struct StaticVertexFormat
{
    uint32_t channelMask = 0;
    VertexFormat* format = nullptr; // null until graphics start-up

    StaticVertexFormat() = default;
    // Declares and registers a record: a module's static StaticVertexFormat s_Format(13).
    explicit StaticVertexFormat(uint32_t mask) { Register(*this, mask); }
    StaticVertexFormat(const StaticVertexFormat&) = delete;
    StaticVertexFormat& operator=(const StaticVertexFormat&) = delete;

    VertexFormat* Get() const { return format; }

    // Stores the mask, clears the format and appends the record to the engine's registry.
    static void Register(StaticVertexFormat& record, uint32_t channelMask);
};

// A table of up to 20 records in registration order. A further registration is refused
// with an error; its record keeps a null format.
class StaticVertexFormatRegistry
{
public:
    enum
    {
        kMaxRecords = 20
    };

    bool Register(StaticVertexFormat& record, uint32_t channelMask);
    // Resolves every record, in registration order, to the format of its default layout.
    void Resolve(MeshVertexFormatManager& manager);
    int GetCount() const { return m_Count; }

    // Zero-initialised, so that static initialisers of any order can register.
    StaticVertexFormat* m_Records[kMaxRecords];
    int m_Count;
};

StaticVertexFormatRegistry& GetStaticVertexFormatRegistry();

// Called once by the engine's graphics start-up.
void InitializeStaticVertexFormats();
