// Must not compile: an engine-object wrapper whose m_NativeObject is not its first field.
#include "Platform/tarnic/TarnicRegistration.h"

class Wrapper : public System::Object
{
    TARNIC_CLASS(Wrapper, System::Object)
    int32_t m_Flags;
    void* m_NativeObject;
};
TARNIC_DEFINE_CLASS(Wrapper, "Layout", "Wrapper", &TarnicNoMembers)
