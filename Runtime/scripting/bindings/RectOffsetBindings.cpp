// Internal calls of VorlaEngine.RectOffset. The managed offset's first field holds its
// record: an owned one from Init, or a view into a style's record. A null offset or one
// without record throws System.NullReferenceException "GetRef" (Init and Cleanup excepted).
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/NativeHandleSlot.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/text-and-ui/imgui/GUIStyle.h"

namespace {

RectOffset& OffsetOrThrow(ScriptingObjectPtr offset)
{
    return NativeHandleOrThrow<RectOffset>(offset);
}

#define VORLA_OFFSET_SIDE(Name, Member)                                                                                \
    int32_t RectOffset_get_##Name(ScriptingObjectPtr self)                                                             \
    {                                                                                                                  \
        return OffsetOrThrow(self).Member;                                                                             \
    }                                                                                                                  \
    void RectOffset_set_##Name(ScriptingObjectPtr self, int32_t value)                                                 \
    {                                                                                                                  \
        OffsetOrThrow(self).Member = value;                                                                            \
    }

VORLA_OFFSET_SIDE(left, m_Left)
VORLA_OFFSET_SIDE(right, m_Right)
VORLA_OFFSET_SIDE(top, m_Top)
VORLA_OFFSET_SIDE(bottom, m_Bottom)

#undef VORLA_OFFSET_SIDE

// 32-bit sums that wrap like the managed integer addition instead of overflowing.
int32_t WrappingSum(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t RectOffset_get_horizontal(ScriptingObjectPtr self)
{
    const RectOffset& offset = OffsetOrThrow(self);
    return WrappingSum(offset.m_Left, offset.m_Right);
}

int32_t RectOffset_get_vertical(ScriptingObjectPtr self)
{
    const RectOffset& offset = OffsetOrThrow(self);
    return WrappingSum(offset.m_Top, offset.m_Bottom);
}

} // namespace

void RegisterRectOffsetBindings()
{
    RegisterBinding("VorlaEngine.RectOffset::Init", &NativeHandleInit<RectOffset>);
    RegisterBinding("VorlaEngine.RectOffset::Cleanup", &NativeHandleCleanup<RectOffset>);
    RegisterBinding("VorlaEngine.RectOffset::get_left", &RectOffset_get_left);
    RegisterBinding("VorlaEngine.RectOffset::set_left", &RectOffset_set_left);
    RegisterBinding("VorlaEngine.RectOffset::get_right", &RectOffset_get_right);
    RegisterBinding("VorlaEngine.RectOffset::set_right", &RectOffset_set_right);
    RegisterBinding("VorlaEngine.RectOffset::get_top", &RectOffset_get_top);
    RegisterBinding("VorlaEngine.RectOffset::set_top", &RectOffset_set_top);
    RegisterBinding("VorlaEngine.RectOffset::get_bottom", &RectOffset_get_bottom);
    RegisterBinding("VorlaEngine.RectOffset::set_bottom", &RectOffset_set_bottom);
    RegisterBinding("VorlaEngine.RectOffset::get_horizontal", &RectOffset_get_horizontal);
    RegisterBinding("VorlaEngine.RectOffset::get_vertical", &RectOffset_get_vertical);
}
