// Network events announced to scripts: an engine message sent to every active GameObject,
// with one int32 argument or none.
#pragma once

#include <cstdint>

struct EngineMessage;

void SendNetworkMessageToAll(const EngineMessage& message, int32_t value);
void SendNetworkMessageToAllNoArgument(const EngineMessage& message);
