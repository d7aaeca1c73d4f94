// The id of a shader property name. A name is resolved once into its id and properties are
// then found by integer comparison. Ids from 0 count ordinary names in order of first
// registration; 0x40000000 | i names built-in vector parameter i; -1 is no name.
#pragma once

#include <cstdint>

class FastPropertyName
{
public:
    constexpr FastPropertyName() : m_Index(-1) {}
    explicit FastPropertyName(const char* name) : m_Index(-1) { Init(name); }

    // Stores the id of the name; the same name always gets the same id. Before the registry
    // exists (static initialisation) the request is queued and this keeps its value until
    // start-up resolves it, so the name must stay valid until then (a string literal).
    void Init(const char* name);
    // The name of the held id, never null: "<noninit>" for -1 and for unknown ids.
    const char* GetName() const;

    int32_t GetIndex() const { return m_Index; }
    bool IsValid() const { return m_Index != -1; }

    int32_t m_Index;
};

// Create and destroy the process-wide name registry (also run as start-up and shut-down
// callbacks). Creation resolves every queued request in queue order.
void InitializeFastPropertyNames();
void CleanupFastPropertyNames();
