#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

void RegisterAllInternalCalls()
{
    RegisterApplicationBindings();
    RegisterAsyncOperationBindings();
    RegisterBehaviourBindings();
    RegisterCameraBindings();
    RegisterComponentBindings();
    RegisterCoroutineBindings();
    RegisterCursorBindings();
    RegisterDebugBindings();
    RegisterDisplayBindings();
    RegisterGameObjectBindings();
    RegisterGUILayerBindings();
    RegisterInputBindings();
    RegisterMaterialBindings();
    RegisterMaterialPropertyBlockBindings();
    RegisterMathBindings();
    RegisterObjectBindings();
    RegisterQualitySettingsBindings();
    RegisterRandomBindings();
    RegisterRendererBindings();
    RegisterResourcesBindings();
    RegisterSceneManagerBindings();
    RegisterScreenBindings();
    RegisterScriptBehaviourBindings();
    RegisterShaderBindings();
    RegisterTextAssetBindings();
    RegisterTextureBindings();
    RegisterTimeBindings();
    RegisterTouchScreenKeyboardBindings();
    RegisterTransformBindings();
}
