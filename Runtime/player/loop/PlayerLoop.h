// The per-frame player loop: the hooks of PlayerLoopCallbacks at their places around the
// time step, the frame's main-thread work and preloading, the frame-start delayed calls,
// the fixed steps that are due (each followed by its delayed calls), Update, the
// networking managers, LateUpdate (each followed by the frame's delayed calls), the update
// manager and the end-of-frame delayed calls, plus the pause state and the quit request
// that the time and networking managers follow.
#pragma once

// One frame on the main thread. A call from inside a frame is refused.
void PlayerLoop();
// True while a frame of the player loop runs.
bool IsInsidePlayerLoop();
