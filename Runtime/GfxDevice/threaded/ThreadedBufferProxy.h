#pragma once

#include "Runtime/GfxDevice/threaded/ThreadedDeviceRecords.h"

// The client's proxy behind a buffer it handed out.
inline ThreadedBuffer* Proxy(GfxBuffer* buffer)
{
    return static_cast<ThreadedBuffer*>(buffer);
}
