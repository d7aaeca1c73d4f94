// The problems found while a shader's text is scanned, parsed and converted: an ordered,
// duplicate-free list of errors and warnings. Errors come before warnings, then records
// are ordered by file, line, platform and message.
#pragma once

#include <cstdint>
#include <set>

#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/foundation/strings/EngineString.h"

class ShaderErrors
{
public:
    struct Record
    {
        EngineString message;
        EngineString messageDetails; // empty in every record made here
        EngineString file;           // empty in every record made here
        int32_t platform;
        int32_t line; // -1 or 0 when none applies
        bool warning;
        bool keep; // kept when the list is cleared for a new parse
    };
    struct RecordLess
    {
        bool operator()(const Record& a, const Record& b) const;
    };
    typedef std::set<Record, RecordLess, LabelledStlAllocator<Record, kMemLabelShader>> RecordSet;

    // A record equal to one already listed is ignored.
    void AddError(const char* message, int32_t line, bool warning, bool keep);
    void RemoveUnkept();
    bool HasErrors() const;
    void Clear() { m_Records.clear(); }

    const RecordSet& GetRecords() const { return m_Records; }

private:
    RecordSet m_Records;
};
