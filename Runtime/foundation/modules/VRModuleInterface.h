// The interface a VR module would install in its module slot; no VR module exists in this
// player, so the slot stays null.
#pragma once

class IVRModule
{
public:
    virtual ~IVRModule() = default;
    // Takes the devices the VR device registry holds; the answer is the module's.
    virtual int UpdateDevices() = 0;
    // Whether a stereo camera's skybox is drawn just inside its far clip (the head-mounted
    // display's choice) instead of ten far clips wide with an infinite projection.
    virtual bool WantsSkyboxInsideFarClip() const { return false; }
};
