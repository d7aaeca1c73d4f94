#include "Runtime/foundation/modules/ScriptingRandomState.h"

#include <ctime>

namespace {
ScriptingRandomState MakeTimeSeededState()
{
    ScriptingRandomState state;
    SeedScriptingRandomState(state, static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr))));
    return state;
}

ScriptingRandomState s_State = MakeTimeSeededState();
} // namespace

void SeedScriptingRandomState(ScriptingRandomState& state, uint32_t seed)
{
    state.m_Words[0] = seed;
    for (int i = 1; i < 4; ++i)
        state.m_Words[i] = state.m_Words[i - 1] * 1812433253u + 1u;
}

ScriptingRandomState& GetScriptingRandomState()
{
    return s_State;
}
