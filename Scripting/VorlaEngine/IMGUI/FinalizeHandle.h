// The finalizer of a managed handle on a native record: the clean-up, then the base
// finalizer whether or not the clean-up threw; the exception goes on after it.
#pragma once

#include "Platform/tarnic/TarnicObject.h"

namespace VorlaEngine {

template <class F> void FinalizeHandle(System::Object& handle, F cleanup)
{
    try {
        cleanup();
    } catch (...) {
        handle.System::Object::Finalize();
        throw;
    }
    handle.System::Object::Finalize();
}

} // namespace VorlaEngine
