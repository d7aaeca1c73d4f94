#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

void RegisterAllInternalCalls()
{
    RegisterComponentBindings();
    RegisterManagedAssetBindings();
    RegisterMathBindings();
    RegisterObjectBindings();
    RegisterQualitySettingsBindings();
    RegisterRandomBindings();
    RegisterScriptBehaviourBindings();
    RegisterTextAssetBindings();
    RegisterTransformBindings();
}
