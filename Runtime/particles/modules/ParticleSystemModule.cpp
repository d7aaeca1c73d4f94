#include "Runtime/particles/modules/ParticleSystemModule.h"

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

template <class TransferFunction> void ParticleSystemModule::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(enabled, "enabled");
    transfer.Align();
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(ParticleSystemModule)

bool GetModuleToSimulationMatrix(Matrix4x4f& out, bool simulatesInWorld, bool moduleInWorld,
                                 const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal)
{
    Matrix4x4f inverse;
    return GetModuleSpaceMatrices(out, inverse, simulatesInWorld, moduleInWorld, localToWorld, worldToLocal);
}

bool GetModuleSpaceMatrices(Matrix4x4f& forward, Matrix4x4f& inverse, bool simulatesInWorld, bool moduleInWorld,
                            const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal)
{
    if (simulatesInWorld == moduleInWorld) {
        forward.SetIdentity();
        inverse.SetIdentity();
        return false;
    }
    forward = simulatesInWorld ? localToWorld : worldToLocal;
    inverse = simulatesInWorld ? worldToLocal : localToWorld;
    return true;
}
