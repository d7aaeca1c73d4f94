// The vehicle support of the 3D physics. The wheel data of a body with wheels: per wheel
// its centre offset from the body's centre of mass (in the body's frame), whether it is
// disabled, and its suspension's sprung mass.
#pragma once

#include "Platform/physx/PxBatchQuery.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Vector3.h"

class Rigidbody;

struct PhysicsWheel
{
    Vector3f centreOffset;
    bool disabled = false;
    float sprungMass = 0.0f;
};

struct PhysicsVehicle
{
    dynamic_array<PhysicsWheel> wheels{kMemLabelPhysics};
};

// The sprung masses of the enabled wheels from the kit, an even split of totalMass when
// any comes out negative, each at least 1e-5.
void UpdateWheelSprungMasses(Rigidbody& body, PhysicsVehicle& vehicle, float totalMass);

// The module's vehicle support: the registered kit vehicles of the scene, their wheel query
// results, the vehicles whose filter tags must be written, the wheel count and the batched
// suspension raycasts. A vehicle's shapes and wheel raycasts carry the tag vehicle index + 1
// in bits 16-31 of query filter word2 (bits 0-15 keep their value), so that a vehicle's
// raycasts never hit its own shapes. Made for each scene by CreatePhysicsScene.
namespace physx {
class PxScene;
class PxVehicleWheels;
class PxVehicleDrivableSurfaceToTireFrictionPairs;
struct PxVehicleWheelQueryResult;
} // namespace physx

// One block (kMemLabelPhysics, alignment 16): this header, then capacity results, then
// capacity hits.
struct VehicleRaycastResults
{
    physx::PxRaycastQueryResult* results;
    physx::PxRaycastHit* hits;
    physx::PxBatchQueryPreFilterShader preFilterShader;
    physx::PxBatchQueryPostFilterShader postFilterShader;
    uint32_t reserved;
    uint32_t capacity;
};

// Bits of the pending flags of the dirty list, one per vehicle index.
class VehicleDirtyFlags
{
public:
    // New bits clear, existing bits kept.
    void Resize(size_t bits);
    size_t Size() const { return m_Bits; }
    bool Test(size_t bit) const { return bit < m_Bits && (m_Words[bit >> 5] & (1u << (bit & 31))) != 0; }
    void Set(size_t bit, bool value);
    void ClearAll();

private:
    dynamic_array<uint32_t> m_Words{kMemLabelDefault};
    size_t m_Bits = 0;
};

dynamic_array<physx::PxVehicleWheels*>& GetVehicles();
dynamic_array<physx::PxVehicleWheelQueryResult>& GetVehicleWheelQueryResults();
dynamic_array<uint32_t>& GetDirtyVehicles();
VehicleDirtyFlags& GetDirtyVehicleFlags();
// Appends the vehicle to the dirty list unless it is pending already.
void MarkVehicleDirty(uint32_t vehicleIndex);
uint32_t GetVehicleWheelCount();
void SetVehicleWheelCount(uint32_t count);
VehicleRaycastResults* GetVehicleRaycastResults();
physx::PxBatchQuery* GetVehicleBatchQuery();
physx::PxVehicleDrivableSurfaceToTireFrictionPairs* GetVehicleFrictionPairs();

VehicleRaycastResults* CreateVehicleRaycastResults(uint32_t capacity);
physx::PxBatchQuery* CreateVehicleBatchQuery(VehicleRaycastResults& results, physx::PxScene& scene);
// Scene set-up: capacities, results buffer for 128 raycasts, batch query, friction table.
void CreateVehicleObjects(physx::PxScene& scene);
// Scene release: the buffer, batch query, friction table and every registered vehicle; the
// lists are emptied and the wheel count set to 0.
void ReleaseVehicleObjects();
// Kit clean-up: the storage of the three vehicle lists.
void FreeVehicleListStorage();
// The per-step update (tags, results buffer size, suspension raycasts, vehicle update);
// the number of vehicles whose tags were written.
uint32_t UpdateVehicles(float dt);
physx::PxQueryHitType::Enum VehicleRaycastPreFilter(physx::PxFilterData queryData, physx::PxFilterData objectData,
                                                    const void* constantBlock, uint32_t constantBlockSize,
                                                    uint16_t& hitFlags);
