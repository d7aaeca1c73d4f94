// The state of the scripting random functions: four 32-bit words, seeded once at
// static initialisation from the current time in seconds.
#pragma once

#include <cstdint>

struct ScriptingRandomState
{
    uint32_t m_Words[4];
};

ScriptingRandomState& GetScriptingRandomState();
// word 0 = seed; word i = word (i - 1) * 1812433253 + 1, modulo 2^32.
void SeedScriptingRandomState(ScriptingRandomState& state, uint32_t seed);
