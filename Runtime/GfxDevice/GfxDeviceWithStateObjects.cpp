#include "Runtime/GfxDevice/GfxDeviceWithStateObjects.h"

#include <cstring>

namespace {
// The object of the description, made the first time it is asked for.
template <class Object, class Description>
Object* FindOrAdd(std::vector<std::unique_ptr<Object>>& objects, const Description& description)
{
    for (const std::unique_ptr<Object>& object : objects) {
        if (std::memcmp(&object->sourceState, &description, sizeof(Description)) == 0)
            return object.get();
    }
    objects.push_back(std::make_unique<Object>());
    objects.back()->sourceState = description;
    return objects.back().get();
}
} // namespace

DeviceBlendState* GfxDeviceWithStateObjects::CreateBlendState(const GfxBlendState& state)
{
    return FindOrAdd(m_BlendStates, state);
}

DeviceDepthState* GfxDeviceWithStateObjects::CreateDepthState(const GfxDepthState& state)
{
    return FindOrAdd(m_DepthStates, state);
}

DeviceStencilState* GfxDeviceWithStateObjects::CreateStencilState(const GfxStencilState& state)
{
    return FindOrAdd(m_StencilStates, state);
}

DeviceRasterState* GfxDeviceWithStateObjects::CreateRasterState(const GfxRasterState& state)
{
    return FindOrAdd(m_RasterStates, state);
}
