#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

void GLESDeviceState::SetPatchSize(int patchSize)
{
    if (GetGraphicsCapabilities().gles.hasTessellation)
        m_Api.SetPatchVertices(patchSize);
}

void GLESDeviceState::SetTexture(GLESName texture, int targetIndex, int unit, int samplerKind)
{
    if (unit < 0 || unit >= kGLESMaxTextureUnits)
        return;
    if (m_ActiveUnit != unit) {
        m_Api.ActiveTexture(unit);
        m_ActiveUnit = unit;
    }
    Unit& record = m_Units[unit];
    if (record.samplerKind != samplerKind && GetGraphicsCapabilities().hasComputeShaders) {
        GLESName sampler = 0;
        if (samplerKind >= 0 && samplerKind < 4) {
            if (m_InlineSamplers[samplerKind] == 0)
                m_InlineSamplers[samplerKind] = m_Api.CreateSampler(samplerKind & 1, (samplerKind & 2) != 0 ? 0 : 1, 0);
            sampler = m_InlineSamplers[samplerKind];
        }
        m_Api.BindSampler(unit, sampler);
        record.samplerKind = samplerKind;
    }
    if (unit >= m_UnitsInUse)
        m_UnitsInUse = unit + 1;
    else if (record.texture == texture)
        return;
    m_Api.BindTextureToActiveUnit(texture, targetIndex);
    record.texture = texture;
    record.target = targetIndex;
}

void GLESDeviceState::Reset(ContextManagerGLES& contexts)
{
    for (Unit& unit : m_Units)
        unit = Unit();
    m_ActiveUnit = -1;
    m_UnitsInUse = 0;
    dirtyFlags = 0;
    m_Api.ResetState(contexts);
}
