// Writing an evaluated value array into the scene through the scene bindings: floats and
// bools of components, GameObject activity and custom bindings, object references, and
// transforms (marked changed without notification; FlushTransformChanges sends them).
#pragma once

class Transform;

namespace velmora::animation {

struct SceneBindings;
struct ValueArray;

// A changed target is told with AwakeAfterLoad (mode 16) once per run of adjacent changes.
void WriteFloatValues(const SceneBindings& bindings, const ValueArray& values);
void WritePPtrValues(const SceneBindings& bindings, const ValueArray& values);
// skipTransform (the root when root motion moves it; may be null) is left alone.
void WriteTransformValues(const SceneBindings& bindings, const ValueArray& values, const Transform* skipTransform);
bool RootHasAnimatedTransform(const SceneBindings& bindings, bool applyRootMotion);
// Without root motion the root's position and rotation, always its scale; then its pending
// transform changes are sent.
void WriteRootTransform(const SceneBindings& bindings, const ValueArray& values, Transform& root,
                        bool applyRootMotion);
void FlushTransformChanges(Transform& root);

} // namespace velmora::animation
