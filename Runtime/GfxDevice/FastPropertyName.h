// The id of a shader property name. A name is resolved once into its id and properties are
// then found by integer comparison. The two top bits give the kind: 00 an ordinary name
// (numbered from 0 in order of first registration), 01 built-in vector i, 10 built-in
// matrix i, 11 built-in default texture i; -1 is no name.
#pragma once

#include <cstdint>

#include "Runtime/foundation/strings/EngineString.h"

class FastPropertyName
{
public:
    constexpr FastPropertyName() : m_Index(-1) {}
    explicit FastPropertyName(const char* name) : m_Index(-1) { Init(name); }

    // Stores the id of the name; the same name always gets the same id. Before the registry
    // exists (static initialisation) the request is queued and this keeps its value until
    // start-up resolves it, so the name must stay valid until then (a string literal).
    void Init(const char* name);
    // As Init for a name that does not outlive the call: without the registry it logs an
    // error and leaves the id as it is instead of queueing the pointer.
    void InitTransient(const char* name);
    // The name of the held id, never null: "<noninit>" for -1 and for unknown ids.
    const char* GetName() const;

    int32_t GetIndex() const { return m_Index; }
    bool IsValid() const { return m_Index != -1; }
    bool IsBuiltin() const { return m_Index != -1 && (m_Index & 0xC0000000) != 0; }
    friend bool operator==(FastPropertyName a, FastPropertyName b) { return a.m_Index == b.m_Index; }
    friend bool operator<(FastPropertyName a, FastPropertyName b) { return a.m_Index < b.m_Index; }

    // Stored as its name, one "name" string; reading resolves the name.
    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsRemapping()) {
            (void)transfer;
        } else {
            BasicEngineString<kMemLabelTempAlloc> name(GetName());
            transfer.Transfer(name, "name");
            if constexpr (TransferFunction::IsReading())
                InitTransient(name.c_str());
        }
    }

    int32_t m_Index;
};

// Create and destroy the process-wide name registry (also run as start-up and shut-down
// callbacks). Creation builds the built-in name tables and resolves every queued request in
// queue order.
void InitializeFastPropertyNames();
void CleanupFastPropertyNames();

// The low 28 bits of the CRC-32 of the name's bytes (animation bindings of material values).
uint32_t ComputePropertyNameCRC(const char* name);
// The id of the registered name with that CRC (of several, the last in name order); -1 when
// none matches or there is no registry.
int32_t FindPropertyIdByNameCRC(uint32_t crc);
