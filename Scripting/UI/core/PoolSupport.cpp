// The generic definitions of the core templates (their instances' records are made on first
// use), the pool's double-release report and the set-if-changed utility's record.
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/IndexedUniqueList.h"
#include "Scripting/UI/core/ListPool.h"
#include "Scripting/UI/core/SetPropertyUtility.h"
#include "Scripting/VorlaEngine/debug/Debug.h"

namespace VorlaEngine::UI {

void ReportObjectReleasedTwice()
{
    Debug::LogError(tarnic_string_new("ObjectPool: object released twice"));
}

bool SetPropertyUtility::SetColor(Color& field, Color value)
{
    if (field.r == value.r && field.g == value.g && field.b == value.b && field.a == value.a)
        return false;
    field = value;
    return true;
}

} // namespace VorlaEngine::UI

TARNIC_DEFINE_GENERIC_DEFINITION(VorlaEngine::UI::IndexedUniqueListDefinition::StaticClass, "VorlaEngine.UI",
                                 "IndexedUniqueList`1", &TarnicObject::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(VorlaEngine::UI::ObjectPoolDefinition::StaticClass, "VorlaEngine.UI", "ObjectPool`1",
                                 &TarnicObject::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(VorlaEngine::UI::ListPoolDefinition::StaticClass, "VorlaEngine.UI", "ListPool`1",
                                 &TarnicObject::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_CLASS(VorlaEngine::UI::SetPropertyUtility, "VorlaEngine.UI", "SetPropertyUtility",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, VorlaEngine::UI::SetPropertyUtility, SetColor); })
