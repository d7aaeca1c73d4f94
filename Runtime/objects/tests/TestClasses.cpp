#include "Runtime/objects/tests/TestClasses.h"

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TestObject)
VORLA_IMPLEMENT_ABSTRACT_OBJECT_CLASS(TestAbstractObject)
VORLA_IMPLEMENT_OBJECT_CLASS(TestDerivedObject)
VORLA_IMPLEMENT_OBJECT_CLASS(TestHiddenBaseObject)
VORLA_IMPLEMENT_OBJECT_CLASS(TestChildObject)

int TestObject::s_Destroyed = 0;
int TestObject::s_CleanedUp = 0;
int gFirstRunTimeInstanceIDs[2] = {0, 0};

void RegisterTestClasses()
{
    RegisterClassID(TestObject::kClassID, &TestObject::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestAbstractObject::kClassID, &TestAbstractObject::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestDerivedObject::kClassID, &TestDerivedObject::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestChildObject::kClassID, &TestChildObject::RegisterTypeOnce, nullptr, nullptr, nullptr);
}
