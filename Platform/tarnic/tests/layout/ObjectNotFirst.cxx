// Must not compile: an interface comes first, so System::Object is not at offset 0.
#include "Platform/tarnic/TarnicRegistration.h"

class IRadar
{
    TARNIC_INTERFACE(IRadar)
    virtual void Sweep() = 0;
};
class Tower : public IRadar, public System::Object
{
    TARNIC_CLASS(Tower, System::Object)
    void Sweep() override {}
};
TARNIC_DEFINE_CLASS(Tower, "Layout", "Tower", &TarnicNoMembers)
