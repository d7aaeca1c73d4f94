// The engine's declared messages. Parameter types that are class ids: 56 Collider,
// 53 Collider2D, 1 GameObject, 2 Component, 43 Mesh; 226 and 230 are classes this
// program does not register.
#pragma once

#include "Runtime/objects/messages/EngineMessage.h"

extern EngineMessage kOnTriggerEnter;
extern EngineMessage kOnTriggerExit;
extern EngineMessage kOnTriggerStay;
extern EngineMessage kOnCollisionEnter;
extern EngineMessage kOnCollisionExit;
extern EngineMessage kOnCollisionStay;
extern EngineMessage kOnCollisionEnter2D;
extern EngineMessage kOnCollisionExit2D;
extern EngineMessage kOnCollisionStay2D;
extern EngineMessage kOnTriggerEnter2D;
extern EngineMessage kOnTriggerExit2D;
extern EngineMessage kOnTriggerStay2D;
extern EngineMessage kOnJointBreak2D;
extern EngineMessage kOnJointBreak;
extern EngineMessage kOnTransformChanged;
extern EngineMessage kOnBeforeTransformParentChanged;
extern EngineMessage kOnTransformParentChanged;
extern EngineMessage kOnTransformChildrenChanged;
extern EngineMessage kOnParticleCollision;
extern EngineMessage kOnParticleTrigger;
extern EngineMessage kOnDidModifyMeshValidity;
extern EngineMessage kOnDidModifyMeshDelete;
extern EngineMessage kOnDidModifyMeshBounds;
extern EngineMessage kOnDidModifyMesh;
extern EngineMessage kOnLayersChanged;
extern EngineMessage kOnDestroyedComponent;
extern EngineMessage kOnDidAddComponent;
extern EngineMessage kOnDidRemoveComponent;
extern EngineMessage kOnBecameVisible;
extern EngineMessage kOnBecameInvisible;
extern EngineMessage kOnWillRenderObject;
extern EngineMessage kOnPreCull;
extern EngineMessage kOnPostRender;
extern EngineMessage kOnPreRender;
extern EngineMessage kOnControllerColliderHit;
extern EngineMessage kOnAnimatorMove;
extern EngineMessage kOnAnimatorMoveBuiltin;
extern EngineMessage kOnAnimatorIK;
extern EngineMessage kForceRecreateCollider;
extern EngineMessage kOnServerInitialized;
extern EngineMessage kOnPlayerConnected;
extern EngineMessage kOnConnectedToServer;
extern EngineMessage kOnPlayerDisconnected;
extern EngineMessage kOnDisconnectedFromServer;
extern EngineMessage kOnFailedToConnect;
extern EngineMessage kOnFailedToConnectToMasterServer;
extern EngineMessage kOnDisconnectedFromMasterServer;
extern EngineMessage kOnMasterServerEvent;
extern EngineMessage kOnLevelWasLoaded;
extern EngineMessage kOnApplicationPause;
extern EngineMessage kOnApplicationFocus;
extern EngineMessage kOnApplicationQuit;
extern EngineMessage kOnTerrainChanged;
extern EngineMessage kOnDidModifyAnimatorController;
extern EngineMessage kOnDidModifyMotion;
extern EngineMessage kOnDidDeleteMotion;
extern EngineMessage kOnDidVelocityChange;
extern EngineMessage kOnDidModifyAvatar;
extern EngineMessage kOnRectTransformRemoved;
extern EngineMessage kOnDidModifyAudioMixer;
extern EngineMessage kOnChangeAudioMixerFloat;
extern EngineMessage kOnChangeAudioMixerMute;
extern EngineMessage kOnChangeAudioMixerSolo;
extern EngineMessage kOnChangeAudioMixerBypassGroupEffects;
extern EngineMessage kOnChangeAudioMixerBypassSingleEffect;
extern EngineMessage kOnRectTransformDimensionsChange;
extern EngineMessage kOnMovieEvent;
extern EngineMessage kOnCanvasGroupChanged;
extern EngineMessage kOnCanvasHierarchyChanged;
extern EngineMessage kOnDidDeleteBillboard;
extern EngineMessage kOnDidModifyBillboardBounds;
extern EngineMessage kOnSetPolygon2D;

constexpr int kDeclaredEngineMessageCount = 72;
// The declared records in declaration order.
extern EngineMessage* const kDeclaredEngineMessages[kDeclaredEngineMessageCount];
