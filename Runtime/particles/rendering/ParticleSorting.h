// Reorders a system's particles in place for alpha blending, farthest first or by age, on
// the geometry job's worker thread before the vertex writers walk the arrays.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Matrix4x4.h"

class ParticleArrays;

// localToCamera and its inverse; modes other than distance (1), oldest on top (2) and
// youngest on top (3) leave the order unchanged.
void SortParticles(const Matrix4x4f& localToCamera, const Matrix4x4f& cameraToLocal, ParticleArrays& particles,
                   uint16_t sortMode);
