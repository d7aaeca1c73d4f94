// Collision data from engine meshes: a clean vertex and index list (readable mesh, finite
// vertices, triangle or strip submeshes, equal positions welded), cooked by the kit's
// cooking object into a triangle mesh or a convex mesh, and kit meshes made from the
// cooked bytes. Every failure is logged with a description of the mesh and gives false or
// null. Nothing here touches the scene, so loading threads may cook.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/strings/EngineString.h"

class Mesh;
class Matrix4x4f;
namespace physx {
class PxOutputStream;
}

// Positions, triangle indices (three per triangle) and the weld table (extracted vertex
// index -> index in the welded list).
bool ExtractCollisionMeshData(Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                              dynamic_array<uint16_t>& remap);
EngineString GetMeshDescriptionText(Mesh* mesh);
EngineString GetMeshAssetPathText(Mesh* mesh);
// Extracts and cooks into the stream; transformFlags non-zero applies the matrix's rotation
// and scale to the vertices, and bit 2 flips the triangles' normals.
bool CookMeshToStream(Mesh& mesh, bool convex, const Matrix4x4f& transform, int transformFlags,
                      physx::PxOutputStream& stream);
// A kit triangle mesh or convex mesh; null on failure or while the kit is not loaded.
void* CreateCollisionMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, int transformFlags);
// Cooks for another target platform into out (emptied on failure).
bool CookMeshForPlatform(Mesh& mesh, bool convex, int platform, dynamic_array<uint8_t>& out);
