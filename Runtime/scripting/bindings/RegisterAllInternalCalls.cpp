#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

void RegisterAllInternalCalls()
{
    RegisterComponentBindings();
    RegisterMathBindings();
    RegisterQualitySettingsBindings();
    RegisterRandomBindings();
    RegisterScriptBehaviourBindings();
    RegisterTextAssetBindings();
    RegisterTransformBindings();
}
