// Must not compile: the interface is inherited without `virtual`.
#include "Platform/tarnic/TarnicRegistration.h"

class IRadar
{
    TARNIC_INTERFACE(IRadar)
    virtual void Sweep() = 0;
};
class Tower : public System::Object, public IRadar
{
    TARNIC_CLASS(Tower, System::Object)
    void Sweep() override {}
};
TARNIC_DEFINE_INTERFACE(IRadar, "Layout", "IRadar", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(Tower, "Layout", "Tower", [](TarnicClassBuilder& b) { TARNIC_IMPLEMENTS(b, Tower, IRadar); })
