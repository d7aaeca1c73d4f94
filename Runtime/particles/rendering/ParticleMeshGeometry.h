// Mesh particles: every particle drawn as a copy of one of up to four meshes. The layout
// (vertex channels, meshes, draw chunks of at most 65535 vertices) is built on the main
// thread while the renderer schedules; the job writes the vertices and 16-bit indices.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/particles/rendering/ParticleGeometry.h"

class ParticleArrays;

// The mesh (0 .. meshCount - 1) a particle of this random seed is drawn with.
int ChooseParticleMesh(uint32_t seed, int meshCount);

// Fills the layout for the particles and the renderer's cached meshes; triangles[j] is the
// converted triangle list of mesh j (empty: the mesh's own indices). The used meshes' shared
// data is acquired: ReleaseMeshParticleLayout gives it back. Too many vertices for eight
// chunks logs a warning and keeps the chunks built so far.
void BuildMeshParticleLayout(MeshParticleLayout& layout, const ParticleRendererSettings& renderer,
                             const dynamic_array<uint16_t>* triangles, const ParticleArrays& particles);
void ReleaseMeshParticleLayout(MeshParticleLayout& layout);

// The job's mesh writer: the vertices and indices of every chunk of the layout. Indices a
// chunk has no particle for (the particles changed order or number since the layout) are
// written as degenerate triangles.
void WriteMeshParticles(uint8_t* vertices, uint16_t* indices, const ParticleGeometryJobData& job);
