#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

void RegisterAllInternalCalls()
{
    RegisterComponentBindings();
    RegisterScriptBehaviourBindings();
    RegisterTextAssetBindings();
    RegisterTransformBindings();
}
