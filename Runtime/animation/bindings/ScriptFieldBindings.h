// What the animation binding cache needs of scripts: the script component a curve names (by
// its script asset), the instance and class whose fields a script table describes, the
// type tree with the managed fields' offsets marked, the object-reference fields that may be
// animated, and the reads and writes of a managed reference slot.
#pragma once

#include <cstdint>

class Component;
class GameObject;
class Object;
class TypeTree;

namespace velmora::animation {

// The first script component of the GameObject whose instance's class is, or derives from,
// the class of the script asset with that instance id; null when the id names no script
// asset or no component matches.
Component* FindScriptComponentForScript(GameObject& gameObject, int32_t scriptInstanceID);

// The component's managed instance and its script class; false (both null) for a component
// without an instance.
bool GetScriptInstance(Component& component, void*& instance, const void*& scriptClass);

// The object's type tree, managed fields marked by bit 31 on offsets from the instance start.
void GenerateScriptTypeTree(Object& object, void* instance, const void* scriptClass, TypeTree& tree);

// For a field directly below a script's root: the engine class id an object-reference
// field of that name must hold, and its offset in the instance. False when the class has no
// such field, or its type is not a class, or is a script or the base object class.
bool FindAnimatableReferenceField(const void* scriptClass, const char* name, int32_t& offset, int32_t& classID);

// The instance id of the object a managed reference slot holds (0 for none).
int32_t ReadReferenceSlot(const void* slot);
// Stores the managed wrapper of the object with that instance id (null when there is none,
// or when it is not of the class id the field holds); whether the stored reference changed.
bool WriteReferenceSlot(void* slot, int32_t instanceID, int32_t classID);

} // namespace velmora::animation
