#include "Platform/tarnic/TarnicSystemGC.h"

#include <gc/gc.h>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace System {

void GC::SuppressFinalize(Ref<Object> obj)
{
    if (obj.Get() == nullptr)
        tarnic_raise_new_exception(ArgumentNullException::StaticClass(), "Value cannot be null.\nParameter name: obj");
    // Dropping the registration keeps the object collectable without its finaliser.
    GC_register_finalizer_no_order(obj.Get(), nullptr, nullptr, nullptr, nullptr);
}

} // namespace System

TARNIC_DEFINE_CLASS(System::GC, "System", "GC",
                    [](TarnicClassBuilder& b) { b.Method<&System::GC::SuppressFinalize>("SuppressFinalize"); })
