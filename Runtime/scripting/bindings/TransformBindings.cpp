// Internal calls of VorlaEngine.Transform.
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

void Transform_INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* value)
{
    *value = ManagedToNativeOrThrow<Transform>(self).GetLocalPosition();
}

void Transform_INTERNAL_set_localPosition(ScriptingObjectPtr self, const Vector3f* value)
{
    ManagedToNativeOrThrow<Transform>(self).SetLocalPosition(*value);
}

} // namespace

void RegisterTransformBindings()
{
    RegisterInternalCall("VorlaEngine.Transform::INTERNAL_get_localPosition",
                         reinterpret_cast<const void*>(&Transform_INTERNAL_get_localPosition));
    RegisterInternalCall("VorlaEngine.Transform::INTERNAL_set_localPosition",
                         reinterpret_cast<const void*>(&Transform_INTERNAL_set_localPosition));
}
