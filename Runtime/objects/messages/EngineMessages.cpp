#include "Runtime/objects/messages/EngineMessages.h"

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

EngineMessage kOnTriggerEnter = {"OnTriggerEnter", nullptr, -1, 56, kMessageScriptReceivable};
EngineMessage kOnTriggerExit = {"OnTriggerExit", nullptr, -1, 56, kMessageScriptReceivable};
EngineMessage kOnTriggerStay = {"OnTriggerStay", nullptr, -1, 56, kMessageScriptReceivable};
EngineMessage kOnCollisionEnter = {"OnCollisionEnter", nullptr, -1, kMessageParameterCollision,
                                   kMessageScriptReceivable};
EngineMessage kOnCollisionExit = {"OnCollisionExit", nullptr, -1, kMessageParameterCollision, kMessageScriptReceivable};
EngineMessage kOnCollisionStay = {"OnCollisionStay", nullptr, -1, kMessageParameterCollision, kMessageScriptReceivable};
EngineMessage kOnCollisionEnter2D = {"OnCollisionEnter2D", nullptr, -1, kMessageParameterCollision2D,
                                     kMessageScriptReceivable};
EngineMessage kOnCollisionExit2D = {"OnCollisionExit2D", nullptr, -1, kMessageParameterCollision2D,
                                    kMessageScriptReceivable};
EngineMessage kOnCollisionStay2D = {"OnCollisionStay2D", nullptr, -1, kMessageParameterCollision2D,
                                    kMessageScriptReceivable};
EngineMessage kOnTriggerEnter2D = {"OnTriggerEnter2D", nullptr, -1, 53, kMessageScriptReceivable};
EngineMessage kOnTriggerExit2D = {"OnTriggerExit2D", nullptr, -1, 53, kMessageScriptReceivable};
EngineMessage kOnTriggerStay2D = {"OnTriggerStay2D", nullptr, -1, 53, kMessageScriptReceivable};
EngineMessage kOnJointBreak2D = {"OnJointBreak2D", nullptr, -1, 230, kMessageScriptReceivable};
EngineMessage kOnJointBreak = {"OnJointBreak", nullptr, -1, kMessageParameterFloat, kMessageScriptReceivable};
EngineMessage kOnTransformChanged = {"OnTransformChanged", nullptr, -1, kMessageParameterInt, 0};
EngineMessage kOnBeforeTransformParentChanged = {"OnBeforeTransformParentChanged", nullptr, -1, kMessageParameterNone,
                                                 kMessageScriptReceivable};
EngineMessage kOnTransformParentChanged = {"OnTransformParentChanged", nullptr, -1, kMessageParameterNone,
                                           kMessageScriptReceivable};
EngineMessage kOnTransformChildrenChanged = {"OnTransformChildrenChanged", nullptr, -1, kMessageParameterNone,
                                             kMessageScriptReceivable};
EngineMessage kOnParticleCollision = {"OnParticleCollision", nullptr, -1, 1, kMessageScriptReceivable};
EngineMessage kOnParticleTrigger = {"OnParticleTrigger", nullptr, -1, kMessageParameterNone, kMessageScriptReceivable};
EngineMessage kOnDidModifyMeshValidity = {"OnDidModifyMeshValidity", nullptr, -1, kMessageParameterNone, 0};
EngineMessage kOnDidModifyMeshDelete = {"OnDidModifyMeshDelete", nullptr, -1, 43, 0};
EngineMessage kOnDidModifyMeshBounds = {"OnDidModifyMeshBounds", nullptr, -1, kMessageParameterNone, 0};
EngineMessage kOnDidModifyMesh = {"OnDidModifyMesh", nullptr, -1, kMessageParameterNone, 0};
EngineMessage kOnLayersChanged = {"OnLayersChanged", nullptr, -1, kMessageParameterNone, 0};
EngineMessage kOnDestroyedComponent = {"OnDestroyedComponent", nullptr, -1, kMessageParameterNone, kMessageWithoutID};
EngineMessage kOnDidAddComponent = {"OnDidAddComponent", nullptr, -1, 2, 0};
EngineMessage kOnDidRemoveComponent = {"OnDidRemoveComponent", nullptr, -1, 2, 0};
EngineMessage kOnBecameVisible = {"OnBecameVisible", nullptr, -1, kMessageParameterNone, kMessageScriptReceivable};
EngineMessage kOnBecameInvisible = {"OnBecameInvisible", nullptr, -1, kMessageParameterNone, kMessageScriptReceivable};
EngineMessage kOnWillRenderObject = {"OnWillRenderObject", nullptr, -1, kMessageParameterNone,
                                     kMessageScriptReceivable | kMessageScriptCallback};
EngineMessage kOnPreCull = {"OnPreCull", nullptr, -1, kMessageParameterNone,
                            kMessageScriptReceivable | kMessageScriptCallback};
EngineMessage kOnPostRender = {"OnPostRender", nullptr, -1, kMessageParameterNone,
                               kMessageScriptReceivable | kMessageScriptCallback};
EngineMessage kOnPreRender = {"OnPreRender", nullptr, -1, kMessageParameterNone,
                              kMessageScriptReceivable | kMessageScriptCallback};
EngineMessage kOnControllerColliderHit = {"OnControllerColliderHit", nullptr, -1, kMessageParameterManagedObject,
                                          kMessageScriptReceivable};
EngineMessage kOnAnimatorMove = {"OnAnimatorMove", nullptr, -1, kMessageParameterNone,
                                 kMessageScriptReceivable | kMessageScriptCallback};
EngineMessage kOnAnimatorMoveBuiltin = {"OnAnimatorMoveBuiltin", nullptr, -1, kMessageParameterAnimatorMove, 0};
EngineMessage kOnAnimatorIK = {"OnAnimatorIK", nullptr, -1, kMessageParameterInt,
                               kMessageScriptReceivable | kMessageScriptCallback};
EngineMessage kForceRecreateCollider = {"ForceRecreateCollider", nullptr, -1, kMessageParameterNone, 0};
EngineMessage kOnServerInitialized = {"OnServerInitialized", "NetworkPlayer", -1, kMessageParameterInt,
                                      kMessageScriptReceivable};
EngineMessage kOnPlayerConnected = {"OnPlayerConnected", "NetworkPlayer", -1, kMessageParameterInt,
                                    kMessageScriptReceivable};
EngineMessage kOnConnectedToServer = {"OnConnectedToServer", nullptr, -1, kMessageParameterNone,
                                      kMessageScriptReceivable};
EngineMessage kOnPlayerDisconnected = {"OnPlayerDisconnected", "NetworkPlayer", -1, kMessageParameterInt,
                                       kMessageScriptReceivable};
EngineMessage kOnDisconnectedFromServer = {"OnDisconnectedFromServer", "NetworkDisconnection", -1, kMessageParameterInt,
                                           kMessageScriptReceivable};
EngineMessage kOnFailedToConnect = {"OnFailedToConnect", "NetworkConnectionError", -1, kMessageParameterInt,
                                    kMessageScriptReceivable};
EngineMessage kOnFailedToConnectToMasterServer = {"OnFailedToConnectToMasterServer", "NetworkConnectionError", -1,
                                                  kMessageParameterInt, kMessageScriptReceivable};
EngineMessage kOnDisconnectedFromMasterServer = {"OnDisconnectedFromMasterServer", "NetworkDisconnection", -1,
                                                 kMessageParameterInt, kMessageScriptReceivable};
EngineMessage kOnMasterServerEvent = {"OnMasterServerEvent", "MasterServerEvent", -1, kMessageParameterInt,
                                      kMessageScriptReceivable};
EngineMessage kOnLevelWasLoaded = {"OnLevelWasLoaded", nullptr, -1, kMessageParameterInt, kMessageScriptReceivable};
EngineMessage kOnApplicationPause = {"OnApplicationPause", nullptr, -1, kMessageParameterBool,
                                     kMessageScriptReceivable};
EngineMessage kOnApplicationFocus = {"OnApplicationFocus", nullptr, -1, kMessageParameterBool,
                                     kMessageScriptReceivable};
EngineMessage kOnApplicationQuit = {"OnApplicationQuit", nullptr, -1, kMessageParameterNone, kMessageScriptReceivable};
EngineMessage kOnTerrainChanged = {"OnTerrainChanged", "TerrainChangedFlags", -1, kMessageParameterInt,
                                   kMessageScriptReceivable};
EngineMessage kOnDidModifyAnimatorController = {"OnDidModifyAnimatorController", nullptr, -1, kMessageParameterNone, 0};
EngineMessage kOnDidModifyMotion = {"OnDidModifyMotion", nullptr, -1, kMessageParameterNone, 0};
EngineMessage kOnDidDeleteMotion = {"OnDidDeleteMotion", nullptr, -1, kMessageParameterNone, 0};
EngineMessage kOnDidVelocityChange = {"OnDidVelocityChange", nullptr, -1, kMessageParameterVelocityChange,
                                      kMessageScriptCallback};
EngineMessage kOnDidModifyAvatar = {"OnDidModifyAvatar", nullptr, -1, kMessageParameterNone, 0};
EngineMessage kOnRectTransformRemoved = {"OnRectTransformRemoved", nullptr, -1, kMessageParameterNone,
                                         kMessageScriptReceivable};
EngineMessage kOnDidModifyAudioMixer = {"OnDidModifyAudioMixer", nullptr, -1, kMessageParameterNone, 0};
EngineMessage kOnChangeAudioMixerFloat = {"OnChangeAudioMixerFloat", nullptr, -1, kMessageParameterAudioMixerFloat, 0};
EngineMessage kOnChangeAudioMixerMute = {"OnChangeAudioMixerMute", nullptr, -1, kMessageParameterAudioMixerBool, 0};
EngineMessage kOnChangeAudioMixerSolo = {"OnChangeAudioMixerSolo", nullptr, -1, kMessageParameterAudioMixerBool, 0};
EngineMessage kOnChangeAudioMixerBypassGroupEffects = {"OnChangeAudioMixerBypassGroupEffects", nullptr, -1,
                                                       kMessageParameterAudioMixerBool, 0};
EngineMessage kOnChangeAudioMixerBypassSingleEffect = {"OnChangeAudioMixerBypassSingleEffect", nullptr, -1,
                                                       kMessageParameterAudioMixerBool, 0};
EngineMessage kOnRectTransformDimensionsChange = {"OnRectTransformDimensionsChange", nullptr, -1, kMessageParameterNone,
                                                  kMessageScriptReceivable};
EngineMessage kOnMovieEvent = {"OnMovieEvent", nullptr, -1, kMessageParameterInt, kMessageScriptReceivable};
EngineMessage kOnCanvasGroupChanged = {"OnCanvasGroupChanged", nullptr, -1, kMessageParameterNone,
                                       kMessageScriptReceivable};
EngineMessage kOnCanvasHierarchyChanged = {"OnCanvasHierarchyChanged", nullptr, -1, kMessageParameterNone,
                                           kMessageScriptReceivable};
EngineMessage kOnDidDeleteBillboard = {"OnDidDeleteBillboard", nullptr, -1, 226, 0};
EngineMessage kOnDidModifyBillboardBounds = {"OnDidModifyBillboardBounds", nullptr, -1, 226, 0};
EngineMessage kOnSetPolygon2D = {"OnSetPolygon2D", nullptr, -1, kMessageParameterPolygon2D, 0};

EngineMessage* const kDeclaredEngineMessages[kDeclaredEngineMessageCount] = {
    &kOnTriggerEnter,
    &kOnTriggerExit,
    &kOnTriggerStay,
    &kOnCollisionEnter,
    &kOnCollisionExit,
    &kOnCollisionStay,
    &kOnCollisionEnter2D,
    &kOnCollisionExit2D,
    &kOnCollisionStay2D,
    &kOnTriggerEnter2D,
    &kOnTriggerExit2D,
    &kOnTriggerStay2D,
    &kOnJointBreak2D,
    &kOnJointBreak,
    &kOnTransformChanged,
    &kOnBeforeTransformParentChanged,
    &kOnTransformParentChanged,
    &kOnTransformChildrenChanged,
    &kOnParticleCollision,
    &kOnParticleTrigger,
    &kOnDidModifyMeshValidity,
    &kOnDidModifyMeshDelete,
    &kOnDidModifyMeshBounds,
    &kOnDidModifyMesh,
    &kOnLayersChanged,
    &kOnDestroyedComponent,
    &kOnDidAddComponent,
    &kOnDidRemoveComponent,
    &kOnBecameVisible,
    &kOnBecameInvisible,
    &kOnWillRenderObject,
    &kOnPreCull,
    &kOnPostRender,
    &kOnPreRender,
    &kOnControllerColliderHit,
    &kOnAnimatorMove,
    &kOnAnimatorMoveBuiltin,
    &kOnAnimatorIK,
    &kForceRecreateCollider,
    &kOnServerInitialized,
    &kOnPlayerConnected,
    &kOnConnectedToServer,
    &kOnPlayerDisconnected,
    &kOnDisconnectedFromServer,
    &kOnFailedToConnect,
    &kOnFailedToConnectToMasterServer,
    &kOnDisconnectedFromMasterServer,
    &kOnMasterServerEvent,
    &kOnLevelWasLoaded,
    &kOnApplicationPause,
    &kOnApplicationFocus,
    &kOnApplicationQuit,
    &kOnTerrainChanged,
    &kOnDidModifyAnimatorController,
    &kOnDidModifyMotion,
    &kOnDidDeleteMotion,
    &kOnDidVelocityChange,
    &kOnDidModifyAvatar,
    &kOnRectTransformRemoved,
    &kOnDidModifyAudioMixer,
    &kOnChangeAudioMixerFloat,
    &kOnChangeAudioMixerMute,
    &kOnChangeAudioMixerSolo,
    &kOnChangeAudioMixerBypassGroupEffects,
    &kOnChangeAudioMixerBypassSingleEffect,
    &kOnRectTransformDimensionsChange,
    &kOnMovieEvent,
    &kOnCanvasGroupChanged,
    &kOnCanvasHierarchyChanged,
    &kOnDidDeleteBillboard,
    &kOnDidModifyBillboardBounds,
    &kOnSetPolygon2D,
};

namespace {
EngineMessageListNode* g_ListHead = nullptr;
EngineMessageListNode* g_ListTail = nullptr;
bool g_DeclaredMessagesListed = false;

[[maybe_unused]] const int s_MessageListCallbacks =
    RegisterStartupCallbacks(0, &CreateEngineMessageList, &DestroyEngineMessageList, 0, nullptr);
} // namespace

void AddToEngineMessageList(EngineMessage& message)
{
    EngineMessageListNode* node = VorlaNew<EngineMessageListNode>(kMemLabelPermanent);
    node->previous = g_ListTail;
    node->next = nullptr;
    node->message = &message;
    if (g_ListTail != nullptr)
        g_ListTail->next = node;
    else
        g_ListHead = node;
    g_ListTail = node;
}

void RemoveFromEngineMessageList(EngineMessage& message)
{
    for (EngineMessageListNode* node = g_ListHead; node != nullptr; node = node->next) {
        if (node->message != &message)
            continue;
        (node->previous != nullptr ? node->previous->next : g_ListHead) = node->next;
        (node->next != nullptr ? node->next->previous : g_ListTail) = node->previous;
        VorlaDelete(node, kMemLabelPermanent);
        return;
    }
}

EngineMessageListNode* GetEngineMessageListHead()
{
    return g_ListHead;
}

void CreateEngineMessageList(void*)
{
    if (g_DeclaredMessagesListed)
        return;
    g_DeclaredMessagesListed = true;
    for (EngineMessage* message : kDeclaredEngineMessages)
        AddToEngineMessageList(*message);
}

void DestroyEngineMessageList(void*)
{
    EngineMessageListNode* node = g_ListHead;
    g_ListHead = nullptr;
    g_ListTail = nullptr;
    g_DeclaredMessagesListed = false;
    while (node != nullptr) {
        EngineMessageListNode* next = node->next;
        VorlaDelete(node, kMemLabelPermanent);
        node = next;
    }
}
