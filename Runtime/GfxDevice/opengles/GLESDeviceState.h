// The OpenGL ES device's texture and program bindings above the layer's cache.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/opengles/GLESApi.h"

const int kGLESSamplerKindNone = 4;

class GLESDeviceState
{
public:
    struct Unit
    {
        GLESName texture = kGLInvalidName;
        int samplerKind = kGLESSamplerKindNone;
        int target = 0;
    };

    explicit GLESDeviceState(GLESApi& api) : m_Api(api) {}

    // Program, then the patch size of a tessellated program; marks the state dirty.
    void SetProgram(GLESName program, bool hasTessellation, int patchSize)
    {
        if (m_Api.GetCurrentProgram() != program)
            m_Api.UseProgram(program, hasTessellation);
        if (hasTessellation)
            SetPatchSize(patchSize);
        dirtyFlags |= 7;
    }
    // Binds a texture and, where compute exists, the unit's sampler of kind 0-3 (point or
    // bilinear, clamp or repeat; any other kind unbinds the sampler).
    void SetTexture(GLESName texture, int targetIndex, int unit, int samplerKind);
    // Units holding the texture forget it (the texture is being deleted).
    void ForgetTexture(GLESName texture)
    {
        for (Unit& unit : m_Units) {
            if (unit.texture == texture)
                unit = Unit();
        }
    }
    // Forgets every binding and resets the layer.
    void Reset(ContextManagerGLES& contexts);

    const Unit& GetUnit(int unit) const { return m_Units[unit]; }
    int GetActiveUnit() const { return m_ActiveUnit; }
    int GetUnitsInUse() const { return m_UnitsInUse; }

private:
    void SetPatchSize(int patchSize);

    GLESApi& m_Api;
    Unit m_Units[kGLESMaxTextureUnits];
    int m_ActiveUnit = -1;
    int m_UnitsInUse = 0;
    GLESName m_InlineSamplers[4] = {0, 0, 0, 0};

public:
    // Bits 0-2: vertex input and program state to re-apply before the next draw. Last, next
    // to the device's per-draw fields.
    uint32_t dirtyFlags = 0;
};
