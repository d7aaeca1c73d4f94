// NamedObject: the base of the asset classes (materials, textures, meshes, texts, ...): an
// object with a stored name. Game objects keep their own name; components answer with
// their game object's.
#pragma once

#include "Runtime/objects/EditorExtension.h"
#include "Runtime/objects/strings/ConstantString.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

class NamedObject : public EditorExtension
{
    VORLA_OBJECT_CLASS(NamedObject, EditorExtension, 130)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    // The name starts as the empty common string.
    NamedObject(MemoryLabel label, CreationMode mode) : EditorExtension(label, mode) {}

    const char* GetName() const override { return m_Name.c_str(); }
    // Assigns under the object's own label when the text differs; an equal text keeps the
    // current storage.
    void SetName(const char* name) override;

protected:
    // "m_Name" with the given meta flags (an asset whose top-level fields all carry a flag
    // transfers its name with it instead of through TransferFields).
    template <class TransferFunction> void TransferName(TransferFunction& transfer, int32_t metaFlags);

    ConstantString m_Name;
};
