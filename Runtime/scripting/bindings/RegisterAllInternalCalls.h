// The registration of every internal call, one function per binding file, called in the
// case-insensitive alphabetical order of the managed class. RegisterAllInternalCalls is what
// the managed runtime's domain start receives (ManagedRuntimeInitDomain).
#pragma once

void RegisterAllInternalCalls();

void RegisterAndroidJNIBindings();
void RegisterAnimatorBindings();
void RegisterApplicationBindings();
void RegisterAsyncOperationBindings();
void RegisterBehaviourBindings();
void RegisterCameraBindings();
void RegisterComponentBindings();
void RegisterCanvasBindings();
void RegisterCanvasGroupBindings();
void RegisterCanvasRendererBindings();
void RegisterCoroutineBindings();
void RegisterCueAudioBindings();
void RegisterCullingGroupBindings();
void RegisterCursorBindings();
void RegisterDebugBindings();
void RegisterDirectorBindings();
void RegisterDisplayBindings();
void RegisterEventBindings();
void RegisterFontBindings();
void RegisterFrameRateMeterBindings();
void RegisterGameObjectBindings();
void RegisterGeometryUtilityBindings();
void RegisterGradientBindings();
void RegisterGraphicsBindings();
void RegisterGUIBindings();
void RegisterGUILayerBindings();
void RegisterGUIStyleBindings();
void RegisterGUIUtilityBindings();
void RegisterInputBindings();
void RegisterADBannerViewBindings();
void RegisterDeviceBindings();
void RegisterLightBindings();
void RegisterLocalNotificationBindings();
void RegisterMaterialBindings();
void RegisterMaterialPropertyBlockBindings();
void RegisterMathBindings();
void RegisterMeshBindings();
void RegisterMeshFilterBindings();
void RegisterNetworkBindings();
void RegisterObjectBindings();
void RegisterParticleSystemBindings();
void RegisterPhysicsBindings();
void RegisterPhysics2DBindings();
void RegisterQualitySettingsBindings();
void RegisterRandomBindings();
void RegisterRectOffsetBindings();
void RegisterRenderSettingsBindings();
void RegisterRectTransformBindings();
void RegisterRectTransformUtilityBindings();
void RegisterRenderTextureBindings();
void RegisterRendererBindings();
void RegisterResourcesBindings();
void RegisterSceneManagerBindings();
void RegisterScreenBindings();
void RegisterScriptBehaviourBindings();
void RegisterShaderBindings();
void RegisterShareSheetBindings();
void RegisterGameCenterBindings();
void RegisterSortingLayerBindings();
void RegisterSpriteBindings();
void RegisterTextAssetBindings();
void RegisterTextGeneratorBindings();
void RegisterTextureBindings();
void RegisterTexture2DBindings();
void RegisterTimeBindings();
void RegisterTouchScreenKeyboardBindings();
void RegisterTransformBindings();
void RegisterWWWBindings();

// The shell's unhandled-exception hook, called on the main thread after an unhandled
// managed exception was reported; none by default.
void SetShellUnhandledExceptionHook(void (*hook)());
