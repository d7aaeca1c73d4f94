// One transfer body per persistent class, instantiated for the six backends. A class
// declares VORLA_DECLARE_OBJECT_TRANSFER in its body, defines
//     template <class TransferFunction> void ClassName::TransferFields(TransferFunction& transfer)
// (first calling its base class's TransferFields when the base has fields), and puts
// VORLA_IMPLEMENT_OBJECT_TRANSFER(ClassName) in its source file after that definition.
// The type-tree and checked-read operations wrap the body in the root field "Base", typed
// with the object's own class name: a class that adds no stored fields keeps its base's body
// but still names its own root (the root's type is part of the class's type hash).
#pragma once

#include "Runtime/serialization/transfer/CheckedReadTransfer.h"
#include "Runtime/serialization/transfer/PPtrRemapTransfer.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"
#include "Runtime/serialization/transfer/StreamWriteTransfer.h"
#include "Runtime/serialization/transfer/TypeTreeGenerator.h"

const char* ClassIDToString(int32_t classID);

// The name of the object's own class; the transfer body's class when the registry has none.
template <class T> const char* StoredRootTypeName(const T& object, const char* className)
{
    const char* own = ClassIDToString(object.GetClassIDVirtual());
    return own != nullptr && own[0] != '\0' ? own : className;
}

template <class T> void TransferObjectRoot(T& object, TypeTreeGenerator& transfer, const char* className)
{
    transfer.BeginField(CommonStringAt(kCommonStringBase), StoredRootTypeName(object, className), &object, 0);
    object.TransferFields(transfer);
    transfer.EndField();
}

template <class T> void TransferObjectRoot(T& object, CheckedReadTransfer& transfer, const char* className)
{
    ConversionFunction converter = nullptr;
    const int result =
        transfer.BeginField(CommonStringAt(kCommonStringBase), StoredRootTypeName(object, className), &converter, true);
    if (result == CheckedReadTransfer::kFieldAbsent)
        return;
    if (result == CheckedReadTransfer::kFieldTypeDiffers) {
        if (converter != nullptr)
            converter(&object, transfer);
    } else {
        object.TransferFields(transfer);
    }
    transfer.EndField();
}

#define VORLA_DECLARE_OBJECT_TRANSFER                                                                                  \
public:                                                                                                                \
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);                                 \
    void Transfer(StreamWriteTransfer& transfer) override;                                                             \
    void Transfer(StreamReadTransfer& transfer) override;                                                              \
    void Transfer(PPtrRemapTransfer& transfer) override;                                                               \
    void Transfer(TypeTreeGenerator& transfer) override;                                                               \
    void Transfer(SwappedStreamReadTransfer& transfer) override;                                                       \
    void Transfer(CheckedReadTransfer& transfer) override;

#define VORLA_IMPLEMENT_OBJECT_TRANSFER(ClassName)                                                                     \
    void ClassName::Transfer(StreamWriteTransfer& transfer)                                                            \
    {                                                                                                                  \
        TransferFields(transfer);                                                                                      \
    }                                                                                                                  \
    void ClassName::Transfer(StreamReadTransfer& transfer)                                                             \
    {                                                                                                                  \
        TransferFields(transfer);                                                                                      \
    }                                                                                                                  \
    void ClassName::Transfer(PPtrRemapTransfer& transfer)                                                              \
    {                                                                                                                  \
        TransferFields(transfer);                                                                                      \
    }                                                                                                                  \
    void ClassName::Transfer(TypeTreeGenerator& transfer)                                                              \
    {                                                                                                                  \
        TransferObjectRoot(*this, transfer, #ClassName);                                                               \
    }                                                                                                                  \
    void ClassName::Transfer(SwappedStreamReadTransfer& transfer)                                                      \
    {                                                                                                                  \
        TransferFields(transfer);                                                                                      \
    }                                                                                                                  \
    void ClassName::Transfer(CheckedReadTransfer& transfer)                                                            \
    {                                                                                                                  \
        TransferObjectRoot(*this, transfer, #ClassName);                                                               \
    }
