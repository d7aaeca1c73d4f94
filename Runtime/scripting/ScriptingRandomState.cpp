#include "Runtime/scripting/ScriptingRandomState.h"

#include <ctime>

#include "Runtime/foundation/math/XorshiftRandom.h"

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
    XorshiftRandom::SeedWords(state.m_Words, seed);
}

ScriptingRandomState& GetScriptingRandomState()
{
    return s_State;
}
