// Internal calls of VorlaEngine.WWW: the handle's m_Ptr holds one reference to the engine's
// web request. DestroyWWW takes the request out of the handle before releasing it, so a
// second call finds none and does nothing.
#include <cstdint>

#include "Runtime/network/web/WWW.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

void WWW_DestroyWWW(ScriptingObjectPtr self, int32_t cancel)
{
    if (self == nullptr)
        ThrowManagedNullReferenceException("GetRef");
    WWW*& slot = *static_cast<WWW**>(ManagedObjectUnbox(self));
    WWW* request = slot;
    slot = nullptr;
    if (request != nullptr)
        WWW::DestroyWWW(request, ManagedBoolean(cancel));
}

} // namespace

void RegisterWWWBindings()
{
    RegisterBinding("VorlaEngine.WWW::DestroyWWW", &WWW_DestroyWWW);
}
