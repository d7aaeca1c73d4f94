// Shader keywords: every keyword name maps once to an index 0-255 in one engine-wide
// registry, and a keyword set is a fixed 256-bit set of those indices. The 29 built-in
// keywords keep fixed indices ("SPOT" 0 ... "ETC1_EXTERNAL_ALPHA" 28).
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"

const int kShaderKeywordCount = 256;

struct ShaderKeywordSet
{
    uint64_t words[4] = {0, 0, 0, 0};

    void Enable(int index) { words[index >> 6] |= uint64_t(1) << (index & 63); }
    void Disable(int index) { words[index >> 6] &= ~(uint64_t(1) << (index & 63)); }
    bool IsEnabled(int index) const { return (words[index >> 6] >> (index & 63)) & 1; }
    void Reset() { words[0] = words[1] = words[2] = words[3] = 0; }
    bool IsEmpty() const { return (words[0] | words[1] | words[2] | words[3]) == 0; }
    int Count() const;
    ShaderKeywordSet& operator|=(const ShaderKeywordSet& other)
    {
        for (int i = 0; i < 4; ++i)
            words[i] |= other.words[i];
        return *this;
    }
    friend bool operator==(const ShaderKeywordSet& a, const ShaderKeywordSet& b)
    {
        return a.words[0] == b.words[0] && a.words[1] == b.words[1] && a.words[2] == b.words[2] &&
               a.words[3] == b.words[3];
    }
};

// Built-in indices other code uses as fixed bits.
enum BuiltinShaderKeyword
{
    kShaderKeywordSpot = 0,
    kShaderKeywordDirectional = 1,
    kShaderKeywordDirectionalCookie = 2,
    kShaderKeywordPoint = 3,
    kShaderKeywordPointCookie = 4,
    kShaderKeywordShadowsDepth = 5,
    kShaderKeywordShadowsScreen = 6,
    kShaderKeywordShadowsCube = 7,
    kShaderKeywordShadowsSoft = 8,
    kShaderKeywordShadowsSplitSpheres = 9,
    kShaderKeywordShadowsSingleCascade = 10,
    kShaderKeywordFogExp = 18,
    kShaderKeywordEmission = 20,
    kBuiltinShaderKeywordCount = 29
};

// Creates the registry with the built-in keywords (a second call does nothing) and frees it.
void InitShaderKeywords();
void CleanupShaderKeywords();

// The index of the name, registering it when new. A full registry reports once and
// answers 255. Safe from any thread.
int GetShaderKeywordIndex(const char* name);
// The name of an index ("" when none has it); valid until the registry is cleaned up.
const char* GetShaderKeywordName(int index);
// Clears the set, then sets the keywords of a space-separated list; empty tokens are skipped.
void ParseShaderKeywordString(const char* text, ShaderKeywordSet& set);
// The names of the set, sorted by name.
void GetShaderKeywordNames(const ShaderKeywordSet& set, dynamic_array<const char*>& names);
// The sorted names joined by single spaces; "" for an empty set.
void ShaderKeywordSetToString(const ShaderKeywordSet& set, EngineString& text);
