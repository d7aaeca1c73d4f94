// Cloning (Instantiate). Cloning a GameObject, or any component of one, copies the whole
// GameObject with every GameObject below it in the transform tree; references that point
// inside the copied set are redirected to the copies, references outside stay. Any other
// object is copied alone. The copies are woken together (mode 4). Main thread.
#pragma once

class Object;
class Transform;
struct Vector3f;
struct Quaternionf;

// Each returns the copy of the object passed in (the copied component for a component),
// or null when nothing could be copied.
Object* CloneObject(Object& source);
// Under the parent; with keepWorldPose the copy keeps the source's world pose, otherwise
// its local values. The parent receives "OnTransformChildrenChanged" after the awake.
Object* CloneObjectWithParent(Object& source, Transform* parent, bool keepWorldPose);
Object* CloneObjectAtPose(Object& source, const Vector3f& position, const Quaternionf& rotation);
Object* CloneObjectWithParentAtPose(Object& source, Transform* parent, const Vector3f& position,
                                    const Quaternionf& rotation);
// As CloneObjectAtPose, but beforeAwake (when given) runs on the posed copy while none of
// the copies is awake yet, so that the caller can prepare them (network view ids, say)
// before they are woken together.
typedef void (*CloneBeforeAwakeCallback)(Object& clone, void* context);
Object* CloneObjectAtPoseBeforeAwake(Object& source, const Vector3f& position, const Quaternionf& rotation,
                                     CloneBeforeAwakeCallback beforeAwake, void* context);
