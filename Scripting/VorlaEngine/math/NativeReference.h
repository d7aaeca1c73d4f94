// VorlaEngine.NativeReference: the base of API objects wrapping a native pointer without
// being engine objects. A null reference equals one whose pointer is zero.
#pragma once

#include "Platform/tarnic/TarnicObject.h"

namespace VorlaEngine {

class NativeReference : public System::Object
{
    TARNIC_CLASS(NativeReference, System::Object)

    static bool op_Equality(Ref<NativeReference> lhs, Ref<NativeReference> rhs)
    {
        if (!lhs && !rhs)
            return true;
        if (!lhs)
            return rhs->m_Ptr == nullptr;
        if (!rhs)
            return lhs->m_Ptr == nullptr;
        return lhs->m_Ptr == rhs->m_Ptr;
    }
    static bool op_Inequality(Ref<NativeReference> lhs, Ref<NativeReference> rhs) { return !op_Equality(lhs, rhs); }
    // Another class counts as null.
    bool Equals(Ref<TarnicObject> other) override;
    // The pointer's hash.
    int32_t GetHashCode() override;

    void* m_Ptr;
};

} // namespace VorlaEngine
