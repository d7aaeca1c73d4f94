#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

void RegisterAllInternalCalls()
{
    RegisterComponentBindings();
    RegisterTextAssetBindings();
    RegisterTransformBindings();
}
