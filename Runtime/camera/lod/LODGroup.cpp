#include "Runtime/camera/lod/LODGroup.h"

#include <algorithm>

#include "Runtime/camera/Renderer.h"

LODGroup::LODGroup(MemoryLabel label) : m_Label(label), m_GroupIndex(0), m_Levels(label), m_Renderers(label) {}

LODGroup::~LODGroup()
{
    for (Renderer* renderer : m_Renderers) {
        if (renderer->GetLODGroup() == this)
            renderer->SetLODGroup(nullptr);
    }
}

void LODGroup::AddLevel(const int32_t* rendererIDs, int32_t count)
{
    dynamic_array<int32_t>& level = m_Levels.emplace_back(m_Label);
    for (int32_t i = 0; i < count; ++i)
        level.push_back(rendererIDs[i]);
}

void LODGroup::GetRendererLODMask(const Renderer& renderer, uint16_t& groupIndex, uint32_t& mask) const
{
    const int32_t id = renderer.GetInstanceID();
    const size_t levels = std::min<size_t>(m_Levels.size(), 32);
    mask = 0;
    for (size_t i = 0; i < levels; ++i)
        if (std::find(m_Levels[i].begin(), m_Levels[i].end(), id) != m_Levels[i].end())
            mask |= 1u << i;
    groupIndex = m_GroupIndex;
}

void LODGroup::RemoveRenderer(const Renderer* renderer)
{
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        if (m_Renderers[i] == renderer) {
            m_Renderers[i] = m_Renderers.back();
            m_Renderers.pop_back();
            return;
        }
}
