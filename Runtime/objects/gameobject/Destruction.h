// Immediate destruction of components, GameObjects and other objects. Whatever would
// corrupt state is refused with a logged error and leaves the object untouched:
// destroying twice, during activation, while immediate destruction is forbidden, removing
// a Transform, and removing a component that another component requires.
#pragma once

#include "Runtime/foundation/memory/MemoryLabels.h"

class Component;
class GameObject;
class Object;
template <MemoryLabel kLabel> class BasicEngineString;
typedef BasicEngineString<kMemLabelString> EngineString;

// A component is detached and deleted; a GameObject is deleted with its whole subtree;
// other objects are deleted. skipDependencyCheck leaves out the requirement test.
void DestroyObjectImmediate(Object* object, bool skipDependencyCheck = false);
// Whether the component may leave its GameObject (no other component requires its class,
// or a twin of it stays); on success the error string becomes empty.
bool CanRemoveComponent(Component& component, EngineString* error);
// Deactivates, prepares and deletes the GameObject with its descendants and components.
// Nothing is destroyed while any object of the subtree is being activated (logged).
void DestroyGameObjectHierarchy(GameObject& gameObject);
