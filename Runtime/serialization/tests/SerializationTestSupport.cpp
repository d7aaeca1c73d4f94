#include "Runtime/serialization/tests/SerializationTestSupport.h"

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"

VORLA_IMPLEMENT_OBJECT_CLASS(SerializationTestObject)
VORLA_IMPLEMENT_OBJECT_CLASS(SerializationOtherObject)

template <class TransferFunction> void SerializationTestObject::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
    transfer.Transfer(m_Count, "m_Count");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Target, "m_Target", 0x40);
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Hash, "m_Hash");
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_Inner, "m_Inner");
    transfer.Align();
    transfer.Transfer(m_Links, "m_Links");
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(SerializationTestObject)

void RegisterSerializationTestClasses()
{
    RegisterClassID(SerializationTestObject::kClassID, &SerializationTestObject::RegisterTypeOnce, nullptr, nullptr,
                    nullptr);
    RegisterClassID(SerializationOtherObject::kClassID, &SerializationOtherObject::RegisterTypeOnce, nullptr, nullptr,
                    nullptr);
}
