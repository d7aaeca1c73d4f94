// System.GC: the collector's face for managed code.
#pragma once

#include "Platform/tarnic/TarnicObject.h"
#include "Platform/tarnic/TarnicRef.h"

namespace System {

class GC : public Object
{
    TARNIC_CLASS(GC, Object)

    // The collector will not run the object's finaliser; a null object raises
    // System.ArgumentNullException.
    static void SuppressFinalize(Ref<Object> obj);
};

} // namespace System
