#include "Runtime/objects/managers/tests/TestAsset.h"

#include "Runtime/objects/TypeRegistry.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TestAsset)

template <class TransferFunction> void TestAsset::TransferFields(TransferFunction& transfer)
{
    NamedObject::TransferFields(transfer);
    transfer.Transfer(m_Value, "m_Value");
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(TestAsset)

void RegisterTestAssetClass()
{
    RegisterClassID(TestAsset::kClassID, &TestAsset::RegisterTypeOnce, nullptr, nullptr, nullptr);
}
