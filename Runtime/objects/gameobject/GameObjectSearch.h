// Searches over the active GameObjects (by tag, the main camera), component searches
// through parents or by script, and the texts scripts and messages show for objects.
#pragma once

#include <cstdint>

#include "Runtime/foundation/memory/MemoryLabels.h"

template <class T> class dynamic_array;
template <MemoryLabel kLabel> class BasicEngineString;
class Behaviour;
class Component;
class GameObject;
class Object;
class Transform;
struct EngineMessage;
struct MessagePayload;

// The tagged active list, from the object that joined earliest; tag 0 finds nothing.
GameObject* FindGameObjectWithTag(int32_t tag);
void FindGameObjectsWithTag(int32_t tag, dynamic_array<GameObject*>& result);
// The enabled component of exactly class 20 of the first object tagged "MainCamera" that
// has one; null when none.
Behaviour* FindMainCamera();

// GameObject::SendMessage to every GameObject that is active in the hierarchy.
void SendMessageToAllActiveGameObjects(const EngineMessage& message, MessagePayload* data);

// The first GameObject from this one up through the parents with a component of exactly
// the class gives it; null when none.
Component* FindComponentExactInParents(GameObject& gameObject, int32_t classID);
// For class 114, the first script component whose managed instance's class is or derives
// from the script's class; otherwise the first component derived from the class.
Component* FindComponentOrScript(GameObject& gameObject, int32_t classID, Object* script);
// A component's GameObject's Transform, a GameObject's own; null otherwise.
Transform* GetTransformOfObject(Object* object);

// The names from the root down to the object's Transform, joined by "/"; empty for null,
// detached components, objects without Transform and other objects.
BasicEngineString<kMemLabelString> GetTransformPath(Object* object);
// "Scene hierarchy path \"<path>\"", or empty without a path.
BasicEngineString<kMemLabelString> GetSceneHierarchyPathText(Object* object);
// "null", or "<name> (<type>)" with the script's qualified class name for script
// components and "VorlaEngine.<class name>" otherwise.
BasicEngineString<kMemLabelString> ObjectToString(Object* object);

// Seconds left at the current rate: max(expected - received, 0) / (received / elapsed),
// with at least 0.1 s elapsed since startTime (seconds of the real clock). Nothing left
// gives 0; nothing received while bytes remain gives +infinity.
double EstimateDownloadSecondsRemaining(uint64_t bytesReceived, uint64_t bytesExpected, double startTime);
