// Start-up's note of whether a debugger may be attached to the player.
#pragma once

// Looks up "VORLA_GIVE_CHANCE_TO_ATTACH_DEBUGGER" (until a call has found it) and sets a
// sticky flag when the variable exists. Nothing waits on the flag.
void CheckGiveChanceToAttachDebugger();
bool GetGiveChanceToAttachDebugger();
