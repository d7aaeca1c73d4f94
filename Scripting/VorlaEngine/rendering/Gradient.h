// VorlaEngine.Gradient with its colour and alpha keys: a colour over time 0..1 from up to
// eight colour keys and eight alpha keys, held natively from the constructor to the
// finalizer.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"

namespace VorlaEngine {

struct GradientColorKey
{
    TARNIC_STRUCT(GradientColorKey)
    Color color;
    float time;

    GradientColorKey() = default;
    GradientColorKey(Color inColor, float inTime) : color(inColor), time(inTime) {}
};

struct GradientAlphaKey
{
    TARNIC_STRUCT(GradientAlphaKey)
    float alpha;
    float time;

    GradientAlphaKey() = default;
    GradientAlphaKey(float inAlpha, float inTime) : alpha(inAlpha), time(inTime) {}
};

class Gradient : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(Gradient, System::Object)
    // Opaque white at every time.
    Gradient() { Init(); }
    void Finalize() override;

    Color Evaluate(float time)
    {
        Color value = {};
        INTERNAL_CALL_Evaluate(this, time, value);
        return value;
    }
    // More than eight keys of either kind, or a null array, are logged and change nothing.
    void SetKeys(Ref<Array<GradientColorKey>> colorKeys, Ref<Array<GradientAlphaKey>> alphaKeys);

    void Init();
    // Frees the native gradient and forgets it: a second call frees nothing.
    void Cleanup();
    static void INTERNAL_CALL_Evaluate(Ref<Gradient> self, float time, Color& value);

    void* m_Ptr;
};

} // namespace VorlaEngine
