// The engine assembly's classes and methods the engine calls or checks against, resolved
// by name once and again whenever the class tables are refilled. Optional entries stay null
// silently; a method found without compiled code is stored null.
#pragma once

#include "Runtime/scripting/managed/ManagedTypes.h"

// (member, namespace, class, method or "" for a class entry, optional)
#define VORLA_ENGINE_SCRIPTING_CLASSES(X)                                                                              \
    X(animationCurve, "VorlaEngine", "AnimationCurve", "", false)                                                      \
    X(assemblyIsEditorAssembly, "VorlaEngine", "AssemblyIsEditorAssembly", "", false)                                  \
    X(assetBundleCreateRequest, "VorlaEngine", "AssetBundleCreateRequest", "", false)                                  \
    X(assetBundleRequest, "VorlaEngine", "AssetBundleRequest", "", false)                                              \
    X(asyncOperation, "VorlaEngine", "AsyncOperation", "", false)                                                      \
    X(bitStream, "VorlaEngine", "BitStream", "", false)                                                                \
    X(component, "VorlaEngine", "Component", "", false)                                                                \
    X(coroutine, "VorlaEngine", "Coroutine", "", false)                                                                \
    X(gradient, "VorlaEngine", "Gradient", "", false)                                                                  \
    X(hostData, "VorlaEngine", "HostData", "", false)                                                                  \
    X(iSerializationCallbackReceiver, "VorlaEngine", "ISerializationCallbackReceiver", "", false)                      \
    X(keyframe, "VorlaEngine", "Keyframe", "", false)                                                                  \
    X(scriptBehaviour, "VorlaEngine", "ScriptBehaviour", "", false)                                                    \
    X(networkMessageInfo, "VorlaEngine", "NetworkMessageInfo", "", false)                                              \
    X(networkPlayer, "VorlaEngine", "NetworkPlayer", "", false)                                                        \
    X(networkViewID, "VorlaEngine", "NetworkViewID", "", false)                                                        \
    X(object, "VorlaEngine", "Object", "", false)                                                                      \
    X(resourceRequest, "VorlaEngine", "ResourceRequest", "", false)                                                    \
    X(rpc, "VorlaEngine", "RPC", "", false)                                                                            \
    X(managedAsset, "VorlaEngine", "ManagedAsset", "", false)                                                          \
    X(serializeField, "VorlaEngine", "SerializeField", "", false)                                                      \
    X(serializePrivateVariables, "VorlaEngine", "SerializePrivateVariables", "", false)                                \
    X(setupCoroutine, "VorlaEngine", "SetupCoroutine", "", false)                                                      \
    X(sharedBetweenAnimatorsAttribute, "VorlaEngine", "SharedBetweenAnimatorsAttribute", "", false)                    \
    X(stateMachineBehaviour, "VorlaEngine", "StateMachineBehaviour", "", false)                                        \
    X(vorlaException, "VorlaEngine", "VorlaException", "", false)                                                      \
    X(waitForEndOfFrame, "VorlaEngine", "WaitForEndOfFrame", "", false)                                                \
    X(waitForFixedUpdate, "VorlaEngine", "WaitForFixedUpdate", "", false)                                              \
    X(waitForSeconds, "VorlaEngine", "WaitForSeconds", "", false)                                                      \
    X(androidJNIHelperInternal, "VorlaEngine", "_AndroidJNIHelper", "", true)                                          \
    X(androidJNIHelper, "VorlaEngine", "AndroidJNIHelper", "", true)                                                   \
    X(animator, "VorlaEngine", "Animator", "", true)                                                                   \
    X(boneWeight, "VorlaEngine", "BoneWeight", "", true)                                                               \
    X(bounds, "VorlaEngine", "Bounds", "", true)                                                                       \
    X(cacheIndex, "VorlaEngine", "CacheIndex", "", true)                                                               \
    X(camera, "VorlaEngine", "Camera", "", true)                                                                       \
    X(color, "VorlaEngine", "Color", "", true)                                                                         \
    X(color32, "VorlaEngine", "Color32", "", true)                                                                     \
    X(display, "VorlaEngine", "Display", "", true)                                                                     \
    X(gradientAlphaKey, "VorlaEngine", "GradientAlphaKey", "", true)                                                   \
    X(gradientColorKey, "VorlaEngine", "GradientColorKey", "", true)                                                   \
    X(hideInInspector, "VorlaEngine", "HideInInspector", "", true)                                                     \
    X(imageEffectOpaque, "VorlaEngine", "ImageEffectOpaque", "", true)                                                 \
    X(imageEffectTransformsToLDR, "VorlaEngine", "ImageEffectTransformsToLDR", "", true)                               \
    X(layerMask, "VorlaEngine", "LayerMask", "", true)                                                                 \
    X(lod, "VorlaEngine", "LOD", "", true)                                                                             \
    X(matrix4x4, "VorlaEngine", "Matrix4x4", "", true)                                                                 \
    X(proceduralPropertyDescription, "VorlaEngine", "ProceduralPropertyDescription", "", true)                         \
    X(quaternion, "VorlaEngine", "Quaternion", "", true)                                                               \
    X(rect, "VorlaEngine", "Rect", "", true)                                                                           \
    X(rectOffset, "VorlaEngine", "RectOffset", "", true)                                                               \
    X(renderTexture, "VorlaEngine", "RenderTexture", "", true)                                                         \
    X(resolution, "VorlaEngine", "Resolution", "", true)                                                               \
    X(vector2, "VorlaEngine", "Vector2", "", true)                                                                     \
    X(vector3, "VorlaEngine", "Vector3", "", true)                                                                     \
    X(vector4, "VorlaEngine", "Vector4", "", true)                                                                     \
    X(www, "VorlaEngine", "WWW", "", true)                                                                             \
    X(application_CallLogCallback, "VorlaEngine", "Application", "CallLogCallback", false)                             \
    X(attributeHelperEngine_CheckIsEditorScript, "VorlaEngine", "AttributeHelperEngine", "CheckIsEditorScript", false) \
    X(attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion, "VorlaEngine", "AttributeHelperEngine",         \
      "GetParentTypeDisallowingMultipleInclusion", false)                                                              \
    X(attributeHelperEngine_GetRequiredComponents, "VorlaEngine", "AttributeHelperEngine", "GetRequiredComponents",    \
      false)                                                                                                           \
    X(audioSettings_InvokeOnAudioConfigurationChanged, "VorlaEngine", "AudioSettings",                                 \
      "InvokeOnAudioConfigurationChanged", false)                                                                      \
    X(camera_FireOnPostRender, "VorlaEngine", "Camera", "FireOnPostRender", false)                                     \
    X(camera_FireOnPreCull, "VorlaEngine", "Camera", "FireOnPreCull", false)                                           \
    X(camera_FireOnPreRender, "VorlaEngine", "Camera", "FireOnPreRender", false)                                       \
    X(cullingGroup_SendEvents, "VorlaEngine", "CullingGroup", "SendEvents", false)                                     \
    X(display_FireDisplaysUpdated, "VorlaEngine", "Display", "FireDisplaysUpdated", false)                             \
    X(display_RecreateDisplayList, "VorlaEngine", "Display", "RecreateDisplayList", false)                             \
    X(iSerializationCallbackReceiver_OnAfterDeserialize, "VorlaEngine", "ISerializationCallbackReceiver",              \
      "OnAfterDeserialize", true)                                                                                      \
    X(iSerializationCallbackReceiver_OnBeforeSerialize, "VorlaEngine", "ISerializationCallbackReceiver",               \
      "OnBeforeSerialize", true)                                                                                       \
    X(rectTransform_SendReapplyDrivenProperties, "VorlaEngine", "RectTransform", "SendReapplyDrivenProperties", false) \
    X(sendMouseEvents_DoSendMouseEvents, "VorlaEngine", "SendMouseEvents", "DoSendMouseEvents", false)                 \
    X(sendMouseEvents_SetMouseMoved, "VorlaEngine", "SendMouseEvents", "SetMouseMoved", false)                         \
    X(setupCoroutine_InvokeMember, "VorlaEngine", "SetupCoroutine", "InvokeMember", false)                             \
    X(setupCoroutine_InvokeMoveNext, "VorlaEngine", "SetupCoroutine", "InvokeMoveNext", false)                         \
    X(stackTraceUtility_ExtractStackTrace, "VorlaEngine", "StackTraceUtility", "ExtractStackTrace", false)             \
    X(stackTraceUtility_PostprocessStacktrace, "VorlaEngine", "StackTraceUtility", "PostprocessStacktrace", false)     \
    X(stackTraceUtility_ExtractStringFromExceptionInternal, "VorlaEngine", "StackTraceUtility",                        \
      "ExtractStringFromExceptionInternal", false)                                                                     \
    X(stackTraceUtility_SetProjectFolder, "VorlaEngine", "StackTraceUtility", "SetProjectFolder", false)               \
    X(unhandledExceptionHandler_RegisterUECatcher, "VorlaEngine", "UnhandledExceptionHandler", "RegisterUECatcher",    \
      false)                                                                                                           \
    X(genericMixerPlayable, "VorlaEngine.Experimental.Director", "GenericMixerPlayable", "", false)                    \
    X(scriptPlayable, "VorlaEngine.Experimental.Director", "ScriptPlayable", "", false)                                \
    X(playable, "VorlaEngine.Experimental.Director", "Playable", "", true)                                             \
    X(adBannerView, "VorlaEngine.iOS", "ADBannerView", "", false)                                                      \
    X(adInterstitialAd, "VorlaEngine.iOS", "ADInterstitialAd", "", false)                                              \
    X(localNotification, "VorlaEngine.iOS", "LocalNotification", "", false)                                            \
    X(remoteNotification, "VorlaEngine.iOS", "RemoteNotification", "", false)                                          \
    X(onDemandResourcesRequest, "VorlaEngine.iOS", "OnDemandResourcesRequest", "", true)                               \
    X(adBannerView_FireBannerFailedToLoad, "VorlaEngine.iOS", "ADBannerView", "FireBannerFailedToLoad", false)         \
    X(adBannerView_FireBannerWasClicked, "VorlaEngine.iOS", "ADBannerView", "FireBannerWasClicked", false)             \
    X(adBannerView_FireBannerWasLoaded, "VorlaEngine.iOS", "ADBannerView", "FireBannerWasLoaded", false)               \
    X(adInterstitialAd_FireInterstitialWasLoaded, "VorlaEngine.iOS", "ADInterstitialAd", "FireInterstitialWasLoaded",  \
      false)                                                                                                           \
    X(adInterstitialAd_FireInterstitialWasViewed, "VorlaEngine.iOS", "ADInterstitialAd", "FireInterstitialWasViewed",  \
      false)                                                                                                           \
    X(commandBuffer, "VorlaEngine.Rendering", "CommandBuffer", "", true)                                               \
    X(graphicsDeviceType, "VorlaEngine.Rendering", "GraphicsDeviceType", "", true)                                     \
    X(reflectionProbeBlendInfo, "VorlaEngine.Rendering", "ReflectionProbeBlendInfo", "", true)                         \
    X(sphericalHarmonicsL2, "VorlaEngine.Rendering", "SphericalHarmonicsL2", "", true)                                 \
    X(sceneManager, "VorlaEngine.SceneManagement", "SceneManager", "", false)                                          \
    X(sceneManager_Internal_ActiveSceneChanged, "VorlaEngine.SceneManagement", "SceneManager",                         \
      "Internal_ActiveSceneChanged", false)                                                                            \
    X(sceneManager_Internal_SceneLoaded, "VorlaEngine.SceneManagement", "SceneManager", "Internal_SceneLoaded", false) \
    X(sceneManager_Internal_SceneUnloaded, "VorlaEngine.SceneManagement", "SceneManager", "Internal_SceneUnloaded",    \
      false)                                                                                                           \
    X(formerlySerializedAsAttribute, "VorlaEngine.Serialization", "FormerlySerializedAsAttribute", "", false)          \
    X(gameCenterPlatform, "VorlaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "", false)                   \
    X(gcAchievementData, "VorlaEngine.SocialPlatforms.GameCenter", "GcAchievementData", "", false)                     \
    X(gcAchievementDescriptionData, "VorlaEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", "",      \
      false)                                                                                                           \
    X(gcScoreData, "VorlaEngine.SocialPlatforms.GameCenter", "GcScoreData", "", false)                                 \
    X(gcUserProfileData, "VorlaEngine.SocialPlatforms.GameCenter", "GcUserProfileData", "", false)                     \
    VORLA_GAME_CENTER_METHODS(X)

#define VORLA_GAME_CENTER_METHOD(X, name)                                                                              \
    X(gameCenterPlatform_##name, "VorlaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", #name, false)
#define VORLA_GAME_CENTER_METHODS(X)                                                                                   \
    VORLA_GAME_CENTER_METHOD(X, AchievementCallbackWrapper)                                                            \
    VORLA_GAME_CENTER_METHOD(X, AuthenticateCallbackWrapper)                                                           \
    VORLA_GAME_CENTER_METHOD(X, ClearAchievementDescriptions)                                                          \
    VORLA_GAME_CENTER_METHOD(X, ClearFriends)                                                                          \
    VORLA_GAME_CENTER_METHOD(X, ClearUsers)                                                                            \
    VORLA_GAME_CENTER_METHOD(X, LeaderboardCallbackWrapper)                                                            \
    VORLA_GAME_CENTER_METHOD(X, PopulateLocalUser)                                                                     \
    VORLA_GAME_CENTER_METHOD(X, ProgressCallbackWrapper)                                                               \
    VORLA_GAME_CENTER_METHOD(X, SafeSetUserImage)                                                                      \
    VORLA_GAME_CENTER_METHOD(X, ScoreCallbackWrapper)                                                                  \
    VORLA_GAME_CENTER_METHOD(X, ScoreLoaderCallbackWrapper)                                                            \
    VORLA_GAME_CENTER_METHOD(X, SetAchievementDescription)                                                             \
    VORLA_GAME_CENTER_METHOD(X, SetAchievementDescriptionImage)                                                        \
    VORLA_GAME_CENTER_METHOD(X, SetFriendImage)                                                                        \
    VORLA_GAME_CENTER_METHOD(X, SetFriends)                                                                            \
    VORLA_GAME_CENTER_METHOD(X, SetUser)                                                                               \
    VORLA_GAME_CENTER_METHOD(X, SetUserImage)                                                                          \
    VORLA_GAME_CENTER_METHOD(X, TriggerAchievementDescriptionCallback)                                                 \
    VORLA_GAME_CENTER_METHOD(X, TriggerFriendsCallbackWrapper)                                                         \
    VORLA_GAME_CENTER_METHOD(X, TriggerResetAchievementCallback)                                                       \
    VORLA_GAME_CENTER_METHOD(X, TriggerUsersCallbackWrapper)

// Class entries are ScriptingClassPtr, method entries ScriptingMethodPtr (both pointers).
struct EngineScriptingClasses
{
#define VORLA_ENGINE_SCRIPTING_MEMBER(member, nameSpace, className, methodName, optional) const void* member;
    VORLA_ENGINE_SCRIPTING_CLASSES(VORLA_ENGINE_SCRIPTING_MEMBER)
#undef VORLA_ENGINE_SCRIPTING_MEMBER

    ScriptingClassPtr Class(const void* entry) const
    {
        return static_cast<ScriptingClassPtr>(const_cast<void*>(entry));
    }
    ScriptingMethodPtr Method(const void* entry) const
    {
        return static_cast<ScriptingMethodPtr>(entry);
    }
};

// Allocates and fills the table on first use and registers its fill and release callbacks.
const EngineScriptingClasses& GetEngineScriptingClasses();
// Resolves every entry again.
void FillEngineScriptingClasses();
void ReleaseEngineScriptingClasses();
