// The built-in time and colour-space shader vectors, written straight into the graphics
// device's built-in vector storage at engine-graphics start-up and at each camera's render
// set-up.
#pragma once

// time >= 0 is used as the time in seconds; a negative time takes the TimeManager's
// current time plus its shader-time offset.
void SetShaderTimeParameters(float time);

// Start-up check of the device's API version: false, after printing
// "PlayerInitEngineGraphics: GPU not supported; <reason>", when the GPU cannot run the player.
bool CheckPlayerGraphicsAPIVersion();
