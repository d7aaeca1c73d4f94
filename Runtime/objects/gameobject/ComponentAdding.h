// Adding components to GameObjects and creating GameObjects. Adding checks the class
// relations first (required classes are planned and created before the class that needs
// them, conflicts and duplicates are refused) and, for script components, the rules of
// their script. Refusals go into an optional caller-owned error string; only the entry
// points that say so log them.
#pragma once

#include <cstdint>

#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/scripting/ScriptingTypes.h"

class Component;
class GameObject;
struct TarnicClass;
typedef TarnicClass* ScriptingClassPtr;
template <class T> class dynamic_array;
template <MemoryLabel kLabel> class BasicEngineString;
typedef BasicEngineString<kMemLabelString> EngineString;

// One component of an adding plan: its class and, for script components, the script class.
struct PendingComponent
{
    int32_t classID;
    ScriptingClassPtr scriptClass;
};

// The recursive check: appends to considered as classes are taken into account and to
// toCreate in creation order (required classes first). False at the first refusal.
bool CheckAddComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                       dynamic_array<PendingComponent>& toCreate, dynamic_array<PendingComponent>& considered,
                       EngineString* error);
// Checks, then creates the whole plan; returns the component of the requested class (null
// when the check or its creation failed). Creation errors are appended to error.
Component* AddComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass = nullptr,
                        EngineString* error = nullptr);
// Creates one component without the relation checks (a second Transform is still refused).
Component* AddComponentUnchecked(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                                 EngineString* error);
// An engine class name (with or without "VorlaEngine.") or a script class name.
Component* AddComponentByName(GameObject& gameObject, const char* name, EngineString* error);
// Adds each name of the null-terminated list in order; failures are logged.
void AddComponentsByName(GameObject& gameObject, const char* firstName, ...);
// The scripting AddComponent: the new component's managed wrapper, or null (logged).
ScriptingObjectPtr AddComponentFromScriptingType(GameObject& gameObject, ScriptingObjectPtr type);

// A new active GameObject with the components of the null-terminated name list.
GameObject* CreateGameObject(const char* name, const char* firstComponentName, ...);
// The same with hide flags; activated only when activate is set.
GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags,
                                          const char* firstComponentName, ...);
// A new active GameObject with a Transform, named "New Game Object" when name is null.
GameObject* CreateGameObjectWithTransform(const char* name);
