#include "Runtime/meshes/StaticVertexFormat.h"

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"

namespace {

constinit StaticVertexFormatRegistry s_Registry = {};

} // namespace

void StaticVertexFormat::Register(StaticVertexFormat& record, uint32_t channelMask)
{
    s_Registry.Register(record, channelMask);
}

bool StaticVertexFormatRegistry::Register(StaticVertexFormat& record, uint32_t channelMask)
{
    record.channelMask = channelMask;
    record.format = nullptr;
    if (m_Count >= kMaxRecords) {
        ErrorString("Too many static vertex formats: the registration is refused and its format stays null");
        return false;
    }
    m_Records[m_Count++] = &record;
    return true;
}

void StaticVertexFormatRegistry::Resolve(MeshVertexFormatManager& manager)
{
    for (int i = 0; i < m_Count; ++i) {
        StaticVertexFormat& record = *m_Records[i];
        VertexChannelsInfo layout;
        BuildChannelLayoutFromMask(record.channelMask, kDefaultChannelFormats, layout.channels);
        record.format = manager.GetVertexFormat(layout);
    }
}

StaticVertexFormatRegistry& GetStaticVertexFormatRegistry()
{
    return s_Registry;
}

void InitializeStaticVertexFormats()
{
    s_Registry.Resolve(GetMeshVertexFormatManager());
}
