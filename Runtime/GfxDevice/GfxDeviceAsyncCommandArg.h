// The shared argument of a batch of asynchronous device commands (a render loop): reference
// counted, handed to ReleaseAsyncCommandHeader once every command of the batch has run.
#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"

namespace GfxDeviceAsyncCommand {
class Arg : public ThreadSharedObject
{
};
} // namespace GfxDeviceAsyncCommand
