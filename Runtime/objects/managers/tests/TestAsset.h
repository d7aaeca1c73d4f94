// A concrete asset class for the tests: a named object with one stored number.
#pragma once

#include "Runtime/objects/NamedObject.h"

class TestAsset : public NamedObject
{
    VORLA_OBJECT_CLASS(TestAsset, NamedObject, 7)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    TestAsset(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}

    bool NameIsCommonString() const { return m_Name.IsCommonString(); }

    int32_t m_Value = 0;
};

void RegisterTestAssetClass();
