// Transfer of fields that hold objects by pointer (a GameObject's components, a
// transform's father and children). In every backend the field looks like a PPtr of the
// pointee's class: the pointer is turned into its instance id, transferred, and, when the
// backend reads or writes remapped ids back, turned into an object again. A resolved
// object of another class counts as missing (null).
#pragma once

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/references/PPtr.h"

template <class T> int32_t InstanceIDOfPointer(const T* object)
{
    return object != nullptr ? static_cast<const Object*>(object)->GetInstanceID() : 0;
}

// Resolves an id read or remapped by a transfer into a T, or null.
template <class T, class TransferFunction> T* ResolveTransferredPointer(int32_t instanceID)
{
    Object* object =
        TransferFunction::IsReading() ? ResolveReferenceWhileReading(instanceID) : Object::IDToPointer(instanceID);
    if (object == nullptr || !IsDerivedFrom(object, T::kClassID))
        return nullptr;
    return static_cast<T*>(object);
}

template <class TransferFunction> bool TransferUpdatesPointers(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsReading())
        return true;
    else if constexpr (TransferFunction::IsRemapping())
        return transfer.GetWriteBack();
    else
        return false;
}

template <class T, class TransferFunction>
void TransferObjectPointer(T*& pointer, const char* name, TransferFunction& transfer, int32_t metaFlags)
{
    PPtr<T> reference(InstanceIDOfPointer(pointer));
    transfer.Transfer(reference, name, metaFlags);
    if (TransferUpdatesPointers(transfer))
        pointer = ResolveTransferredPointer<T, TransferFunction>(reference.GetInstanceID());
}

template <class T, class TransferFunction>
void TransferObjectPointerArray(dynamic_array<T*>& pointers, const char* name, TransferFunction& transfer,
                                int32_t metaFlags)
{
    dynamic_array<PPtr<T>> references(kMemLabelTempAlloc);
    references.resize_uninitialized(pointers.size());
    for (size_t i = 0; i < pointers.size(); ++i)
        references[i] = PPtr<T>(InstanceIDOfPointer(pointers[i]));
    transfer.Transfer(references, name, metaFlags);
    if (TransferUpdatesPointers(transfer)) {
        pointers.resize_uninitialized(references.size());
        for (size_t i = 0; i < references.size(); ++i)
            pointers[i] = ResolveTransferredPointer<T, TransferFunction>(references[i].GetInstanceID());
    }
}
