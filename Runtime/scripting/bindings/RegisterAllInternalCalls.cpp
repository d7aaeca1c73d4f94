#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

void RegisterAllInternalCalls()
{
    RegisterComponentBindings();
    RegisterManagedAssetBindings();
    RegisterObjectBindings();
    RegisterQualitySettingsBindings();
    RegisterScriptBehaviourBindings();
    RegisterTextAssetBindings();
    RegisterTransformBindings();
}
