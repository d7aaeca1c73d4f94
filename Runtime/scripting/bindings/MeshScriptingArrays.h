// A mesh's vertex channels and index lists to and from managed arrays, for the scripts'
// VorlaEngine.Mesh. Channels are numbered as the engine's shader channels (0 vertices to
// 7 tangents); format 0 is float, any other format of the colour channel four bytes.
#pragma once

#include <cstdint>

#include "Runtime/scripting/managed/ManagedTypes.h"

class Mesh;

// A new array with one element per vertex: Color32 (format not 0) or Color for channel 2,
// else Vector4, Vector3 or Vector2 for dimension 4, 3 or 2; null for another dimension.
// A channel the mesh lacks gives zeroed elements.
ScriptingArrayPtr MeshChannelToManagedArray(const Mesh& mesh, int channel, int format, int dimension);
// Sets one channel from the first elementCount elements of the array (null: no data). The
// mesh checks the count against its vertex count and logs what it refuses. A count beyond
// the array's length is refused here.
void MeshChannelFromManagedArray(Mesh& mesh, int channel, int format, int dimension, ScriptingArrayPtr array,
                                 int32_t elementCount);
// A new System.Int32 array of the submesh's indices; an out-of-range submesh logs and
// gives an empty array.
ScriptingArrayPtr MeshIndicesToManagedArray(const Mesh& mesh, int32_t subMesh);
// Submesh -1 first makes the mesh one submesh and sets submesh 0. A count beyond the
// array's length is refused.
void MeshSetIndicesFromManagedArray(Mesh& mesh, int32_t subMesh, int topology, ScriptingArrayPtr array, int32_t count,
                                    bool calculateBounds);
