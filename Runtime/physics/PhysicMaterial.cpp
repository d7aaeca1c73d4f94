#include "Runtime/physics/PhysicMaterial.h"

#include <algorithm>

#include "Platform/physx/PxRigidActor.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/physics/PhysicsWorld.h"

VORLA_IMPLEMENT_OBJECT_CLASS(PhysicMaterial)
VORLA_REGISTER_ENGINE_CLASS(PhysicMaterial, nullptr, nullptr, nullptr);

PhysicMaterial::PhysicMaterial(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode), dynamicFriction(0.6f), staticFriction(0.6f), bounciness(0.0f), frictionCombine(0),
      bounceCombine(0), m_KitMaterial(nullptr)
{
}

PhysicMaterial::~PhysicMaterial()
{
    ReleaseKitMaterial();
}

template <class TransferFunction> void PhysicMaterial::TransferFields(TransferFunction& transfer)
{
    NamedObject::TransferFields(transfer);
    transfer.Transfer(dynamicFriction, "dynamicFriction");
    transfer.Transfer(staticFriction, "staticFriction");
    transfer.Transfer(bounciness, "bounciness");
    transfer.Transfer(frictionCombine, "frictionCombine");
    transfer.Transfer(bounceCombine, "bounceCombine");
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(PhysicMaterial)

void PhysicMaterial::Reset()
{
    NamedObject::Reset();
    dynamicFriction = staticFriction = 0.6f;
    bounciness = 0.0f;
    frictionCombine = bounceCombine = 0;
}

void PhysicMaterial::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    physx::PxPhysics* physics = GetKitPhysics();
    if (physics == nullptr)
        return;
    if (m_KitMaterial == nullptr)
        m_KitMaterial = physics->createMaterial(staticFriction, dynamicFriction, 0.0f);
    ApplyToKitMaterial(nullptr);
}

static physx::PxCombineMode::Enum CombineModeOf(int32_t mode)
{
    return mode >= 0 && mode <= 3 ? static_cast<physx::PxCombineMode::Enum>(mode) : physx::PxCombineMode::eAVERAGE;
}

void PhysicMaterial::ApplyToKitMaterial(physx::PxMaterial* target) const
{
    physx::PxMaterial* material = target != nullptr ? target : m_KitMaterial;
    if (material == nullptr)
        return;
    material->setDynamicFriction(dynamicFriction);
    material->setStaticFriction(staticFriction);
    material->setRestitution(std::clamp(bounciness, 0.0f, 1.0f));
    material->setFrictionCombineMode(CombineModeOf(frictionCombine));
    material->setRestitutionCombineMode(CombineModeOf(bounceCombine));
}

void PhysicMaterial::ReleaseKitMaterial()
{
    if (m_KitMaterial != nullptr && GetKitPhysics() != nullptr)
        m_KitMaterial->release();
    m_KitMaterial = nullptr;
}
