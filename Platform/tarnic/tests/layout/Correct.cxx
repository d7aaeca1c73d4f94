// Compiles: the layout the registration macros expect.
#include "Platform/tarnic/TarnicRegistration.h"

class IRadar
{
    TARNIC_INTERFACE(IRadar)
    virtual void Sweep() = 0;
};
class Tower : public System::Object, public virtual IRadar
{
    TARNIC_CLASS(Tower, System::Object)
    void Sweep() override {}
    void* m_NativeObject;
    int32_t m_Flags;
};
TARNIC_DEFINE_INTERFACE(IRadar, "Layout", "IRadar", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(Tower, "Layout", "Tower", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Tower, IRadar);
    TARNIC_FIELD(b, Tower, m_Flags);
})
