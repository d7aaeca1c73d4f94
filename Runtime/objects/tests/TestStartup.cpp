// The object model, started as the engine does, with the test classes; the first run-time
// ids are taken before any test.
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/tests/TestClasses.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int RecordFirstRunTimeIDs(int, char**)
{
    for (int& id : gFirstRunTimeInstanceIDs) {
        Object* object = CreateObjectByClassID(TestObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        id = object->GetInstanceID();
        DeleteObject(object);
    }
    return -1;
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel,
                    .registerClasses = &RegisterTestClasses,
                    .afterStart = &RecordFirstRunTimeIDs});
