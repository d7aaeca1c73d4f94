#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

void RegisterAllInternalCalls()
{
    RegisterBehaviourBindings();
    RegisterComponentBindings();
    RegisterCoroutineBindings();
    RegisterGameObjectBindings();
    RegisterMathBindings();
    RegisterObjectBindings();
    RegisterQualitySettingsBindings();
    RegisterRandomBindings();
    RegisterScriptBehaviourBindings();
    RegisterTextAssetBindings();
    RegisterTransformBindings();
}
