#include "Runtime/shaders/ShaderPropertySheet.h"

ShaderPropertySheet::ShaderPropertySheet(MemoryLabel label) : m_VectorNames(label), m_VectorValues(label) {}

void ShaderPropertySheet::ReserveVectors(int32_t count)
{
    if (count <= 0)
        return;
    m_VectorNames.Reserve(m_VectorNames.size() + static_cast<size_t>(count));
    m_VectorValues.Reserve(m_VectorValues.size() + static_cast<size_t>(count));
}

void ShaderPropertySheet::SetVector(int32_t nameID, const Vector4f& value)
{
    for (size_t i = 0; i < m_VectorNames.size(); ++i) {
        if (m_VectorNames[i] == nameID) {
            m_VectorValues[i] = value;
            return;
        }
    }
    m_VectorNames.push_back(nameID);
    m_VectorValues.push_back(value);
}

const Vector4f* ShaderPropertySheet::FindVector(int32_t nameID) const
{
    for (size_t i = 0; i < m_VectorNames.size(); ++i) {
        if (m_VectorNames[i] == nameID)
            return &m_VectorValues[i];
    }
    return nullptr;
}
