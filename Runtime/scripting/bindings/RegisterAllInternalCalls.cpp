#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

void RegisterAllInternalCalls()
{
    RegisterApplicationBindings();
    RegisterAsyncOperationBindings();
    RegisterBehaviourBindings();
    RegisterComponentBindings();
    RegisterCoroutineBindings();
    RegisterCursorBindings();
    RegisterDebugBindings();
    RegisterDisplayBindings();
    RegisterGameObjectBindings();
    RegisterInputBindings();
    RegisterMathBindings();
    RegisterObjectBindings();
    RegisterQualitySettingsBindings();
    RegisterRandomBindings();
    RegisterResourcesBindings();
    RegisterSceneManagerBindings();
    RegisterScreenBindings();
    RegisterScriptBehaviourBindings();
    RegisterTextAssetBindings();
    RegisterTimeBindings();
    RegisterTouchScreenKeyboardBindings();
    RegisterTransformBindings();
}
