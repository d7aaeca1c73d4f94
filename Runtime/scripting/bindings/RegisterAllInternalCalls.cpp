#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

void RegisterAllInternalCalls()
{
    RegisterComponentBindings();
    RegisterQualitySettingsBindings();
    RegisterScriptBehaviourBindings();
    RegisterTextAssetBindings();
    RegisterTransformBindings();
}
