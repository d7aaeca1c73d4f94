// Visits every object reference of an object and passes it through an id functor;
// with write-back set, the functor's result replaces the reference.
#pragma once

#include "Runtime/serialization/transfer/GenerateIDFunctor.h"
#include "Runtime/serialization/transfer/SerializeTraits.h"
#include "Runtime/serialization/transfer/TransferFlags.h"

class PPtrRemapTransfer
{
public:
    PPtrRemapTransfer(int32_t flags, bool writeBack);

    int32_t GetFlags() const { return m_Flags; }
    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapping() { return true; }
    void SetVersion(int32_t) {}

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
    bool GetWriteBack() const { return m_WriteBack; }

    // Pushes the flags or-ed with the current top and makes the result current.
    void PushMetaFlag(int32_t flags);
    void PopMetaFlag();
    int32_t GetMetaFlags() const { return m_CurrentMetaFlags; }

    // Passes a reference's instance id through the functor (and stores the result when
    // writing back).
    void RemapInstanceID(int32_t& instanceID);

    template <class T> void Transfer(T& data, const char* name, int32_t metaFlags = 0);
    void Align() {}
    void TransferTypeless(int32_t*, const char*, int32_t = 0) {}
    void EndTypeless() {}

private:
    int32_t m_Flags;
    GenerateIDFunctor* m_Functor;
    dynamic_array<int32_t> m_MetaFlagStack;
    int32_t m_CurrentMetaFlags;
    bool m_WriteBack;
};

template <class T> void PPtrRemapTransfer::Transfer(T& data, const char*, int32_t metaFlags)
{
    if constexpr (kIsSerializeScalar<T> || IsEngineStringType<T>::value) {
        return; // hold no references
    } else {
        if (metaFlags != 0)
            PushMetaFlag(metaFlags);
        if constexpr (IsDynamicArrayType<T>::value) {
            for (size_t i = 0; i < data.size(); ++i)
                Transfer(data[i], "data");
        } else {
            data.Transfer(*this);
        }
        if (metaFlags != 0)
            PopMetaFlag();
    }
}
