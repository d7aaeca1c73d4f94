#include "Runtime/GfxDevice/VertexFormat.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexData.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {

uint32_t DefaultStreamChannels()
{
    return static_cast<uint32_t>(GetGraphicsCapabilities().requiredVertexChannels);
}

// Normal and tangent come from default stream kind 1, every other channel from kind 0.
int DefaultStreamKind(int channel)
{
    return channel == kShaderChannelNormal || channel == kShaderChannelTangent ? 1 : 0;
}

bool IsTexCoordChannel(int channel)
{
    return channel >= kShaderChannelTexCoord0 && channel <= kShaderChannelTexCoord3;
}

// 1 + the highest stream of a present channel; 1 when none is present.
int StreamCount(const VertexChannelsInfo& layout)
{
    int highest = 0;
    for (const ChannelInfo& info : layout.channels) {
        if (info.dimension != 0)
            highest = std::max<int>(highest, info.stream);
    }
    return highest + 1;
}

uint32_t LayoutChannelMask(const VertexChannelsInfo& layout)
{
    uint32_t mask = 0;
    for (int c = 0; c < kShaderChannelCount; ++c) {
        if (layout.channels[c].dimension != 0)
            mask |= 1u << c;
    }
    return mask;
}

// The live formats, linked through their own members; made on first use (formats are made
// by static initialisers of other files) and never freed (formats may outlive the statics).
struct LiveFormats
{
    Mutex lock;
    VertexFormat* first = nullptr;
};

LiveFormats& GetLiveFormats()
{
    static LiveFormats* live = new LiveFormats;
    return *live;
}

} // namespace

VertexFormat::VertexFormat(uint32_t id, const VertexChannelsInfo& layout, bool useRealDevice)
    : m_ID(id), m_ChannelMask(LayoutChannelMask(layout)), m_Layout(layout), m_UseRealDevice(useRealDevice)
{
    LiveFormats& live = GetLiveFormats();
    MutexAutoLock lock(live.lock);
    m_NextLive = live.first;
    if (m_NextLive != nullptr)
        m_NextLive->m_PreviousLive = this;
    live.first = this;
}

VertexFormat::~VertexFormat()
{
    {
        LiveFormats& live = GetLiveFormats();
        MutexAutoLock lock(live.lock);
        (m_PreviousLive != nullptr ? m_PreviousLive->m_NextLive : live.first) = m_NextLive;
        if (m_NextLive != nullptr)
            m_NextLive->m_PreviousLive = m_PreviousLive;
    }
    FreeTables(m_Cache.load(std::memory_order_relaxed));
}

void VertexFormat::FreeTables(CacheTable* table)
{
    while (table != nullptr) {
        CacheTable* replaced = table->replaced;
        VorlaDelete(table, kMemLabelVertexData);
        table = replaced;
    }
}

VertexFormat::CacheEntry* VertexFormat::CacheTable::LowerBound(uint64_t key)
{
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const CacheEntry& entry, uint64_t k) { return entry.key < k; });
}

const VertexFormat::CacheEntry* VertexFormat::Find(CacheTable* table, uint64_t key)
{
    if (table == nullptr)
        return nullptr;
    const CacheEntry* found = table->LowerBound(key);
    return found != table->entries.end() && found->key == key ? found : nullptr;
}

void VertexFormat::Publish(CacheTable* table)
{
    table->replaced = m_Cache.load(std::memory_order_relaxed);
    m_Cache.store(table, std::memory_order_release);
}

VertexDeclaration* VertexFormat::GetVertexDeclaration(uint32_t requestedChannels, const VertexFormat* second)
{
    const uint32_t channels = requestedChannels & (m_ChannelMask | DefaultStreamChannels() | kTexCoordShaderChannels);
    const uint64_t key = second != nullptr ? static_cast<uint64_t>(second->m_ID) << 32 | channels : channels;
    // A device may answer null (it makes no declarations): that answer is kept as well, or
    // every draw would publish one more table.
    if (const CacheEntry* cached = Find(m_Cache.load(std::memory_order_acquire), key))
        return cached->declaration;
    MutexAutoLock lock(m_CacheLock);
    // Made by another thread since the look above?
    CacheTable* current = m_Cache.load(std::memory_order_relaxed);
    if (const CacheEntry* cached = Find(current, key))
        return cached->declaration;
    if (!IsGfxDevicePresent())
        return nullptr;
    VertexDeclaration* declaration = CreateVertexDeclaration(*this, channels, second);
    CacheTable* table = VorlaNew<CacheTable>(kMemLabelVertexData);
    if (current != nullptr)
        table->entries = current->entries;
    table->entries.insert(table->LowerBound(key), CacheEntry{key, declaration});
    Publish(table);
    return declaration;
}

void VertexFormat::ClearDeclarationCache()
{
    MutexAutoLock lock(m_CacheLock);
    // Nothing reads the tables now, the replaced ones included: all of them go, so a device
    // made and destroyed again and again leaves no tables behind.
    FreeTables(m_Cache.exchange(nullptr, std::memory_order_acq_rel));
}

void VertexFormat::ClearAllDeclarationCaches()
{
    LiveFormats& live = GetLiveFormats();
    MutexAutoLock lock(live.lock);
    for (VertexFormat* format = live.first; format != nullptr; format = format->m_NextLive)
        format->ClearDeclarationCache();
}

size_t VertexFormat::CountCacheTables() const
{
    size_t count = 0;
    for (const CacheTable* table = m_Cache.load(std::memory_order_acquire); table != nullptr; table = table->replaced)
        ++count;
    return count;
}

VertexChannelsInfo VertexFormat::BuildDeclarationLayout(const VertexFormat& format, uint32_t channels,
                                                        const VertexFormat* second)
{
    int nextStream = StreamCount(format.m_Layout);
    VertexChannelsInfo secondLayout;
    if (second != nullptr) {
        secondLayout = second->m_Layout;
        for (ChannelInfo& info : secondLayout.channels) {
            if (info.dimension != 0)
                info.stream = static_cast<uint8_t>(info.stream + nextStream);
        }
        nextStream += StreamCount(second->m_Layout);
    }
    const uint32_t defaultChannels = DefaultStreamChannels();
    VertexChannelsInfo out;
    int defaultStream[2] = {-1, -1};
    const ChannelInfo* lastTexCoord = nullptr;
    for (int c = 0; c < kShaderChannelCount && (1u << c) <= channels; ++c) {
        const bool inSecond = second != nullptr && secondLayout.channels[c].dimension != 0;
        const ChannelInfo& source = inSecond ? secondLayout.channels[c] : format.m_Layout.channels[c];
        const bool present = source.dimension != 0;
        if (channels >> c & 1u) {
            if (present) {
                out.channels[c] = source;
            } else if (IsTexCoordChannel(c) && lastTexCoord != nullptr) {
                // A missing texture coordinate reads the nearest lower set.
                out.channels[c] = *lastTexCoord;
            } else if (defaultChannels >> c & 1u) {
                const int kind = DefaultStreamKind(c);
                if (defaultStream[kind] < 0)
                    defaultStream[kind] = nextStream++;
                ChannelInfo& info = out.channels[c];
                info.stream = static_cast<uint8_t>(defaultStream[kind]);
                info.offset = c == kShaderChannelNormal || c == kShaderChannelColor ? 0 : 4;
                info.format = kChannelFormatUNorm8;
                info.dimension = 4;
            }
        }
        if (IsTexCoordChannel(c) && present)
            lastTexCoord = &source;
    }
    return out;
}

VertexDeclaration* VertexFormat::CreateVertexDeclaration(const VertexFormat& format, uint32_t channels,
                                                         const VertexFormat* second)
{
    const VertexChannelsInfo layout = BuildDeclarationLayout(format, channels, second);
    // Until a threaded client exists the device behind it is the current device.
    GfxDevice& device = format.m_UseRealDevice ? GetUnderlyingGfxDevice() : GetGfxDevice();
    return device.GetVertexDeclaration(layout);
}

void VertexFormat::AddDefaultStreams(GfxDevice& device, MeshDrawBuffers& buffers, uint32_t vertexCount,
                                     uint32_t shaderChannels, uint32_t meshChannels)
{
    const uint32_t missing = shaderChannels & ~meshChannels & DefaultStreamChannels();
    bool added[2] = {false, false};
    for (int channel = 0; channel < kShaderChannelCount && (1u << channel) <= missing; ++channel) {
        if ((missing & (1u << channel)) == 0)
            continue;
        const int kind = DefaultStreamKind(channel);
        if (added[kind])
            continue;
        added[kind] = true;
        if (buffers.streamCount >= MeshDrawBuffers::kMaxStreams) {
            ErrorString("Too many vertex streams: a default vertex stream does not fit the draw");
            continue;
        }
        VertexStreamSource& stream = buffers.streams[buffers.streamCount++];
        stream.buffer = device.GetDefaultVertexBuffer(kind, static_cast<int>(vertexCount), &stream.stride);
    }
}

void VertexFormat::AddDefaultStreams(GfxDevice& device, MeshDrawBuffers& buffers, const DrawBuffersRange& range,
                                     uint32_t shaderChannels, uint32_t meshChannels)
{
    AddDefaultStreams(device, buffers, range.baseVertex + range.firstVertex + range.vertexCount, shaderChannels,
                      meshChannels);
}
