#include "Scripting/VorlaEngine/application/GameStateProbe.h"

namespace VorlaEngine {

namespace {
GameStateProbe s_Probe = nullptr;
}

void SetGameStateProbe(GameStateProbe probe)
{
    s_Probe = probe;
}

GameStateProbe GetGameStateProbe()
{
    return s_Probe;
}

uint64_t FoldStateBytes(uint64_t hash, const void* data, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace VorlaEngine
