#include "Scripting/VorlaEngine/IMGUI/RectOffset.h"

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/IMGUI/FinalizeHandle.h"
#include "Scripting/VorlaEngine/IMGUI/GUIStyle.h"
#include "Scripting/VorlaEngine/IMGUI/IMGUITexts.h"
#include "Scripting/VorlaEngine/math/MathSupport.h"

namespace VorlaEngine {

RectOffset::RectOffset(Ref<GUIStyle> sourceStyle, void* source) : m_Ptr(source), m_SourceStyle(sourceStyle) {}

// Only a free-standing offset frees its record.
void RectOffset::Finalize()
{
    FinalizeHandle(*this, [this] {
        if (!m_SourceStyle)
            Cleanup();
    });
}

void RectOffset::Init()
{
    typedef void (*Native)(RectOffset*);
    TARNIC_ICALL(Native, "VorlaEngine.RectOffset::Init()")(this);
}

void RectOffset::Cleanup()
{
    typedef void (*Native)(RectOffset*);
    TARNIC_ICALL(Native, "VorlaEngine.RectOffset::Cleanup()")(this);
}

#define VORLA_OFFSET_SIDE(Name)                                                                                        \
    int32_t RectOffset::get_##Name()                                                                                   \
    {                                                                                                                  \
        typedef int32_t (*Native)(RectOffset*);                                                                        \
        return TARNIC_ICALL(Native, "VorlaEngine.RectOffset::get_" #Name "()")(this);                                  \
    }                                                                                                                  \
    void RectOffset::set_##Name(int32_t value)                                                                         \
    {                                                                                                                  \
        typedef void (*Native)(RectOffset*, int32_t);                                                                  \
        TARNIC_ICALL(Native, "VorlaEngine.RectOffset::set_" #Name "(System.Int32)")(this, value);                      \
    }

VORLA_OFFSET_SIDE(left)
VORLA_OFFSET_SIDE(right)
VORLA_OFFSET_SIDE(top)
VORLA_OFFSET_SIDE(bottom)

#undef VORLA_OFFSET_SIDE

int32_t RectOffset::get_horizontal()
{
    typedef int32_t (*Native)(RectOffset*);
    return TARNIC_ICALL(Native, "VorlaEngine.RectOffset::get_horizontal()")(this);
}

int32_t RectOffset::get_vertical()
{
    typedef int32_t (*Native)(RectOffset*);
    return TARNIC_ICALL(Native, "VorlaEngine.RectOffset::get_vertical()")(this);
}

Ref<TarnicString> RectOffset::ToString()
{
    TarnicObject* const values[4] = {TarnicBox(get_left()), TarnicBox(get_right()), TarnicBox(get_top()),
                                     TarnicBox(get_bottom())};
    return MathSupport::FormatObjects(IMGUITexts::kRectOffsetFormat, values, 4);
}

} // namespace VorlaEngine

using VorlaEngine::RectOffset;

TARNIC_DEFINE_CLASS(VorlaEngine::RectOffset, "VorlaEngine", "RectOffset", [](TarnicClassBuilder& b) {
    b.Field("m_Ptr", &RectOffset::m_Ptr, kTarnicFieldNotSerialized);
    b.Field("m_SourceStyle", &RectOffset::m_SourceStyle, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Finalizer();
    TARNIC_METHOD(b, RectOffset, get_left);
    TARNIC_METHOD(b, RectOffset, set_left);
    TARNIC_METHOD(b, RectOffset, get_right);
    TARNIC_METHOD(b, RectOffset, set_right);
    TARNIC_METHOD(b, RectOffset, get_top);
    TARNIC_METHOD(b, RectOffset, set_top);
    TARNIC_METHOD(b, RectOffset, get_bottom);
    TARNIC_METHOD(b, RectOffset, set_bottom);
    TARNIC_METHOD(b, RectOffset, get_horizontal);
    TARNIC_METHOD(b, RectOffset, get_vertical);
    TARNIC_VIRTUAL_METHOD(b, RectOffset, ToString);
})
