// The run-time mesh state of a shape module emitting from a mesh (types 6, 13 and 14):
// the resolved mesh and its bounds, the area-sorted triangle table, the data held for one
// update (the mesh's shared geometry and a skinned renderer's skin matrices) and the link
// in the mesh's user list through which the mesh notifies the particle system.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/meshes/Mesh.h"

struct SkinMeshInfo;

// One triangle of the emission mesh.
struct MeshEmissionTriangle
{
    ColorRGBA32 color; // of its submesh's material, or white
    float area;
    uint16_t i0, i1, i2;
};

struct MeshShapeState
{
    MeshShapeState();
    MeshShapeState(const MeshShapeState&) = delete;
    MeshShapeState& operator=(const MeshShapeState&) = delete;

    Mesh* mesh = nullptr;
    Vector3f boundsCentre;
    Vector3f boundsExtents;
    dynamic_array<MeshEmissionTriangle> triangles{kMemLabelParticles};
    float totalArea = 0.0f;
    SharedMeshData* shared = nullptr;
    SkinMeshInfo* skin = nullptr;
    MeshUserNode user; // owner: the particle system
};
