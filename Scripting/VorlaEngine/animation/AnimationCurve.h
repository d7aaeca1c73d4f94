// VorlaEngine.AnimationCurve: a curve of Hermite keys evaluated at a time, held natively
// from the constructor to the finalizer. Keys are sorted by time; keys whose time or value
// is not finite are dropped.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Keyframe.h"

namespace VorlaEngine {

class AnimationCurve : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(AnimationCurve, System::Object)
    // No keys.
    AnimationCurve() { Init(nullptr); }
    explicit AnimationCurve(Ref<Array<Keyframe>> keys) { Init(keys); }
    void Finalize() override;

    // System.NullReferenceException "GetRef" once the native curve is gone.
    float Evaluate(float time);

    // A new native curve; one held before is freed.
    void Init(Ref<Array<Keyframe>> keys);
    // Frees the native curve and forgets it: a second call frees nothing.
    void Cleanup();

    void* m_Ptr;
};

} // namespace VorlaEngine
