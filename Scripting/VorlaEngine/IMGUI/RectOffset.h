// VorlaEngine.RectOffset: four integer edge distances (left, right, top, bottom). An offset
// either owns a free-standing engine record (the parameterless constructor; freed by the
// finalizer) or views one of the four offset slots of a style's record, keeping that style
// alive and never freeing anything.
#pragma once

#include "Platform/tarnic/TarnicString.h"

namespace VorlaEngine {

class GUIStyle;

class RectOffset final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(RectOffset, System::Object)
    RectOffset() { Init(); }
    RectOffset(Ref<GUIStyle> sourceStyle, void* source);
    void Finalize() override;

    int32_t get_left();
    void set_left(int32_t value);
    int32_t get_right();
    void set_right(int32_t value);
    int32_t get_top();
    void set_top(int32_t value);
    int32_t get_bottom();
    void set_bottom(int32_t value);
    // left + right, top + bottom.
    int32_t get_horizontal();
    int32_t get_vertical();
    Ref<TarnicString> ToString() override;

    void Init();
    // Frees an owned record and forgets it; a viewing offset frees nothing.
    void Cleanup();

    void* m_Ptr;
    Ref<GUIStyle> m_SourceStyle;
};

} // namespace VorlaEngine
