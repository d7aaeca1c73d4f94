// PreloadData: the asset that lists what a file's loading must bring in first (its asset
// references) and the names of the files it depends on.
#pragma once

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

class PreloadData : public NamedObject
{
    VORLA_OBJECT_CLASS(PreloadData, NamedObject, 150)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    PreloadData(MemoryLabel label, CreationMode mode);

    // Appends the instance ids of the asset list, in order.
    void GetAssetInstanceIDs(dynamic_array<int32_t>& out) const;

    dynamic_array<PPtr<Object>> m_Assets;
    dynamic_array<EngineString> m_Dependencies;
};
