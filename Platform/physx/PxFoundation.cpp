#include "Platform/physx/PxFoundation.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Platform/physx/PxKitInternal.h"

namespace physx {

namespace {

PxFoundation* s_Foundation = nullptr;
PxPhysics* s_Physics = nullptr;
PxStandInFailure s_Failure = PxStandInFailure::eNone;

// Each block starts with the allocator that made it (null: malloc), so that a block
// outliving its foundation still goes back to where it came from.
struct alignas(16) BlockHeader
{
    PxAllocatorCallback* allocator;
};

void* BulletAllocate(size_t size)
{
    return PxKitAllocate(size);
}

void BulletFree(void* pointer)
{
    PxKitFree(pointer);
}

// Bullet's contact-added callback: the pair's friction and restitution from the two
// shapes' materials by their combine modes.
bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                      const btCollisionObjectWrapper* wrap1, int, int index1)
{
    const PxActorImpl* actor0 = static_cast<const PxActorImpl*>(wrap0->getCollisionObject()->getUserPointer());
    const PxActorImpl* actor1 = static_cast<const PxActorImpl*>(wrap1->getCollisionObject()->getUserPointer());
    if (actor0 == nullptr || actor1 == nullptr || actor0->shapes.empty() || actor1->shapes.empty())
        return false;
    const PxShapeImpl* shape0 =
        actor0->shapes[index0 >= 0 && static_cast<size_t>(index0) < actor0->shapes.size() ? index0 : 0];
    const PxShapeImpl* shape1 =
        actor1->shapes[index1 >= 0 && static_cast<size_t>(index1) < actor1->shapes.size() ? index1 : 0];
    const PxMaterial* m0 = shape0->material;
    const PxMaterial* m1 = shape1->material;
    if (m0 == nullptr || m1 == nullptr)
        return false;
    const bool frictionless = ((m0->getFlags() | m1->getFlags()) & PxMaterialFlag::eDISABLE_FRICTION) != 0;
    point.m_combinedFriction = frictionless
                                   ? 0.0f
                                   : PxCombineMaterialValues(m0->getDynamicFriction(), m0->getFrictionCombineMode(),
                                                             m1->getDynamicFriction(), m1->getFrictionCombineMode());
    point.m_combinedRestitution = PxCombineMaterialValues(m0->getRestitution(), m0->getRestitutionCombineMode(),
                                                          m1->getRestitution(), m1->getRestitutionCombineMode());
    return true;
}

// Set before any Bullet object exists, so that every block Bullet frees came from here.
[[maybe_unused]] const bool s_BulletAllocatorSet = [] {
    btAlignedAllocSetCustom(&BulletAllocate, &BulletFree);
    return true;
}();

} // namespace

void* PxKitAllocate(size_t size)
{
    PxAllocatorCallback* allocator = s_Foundation != nullptr ? &s_Foundation->getAllocatorCallback() : nullptr;
    const size_t total = size + sizeof(BlockHeader);
    void* block = allocator != nullptr ? allocator->allocate(total, "PxKit", __FILE__, __LINE__) : std::malloc(total);
    if (block == nullptr)
        throw std::bad_alloc();
    static_cast<BlockHeader*>(block)->allocator = allocator;
    return static_cast<BlockHeader*>(block) + 1;
}

void PxKitFree(void* pointer)
{
    if (pointer == nullptr)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(pointer) - 1;
    if (header->allocator != nullptr)
        header->allocator->deallocate(header);
    else
        std::free(header);
}

void PxStandInSetFailure(PxStandInFailure failure)
{
    s_Failure = failure;
}

void PxFoundation::error(PxErrorCode::Enum code, const char* file, int line, const char* message)
{
    if ((static_cast<uint32_t>(code) & m_ErrorLevel) != 0)
        m_Errors->reportError(code, message, file, line);
}

void PxFoundation::release()
{
    if (s_Foundation == this)
        s_Foundation = nullptr;
    if (s_Physics == nullptr)
        gContactAddedCallback = nullptr;
    this->~PxFoundation();
    std::free(this);
}

PxFoundation* PxCreateFoundation(uint32_t version, PxAllocatorCallback& allocator, PxErrorCallback& errors)
{
    if (version != kPxPhysicsVersion || s_Foundation != nullptr) {
        errors.reportError(PxErrorCode::eINVALID_PARAMETER, "PxCreateFoundation: wrong version or already created",
                           __FILE__, __LINE__);
        return nullptr;
    }
    if (s_Failure == PxStandInFailure::eFoundation)
        return nullptr;
    // The foundation itself comes from malloc: it holds the allocator everything else uses.
    void* memory = std::malloc(sizeof(PxFoundation));
    if (memory == nullptr)
        return nullptr;
    s_Foundation = new (memory) PxFoundation(allocator, errors);
    return s_Foundation;
}

PxFoundation* PxGetFoundation()
{
    return s_Foundation;
}

PxPhysics* PxCreatePhysics(uint32_t version, PxFoundation& foundation, const PxTolerancesScale& scale, bool, void*)
{
    if (version != kPxPhysicsVersion || s_Physics != nullptr || &foundation != s_Foundation) {
        foundation.error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                         "PxCreatePhysics: wrong version, foundation or already created");
        return nullptr;
    }
    if (s_Failure == PxStandInFailure::ePhysics)
        return nullptr;
    s_Physics = PxKitNew<PxPhysics>(scale);
    // Material 0 is the physics object's own default material.
    s_Physics->createMaterial(0.6f, 0.6f, 0.0f);
    gContactAddedCallback = &CombineMaterials;
    return s_Physics;
}

PxPhysics* PxGetPhysics()
{
    return s_Physics;
}

void PxPhysics::release()
{
    while (m_MaterialCount > 0)
        m_Materials[m_MaterialCount - 1]->release();
    PxKitFree(m_Materials);
    m_Materials = nullptr;
    m_MaterialCapacity = 0;
    if (s_Physics == this)
        s_Physics = nullptr;
    gContactAddedCallback = nullptr;
    PxKitDelete(this);
}

PxMaterial* PxPhysics::createMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    if (m_MaterialCount == m_MaterialCapacity) {
        const uint32_t capacity = m_MaterialCapacity == 0 ? 8 : m_MaterialCapacity * 2;
        PxMaterial** grown = static_cast<PxMaterial**>(PxKitAllocate(capacity * sizeof(PxMaterial*)));
        if (m_MaterialCount > 0)
            std::memcpy(grown, m_Materials, m_MaterialCount * sizeof(PxMaterial*));
        PxKitFree(m_Materials);
        m_Materials = grown;
        m_MaterialCapacity = capacity;
    }
    PxMaterial* material = PxKitNew<PxMaterial>(*this, staticFriction, dynamicFriction, restitution);
    m_Materials[m_MaterialCount++] = material;
    return material;
}

void PxPhysics::removeMaterial(PxMaterial* material)
{
    for (uint32_t i = 0; i < m_MaterialCount; ++i) {
        if (m_Materials[i] == material) {
            std::memmove(m_Materials + i, m_Materials + i + 1, (m_MaterialCount - i - 1) * sizeof(PxMaterial*));
            --m_MaterialCount;
            return;
        }
    }
}

uint32_t PxPhysics::getNbMaterials() const
{
    return m_MaterialCount;
}

uint32_t PxPhysics::getMaterials(PxMaterial** buffer, uint32_t size, uint32_t start) const
{
    uint32_t copied = 0;
    for (uint32_t i = start; i < m_MaterialCount && copied < size; ++i)
        buffer[copied++] = m_Materials[i];
    return copied;
}

void PxMaterial::release()
{
    m_Physics->removeMaterial(this);
    PxKitDelete(this);
}

float PxCombineMaterialValues(float a, PxCombineMode::Enum modeA, float b, PxCombineMode::Enum modeB)
{
    switch (std::max(modeA, modeB)) {
    case PxCombineMode::eMIN:
        return std::min(a, b);
    case PxCombineMode::eMULTIPLY:
        return a * b;
    case PxCombineMode::eMAX:
        return std::max(a, b);
    default:
        return (a + b) * 0.5f;
    }
}

void PxRegisterArticulations(PxPhysics&) {}
void PxRegisterHeightFields(PxPhysics&) {}
void PxRegisterCloth(PxPhysics&) {}
void PxRegisterParticles(PxPhysics&) {}

bool PxInitExtensions(PxPhysics&)
{
    return s_Failure != PxStandInFailure::eExtensions;
}

void PxCloseExtensions() {}

PxCooking* PxCreateCooking(uint32_t version, PxFoundation& foundation, const PxCookingParams& params)
{
    if (version != kPxPhysicsVersion || &foundation != s_Foundation)
        return nullptr;
    return PxKitNew<PxCooking>(params);
}

void PxCooking::release()
{
    PxKitDelete(this);
}

bool PxInitVehicleSDK(PxPhysics&, void*)
{
    return true;
}

void PxCloseVehicleSDK() {}

} // namespace physx
