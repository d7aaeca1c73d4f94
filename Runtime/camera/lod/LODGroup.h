// The group object of a set of renderers drawn at levels of detail: per level the instance
// ids of its renderers, the group's index in the LOD manager, and the renderers that point
// at it. A group component fills it; renderers read their level mask from it.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"

class Renderer;

class LODGroup
{
public:
    explicit LODGroup(MemoryLabel label);
    // Renderers still linked forget the group, so that none reads it once it is gone.
    ~LODGroup();
    LODGroup(LODGroup&& other) = default;
    LODGroup(const LODGroup&) = delete;
    LODGroup& operator=(const LODGroup&) = delete;

    void SetGroupIndex(uint16_t index) { m_GroupIndex = index; }
    uint16_t GetGroupIndex() const { return m_GroupIndex; }

    // Level i's renderer ids (levels are added in order).
    void AddLevel(const int32_t* rendererIDs, int32_t count);
    int32_t GetLevelCount() const { return static_cast<int32_t>(m_Levels.size()); }

    // The renderers linked to this group (their m_LODGroup points here).
    void AddRenderer(Renderer* renderer) { m_Renderers.push_back(renderer); }
    const dynamic_array<Renderer*>& GetRenderers() const { return m_Renderers; }

    // Bit i set when the renderer is in level i (at most 32 levels), and the group index.
    void GetRendererLODMask(const Renderer& renderer, uint16_t& groupIndex, uint32_t& mask) const;
    // Removes the renderer from the list; the last entry takes its place.
    void RemoveRenderer(const Renderer* renderer);

private:
    MemoryLabel m_Label;
    uint16_t m_GroupIndex;
    dynamic_array<dynamic_array<int32_t>> m_Levels;
    dynamic_array<Renderer*> m_Renderers;
};
