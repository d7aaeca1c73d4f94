// The device destroys the shader model's program variants it made GPU programs for; the
// shaders implement the deletion (Runtime/shaders/runtime/ShaderProgram.cpp).
#pragma once

class GfxDevice;

namespace ShaderDesc {
class SubProgram;

// Releases the variant's GPU program through the device and frees it at once (what the
// direct devices do in DestroySubProgram).
void DeleteSubProgramNow(GfxDevice& device, SubProgram* subProgram);
} // namespace ShaderDesc
