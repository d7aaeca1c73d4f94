// The transfer pattern of particle values, settings and modules: six bodies named after
// the backend they serve, and a Transfer template that picks the body, so that the type
// can be a field of any transferred object. Each type implements its bodies in its source
// file (VORLA_IMPLEMENT_PARTICLE_TRANSFER over a private TransferFields template).
#pragma once

#include <type_traits>

class StreamWriteTransfer;
class StreamReadTransfer;
class SwappedStreamReadTransfer;
class PPtrRemapTransfer;
class TypeTreeGenerator;
class CheckedReadTransfer;

#define VORLA_DECLARE_PARTICLE_TRANSFER                                                                                \
    void TransferTypeTree(TypeTreeGenerator& transfer);                                                                \
    void TransferSafeRead(CheckedReadTransfer& transfer);                                                              \
    void TransferRead(StreamReadTransfer& transfer);                                                                   \
    void TransferSwappedRead(SwappedStreamReadTransfer& transfer);                                                     \
    void TransferWrite(StreamWriteTransfer& transfer);                                                                 \
    void TransferRemap(PPtrRemapTransfer& transfer);                                                                   \
    template <class TransferFunction> void Transfer(TransferFunction& transfer)                                        \
    {                                                                                                                  \
        DispatchParticleTransfer(*this, transfer);                                                                     \
    }

template <class T, class TransferFunction> void DispatchParticleTransfer(T& value, TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, StreamWriteTransfer>)
        value.TransferWrite(transfer);
    else if constexpr (std::is_same_v<TransferFunction, StreamReadTransfer>)
        value.TransferRead(transfer);
    else if constexpr (std::is_same_v<TransferFunction, SwappedStreamReadTransfer>)
        value.TransferSwappedRead(transfer);
    else if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        value.TransferSafeRead(transfer);
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerator>)
        value.TransferTypeTree(transfer);
    else if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        value.TransferRemap(transfer);
    else
        static_assert(sizeof(TransferFunction) == 0, "particle types have bodies for the six backends only");
}

// In a source file that includes ObjectTransfer.h, after the TransferFields template.
#define VORLA_IMPLEMENT_PARTICLE_TRANSFER(ClassName)                                                                   \
    void ClassName::TransferTypeTree(TypeTreeGenerator& transfer)                                                      \
    {                                                                                                                  \
        TransferFields(transfer);                                                                                      \
    }                                                                                                                  \
    void ClassName::TransferSafeRead(CheckedReadTransfer& transfer)                                                    \
    {                                                                                                                  \
        TransferFields(transfer);                                                                                      \
    }                                                                                                                  \
    void ClassName::TransferRead(StreamReadTransfer& transfer)                                                         \
    {                                                                                                                  \
        TransferFields(transfer);                                                                                      \
    }                                                                                                                  \
    void ClassName::TransferSwappedRead(SwappedStreamReadTransfer& transfer)                                           \
    {                                                                                                                  \
        TransferFields(transfer);                                                                                      \
    }                                                                                                                  \
    void ClassName::TransferWrite(StreamWriteTransfer& transfer)                                                       \
    {                                                                                                                  \
        TransferFields(transfer);                                                                                      \
    }                                                                                                                  \
    void ClassName::TransferRemap(PPtrRemapTransfer& transfer)                                                         \
    {                                                                                                                  \
        TransferFields(transfer);                                                                                      \
    }
