// Base of the devices whose state objects only keep their description (the null and the
// Metal device): one object per distinct description, kept for the device's life.
#pragma once

#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"

class GfxDeviceWithStateObjects : public GfxThreadableDevice
{
public:
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;

private:
    std::vector<std::unique_ptr<DeviceBlendState>> m_BlendStates;
    std::vector<std::unique_ptr<DeviceDepthState>> m_DepthStates;
    std::vector<std::unique_ptr<DeviceStencilState>> m_StencilStates;
    std::vector<std::unique_ptr<DeviceRasterState>> m_RasterStates;
};
