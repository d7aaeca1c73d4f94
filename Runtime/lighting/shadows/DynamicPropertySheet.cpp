#include "Runtime/lighting/shadows/DynamicPropertySheet.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"

DynamicPropertySheet::DynamicPropertySheet(GfxDevice& device)
    : ShaderPropertySheet(kMemLabelTempAlloc), m_Device(device), m_Pending(kMemLabelTempAlloc)
{
}

DynamicPropertySheet::~DynamicPropertySheet() = default;

void DynamicPropertySheet::NotePending(ShaderPropertyType kind, int32_t id)
{
    // A value set twice before an apply is sent once.
    for (const PendingEntry& entry : m_Pending)
        if (entry.kind == kind && entry.id == id)
            return;
    m_Pending.push_back(PendingEntry{kind, id});
}

void DynamicPropertySheet::SetDynamicFloat(int32_t id, float value)
{
    SetFloat(id, 0, value);
    NotePending(kShaderPropFloat, id);
}

void DynamicPropertySheet::SetDynamicVector(int32_t id, const Vector4f& value)
{
    SetVector(id, value, 0);
    NotePending(kShaderPropVector, id);
}

void DynamicPropertySheet::SetDynamicMatrix(int32_t id, const Matrix4x4f& value)
{
    SetMatrix(id, value, 0);
    NotePending(kShaderPropMatrix, id);
}

bool DynamicPropertySheet::Apply(const ShaderPassState& pass)
{
    if (m_Pending.empty())
        return false;
    m_Device.SetRendererProperties(pass, *this);
    m_Pending.clear();
    return true;
}
