// Device switches the capability record has no field for; off unless a device option or
// a test turns them on before the device starts.
#pragma once

struct GLESDeviceSwitches
{
    // The blend state that writes no colour keeps the full mask and blends it away.
    bool zeroColorMaskWorkaround = false;
};

GLESDeviceSwitches& GetGLESDeviceSwitches();
