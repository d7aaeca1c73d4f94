#include "Runtime/objects/messages/tests/MessageTestClasses.h"

#include "Runtime/objects/TypeRegistry.h"

VORLA_IMPLEMENT_OBJECT_CLASS(MessageBaseObject)
VORLA_IMPLEMENT_OBJECT_CLASS(MessageDerivedObject)
VORLA_IMPLEMENT_OBJECT_CLASS(MessageLeafObject)
VORLA_IMPLEMENT_OBJECT_CLASS(MessageScriptObject)

void RegisterMessageTestClasses()
{
    RegisterClassID(MessageBaseObject::kClassID, &MessageBaseObject::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(MessageDerivedObject::kClassID, &MessageDerivedObject::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(MessageLeafObject::kClassID, &MessageLeafObject::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(MessageScriptObject::kClassID, &MessageScriptObject::RegisterTypeOnce, nullptr, nullptr, nullptr);
}
