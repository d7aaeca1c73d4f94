// ParticleSystemModule: the base of every particle-system module. The core calls a module
// only while enabled is set; each module's constructor chooses the default. Every module's
// own transfer bodies start with the base's ("enabled", then aligned).
#pragma once

#include "Runtime/particles/values/ParticleTransfer.h"

class Matrix4x4f;

class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool isEnabled) : enabled(isEnabled) {}
    virtual ~ParticleSystemModule() = default;

    VORLA_DECLARE_PARTICLE_TRANSFER

    bool enabled;

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};

// The matrix that brings a module's vectors into the space the system simulates in
// (simulatesInWorld: moveWithTransform clear). Spaces that agree: false and the identity;
// a local module in a world system: localToWorld; a world module in a local system:
// worldToLocal. Only the 3x3 part applies to vectors.
bool GetModuleToSimulationMatrix(Matrix4x4f& out, bool simulatesInWorld, bool moduleInWorld,
                                 const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal);
// The same matrix as forward and the other one as inverse (both identity when the spaces
// agree).
bool GetModuleSpaceMatrices(Matrix4x4f& forward, Matrix4x4f& inverse, bool simulatesInWorld, bool moduleInWorld,
                            const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal);
