// Internal calls of VorlaEngine.Gradient. The managed gradient's first field holds its
// native GradientNEW; a null gradient or one without native data throws
// System.NullReferenceException "GetRef" in Evaluate and SetKeys.
#include <cmath>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Gradient.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

GradientNEW*& GradientSlot(ScriptingObjectPtr gradient)
{
    return *static_cast<GradientNEW**>(ManagedObjectUnbox(gradient));
}

GradientNEW& GradientOrThrow(ScriptingObjectPtr gradient)
{
    if (gradient == nullptr || GradientSlot(gradient) == nullptr)
        ThrowManagedNullReferenceException("GetRef");
    return *GradientSlot(gradient);
}

void Gradient_Init(ScriptingObjectPtr self)
{
    if (self == nullptr)
        ThrowManagedNullReferenceException("GetRef");
    GradientSlot(self) = VorlaNew<GradientNEW>(kMemLabelNewDelete);
}

// The slot is cleared with the free, so a second call (an explicit one, then the
// finalizer's) frees nothing.
void Gradient_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    GradientNEW* gradient = GradientSlot(self);
    GradientSlot(self) = nullptr;
    if (gradient != nullptr)
        VorlaDelete(gradient, kMemLabelNewDelete);
}

uint32_t PackedColor(const ColorRGBA32& color)
{
    return static_cast<uint32_t>(color.r) | static_cast<uint32_t>(color.g) << 8 | static_cast<uint32_t>(color.b) << 16 |
           static_cast<uint32_t>(color.a) << 24;
}

// The segment [times[i], times[i + 1]] holding the time, clamped into the keys' range; -1
// when none does. fraction is the position in the segment in 1/256 steps (0..256).
int FindSegment(const uint16_t* times, int count, uint32_t time, uint32_t& fraction)
{
    const uint32_t first = times[0];
    const uint32_t last = times[count - 1];
    const uint32_t clamped = time < first ? first : (time > last ? last : time);
    for (int i = 0; i + 1 < count; ++i) {
        if (clamped <= times[i + 1]) {
            const uint32_t span = times[i + 1] != times[i] ? static_cast<uint32_t>(times[i + 1] - times[i]) : 1u;
            fraction = (((clamped - times[i]) << 16) / span) >> 8;
            return i;
        }
    }
    return -1;
}

// Fixed point: the channels of two neighbouring keys blended in 1/256 steps, red and blue
// as one word and green and alpha as another.
void Gradient_INTERNAL_CALL_Evaluate(ScriptingObjectPtr self, float time, ColorRGBA* value)
{
    const GradientNEW& gradient = GradientOrThrow(self);
    if (time > 1.0f)
        time = 1.0f;
    else if (time < 0.0f)
        time = 0.0f;
    else if (std::isnan(time))
        time = 0.0f;
    const uint32_t time16 = static_cast<uint32_t>(time * 65535.0f + 0.5f);

    uint32_t r = 255, g = 255, b = 255, a = 255;
    uint32_t fraction = 0;
    if (gradient.m_NumColorKeys >= 2) {
        const int i = FindSegment(gradient.ctime, gradient.m_NumColorKeys, time16, fraction);
        if (i >= 0) {
            const uint32_t c0 = PackedColor(gradient.keys[i]);
            const uint32_t c1 = PackedColor(gradient.keys[i + 1]);
            const uint32_t redBlueStep = (((c1 & 0x00FF00FFu) - (c0 & 0x00FF00FFu)) * fraction) >> 8;
            const uint32_t redBlue = (c0 & 0x00FF00FFu) + redBlueStep;
            const uint32_t greenAlpha =
                (((c1 >> 8) & 0x00FF00FFu) - ((c0 & 0xFF00FF00u) >> 8)) * fraction + (c0 & 0xFF00FF00u);
            r = (c0 + redBlueStep) & 0xFFu;
            g = (greenAlpha >> 8) & 0xFFu;
            b = (redBlue >> 16) & 0xFFu;
            a = greenAlpha >> 24;
        }
    }
    if (gradient.m_NumAlphaKeys >= 2) {
        const int i = FindSegment(gradient.atime, gradient.m_NumAlphaKeys, time16, fraction);
        if (i >= 0) {
            const uint32_t a0 = gradient.keys[i].a;
            const uint32_t a1 = gradient.keys[i + 1].a;
            a = (a0 + (((a1 - a0) * fraction) >> 8)) & 0xFFu;
        }
    }
    *value = ColorRGBA(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
                       static_cast<float>(a) / 255.0f);
}

// Copies the array's keys; a null array or more than eight keys is logged and refused.
template <class Key>
bool CopyKeys(ScriptingArrayPtr array, const char* nullMessage, const char* tooManyFormat, Key* out, int& count)
{
    if (array == nullptr) {
        ErrorString(nullMessage);
        return false;
    }
    count = ManagedArrayLength(array);
    if (count > GradientNEW::kMaxKeys) {
        ErrorFormat(tooManyFormat, GradientNEW::kMaxKeys, count);
        return false;
    }
    for (int i = 0; i < count; ++i)
        out[i] = *static_cast<const Key*>(ManagedArrayElementAddress(array, i, sizeof(Key)));
    return true;
}

// Both arrays are checked before anything changes.
void Gradient_SetKeys(ScriptingObjectPtr self, ScriptingArrayPtr colorKeys, ScriptingArrayPtr alphaKeys)
{
    GradientNEW::ColorKey colors[GradientNEW::kMaxKeys];
    GradientNEW::AlphaKey alphas[GradientNEW::kMaxKeys];
    int colorCount = 0;
    int alphaCount = 0;
    if (!CopyKeys(colorKeys, "SetKeys: Invalid input ColorKey array", "Max number of color keys is %d (given %d)",
                  colors, colorCount))
        return;
    if (!CopyKeys(alphaKeys, "SetKeys: Invalid input AlphaKey array", "Max number of alpha keys is %d (given %d)",
                  alphas, alphaCount))
        return;
    GradientOrThrow(self).SetKeys(colors, colorCount, alphas, alphaCount);
}

static_assert(sizeof(GradientNEW::ColorKey) == 20, "a colour key crosses as four floats and a time");
static_assert(sizeof(GradientNEW::AlphaKey) == 8, "an alpha key crosses as alpha and time");

} // namespace

void RegisterGradientBindings()
{
    RegisterBinding("VorlaEngine.Gradient::Init", &Gradient_Init);
    RegisterBinding("VorlaEngine.Gradient::Cleanup", &Gradient_Cleanup);
    RegisterBinding("VorlaEngine.Gradient::INTERNAL_CALL_Evaluate", &Gradient_INTERNAL_CALL_Evaluate);
    RegisterBinding("VorlaEngine.Gradient::SetKeys", &Gradient_SetKeys);
}
