#include "Runtime/physics/PhysicsVehicle.h"

#include <algorithm>
#include <new>

#include "Platform/physx/PxRigidActor.h"
#include "Platform/physx/PxVehicle.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/StaticObjectHolder.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsWorld.h"

void UpdateWheelSprungMasses(Rigidbody&, PhysicsVehicle& vehicle, float totalMass)
{
    dynamic_array<physx::PxVec3> offsets(kMemLabelTempAlloc);
    dynamic_array<size_t> indices(kMemLabelTempAlloc);
    for (size_t i = 0; i < vehicle.wheels.size(); ++i) {
        if (vehicle.wheels[i].disabled)
            continue;
        const Vector3f& offset = vehicle.wheels[i].centreOffset;
        offsets.push_back(physx::PxVec3(offset.x, offset.y, offset.z));
        indices.push_back(i);
    }
    if (indices.empty())
        return;
    dynamic_array<float> masses(kMemLabelTempAlloc);
    masses.resize(indices.size());
    physx::PxVehicleComputeSprungMasses(static_cast<uint32_t>(indices.size()), offsets.data(), physx::PxVec3(),
                                        totalMass, 1, masses.data());
    if (std::any_of(masses.begin(), masses.end(), [](float mass) { return mass < 0.0f; }))
        std::fill(masses.begin(), masses.end(), totalMass / static_cast<float>(indices.size()));
    for (size_t j = 0; j < indices.size(); ++j)
        vehicle.wheels[indices[j]].sprungMass = std::max(masses[j], 1e-5f);
}

namespace {

// A holder of one of the module's vehicle lists: label kMemLabelPhysics, alignment 16,
// created at start-up (or on first use) and destroyed at shut-down.
template <class T> class VehicleListHolder : public StaticObjectHolder
{
public:
    VehicleListHolder() : StaticObjectHolder(kMemLabelPhysics, sizeof(T), 16, &Construct, &Destruct)
    {
        Initialize("", "", kCreateAtStartup, 0);
    }
    T& Get()
    {
        Create();
        return *static_cast<T*>(GetObject());
    }

private:
    static void Construct(void* memory) { new (memory) T(); }
    static void Destruct(void* object) { static_cast<T*>(object)->~T(); }
};

struct VehicleList : dynamic_array<physx::PxVehicleWheels*>
{
    VehicleList() : dynamic_array(kMemLabelPhysics) {}
};
struct WheelQueryResultList : dynamic_array<physx::PxVehicleWheelQueryResult>
{
    WheelQueryResultList() : dynamic_array(kMemLabelPhysics) {}
};
struct DirtyVehicleList : dynamic_array<uint32_t>
{
    DirtyVehicleList() : dynamic_array(kMemLabelPhysics) {}
};

VehicleListHolder<VehicleList> s_Vehicles;
VehicleListHolder<WheelQueryResultList> s_WheelQueryResults;
VehicleListHolder<DirtyVehicleList> s_DirtyVehicles;
VehicleListHolder<VehicleDirtyFlags> s_DirtyFlags;

uint32_t s_WheelCount = 0;
VehicleRaycastResults* s_RaycastResults = nullptr;
physx::PxBatchQuery* s_BatchQuery = nullptr;
physx::PxVehicleDrivableSurfaceToTireFrictionPairs* s_FrictionPairs = nullptr;

const uint32_t kInitialVehicleCapacity = 256;
const uint32_t kInitialRaycastCapacity = 128;
const uint32_t kWheelCountHeadroom = 32;
const uint32_t kTagShift = 16;
const uint32_t kLowBits = 0xFFFFu;

uint32_t Tagged(uint32_t word2, uint32_t vehicleIndex)
{
    return ((vehicleIndex + 1) << kTagShift) | (word2 & kLowBits);
}

void FreeRaycastResults()
{
    if (s_RaycastResults != nullptr)
        LabelledFree(s_RaycastResults, kMemLabelPhysics);
    s_RaycastResults = nullptr;
    if (s_BatchQuery != nullptr)
        s_BatchQuery->release();
    s_BatchQuery = nullptr;
}

void TagVehicle(uint32_t index)
{
    physx::PxVehicleWheels* vehicle = GetVehicles()[index];
    if (vehicle == nullptr)
        return;
    physx::PxRigidDynamic* actor = vehicle->getRigidDynamicActor();
    physx::PxShape* shapes[8];
    const uint32_t count = actor->getNbShapes();
    for (uint32_t start = 0; start < count; start += 8) {
        const uint32_t got = actor->getShapes(shapes, 8, start);
        for (uint32_t k = 0; k < got; ++k) {
            physx::PxFilterData data = shapes[k]->getQueryFilterData();
            data.word2 = Tagged(data.word2, index);
            shapes[k]->setQueryFilterData(data);
        }
    }
    for (uint32_t w = 0; w < vehicle->mWheelsSimData.getNbWheels(); ++w) {
        physx::PxFilterData data = vehicle->mWheelsSimData.getSceneQueryFilterData(w);
        data.word2 = Tagged(data.word2, index);
        vehicle->mWheelsSimData.setSceneQueryFilterData(w, data);
    }
}

} // namespace

void VehicleDirtyFlags::Resize(size_t bits)
{
    m_Words.ResizeFilled((bits + 31) / 32, 0u, false);
    m_Bits = bits;
    // Bits past the new end are cleared, so that growing again starts them clear.
    if ((bits & 31) != 0)
        m_Words[bits >> 5] &= (1u << (bits & 31)) - 1u;
}

void VehicleDirtyFlags::Set(size_t bit, bool value)
{
    if (bit >= m_Bits)
        Resize(bit + 1);
    if (value)
        m_Words[bit >> 5] |= 1u << (bit & 31);
    else
        m_Words[bit >> 5] &= ~(1u << (bit & 31));
}

void VehicleDirtyFlags::ClearAll()
{
    for (uint32_t& word : m_Words)
        word = 0;
}

dynamic_array<physx::PxVehicleWheels*>& GetVehicles()
{
    return s_Vehicles.Get();
}

dynamic_array<physx::PxVehicleWheelQueryResult>& GetVehicleWheelQueryResults()
{
    return s_WheelQueryResults.Get();
}

dynamic_array<uint32_t>& GetDirtyVehicles()
{
    return s_DirtyVehicles.Get();
}

VehicleDirtyFlags& GetDirtyVehicleFlags()
{
    return s_DirtyFlags.Get();
}

void MarkVehicleDirty(uint32_t vehicleIndex)
{
    VehicleDirtyFlags& flags = GetDirtyVehicleFlags();
    if (flags.Test(vehicleIndex))
        return;
    flags.Set(vehicleIndex, true);
    GetDirtyVehicles().push_back(vehicleIndex);
}

uint32_t GetVehicleWheelCount()
{
    return s_WheelCount;
}

void SetVehicleWheelCount(uint32_t count)
{
    s_WheelCount = count;
}

VehicleRaycastResults* GetVehicleRaycastResults()
{
    return s_RaycastResults;
}

physx::PxBatchQuery* GetVehicleBatchQuery()
{
    return s_BatchQuery;
}

physx::PxVehicleDrivableSurfaceToTireFrictionPairs* GetVehicleFrictionPairs()
{
    return s_FrictionPairs;
}

VehicleRaycastResults* CreateVehicleRaycastResults(uint32_t capacity)
{
    const size_t header = (sizeof(VehicleRaycastResults) + 15) & ~size_t(15);
    const size_t results = sizeof(physx::PxRaycastQueryResult) * capacity;
    const size_t size = header + results + sizeof(physx::PxRaycastHit) * capacity;
    auto* block = static_cast<uint8_t*>(LabelledMallocWithOptions(size, 16, kMemLabelPhysics, 0, __FILE__, __LINE__));
    auto* out = reinterpret_cast<VehicleRaycastResults*>(block);
    out->results = reinterpret_cast<physx::PxRaycastQueryResult*>(block + header);
    out->hits = reinterpret_cast<physx::PxRaycastHit*>(block + header + results);
    for (uint32_t i = 0; i < capacity; ++i) {
        new (&out->results[i]) physx::PxRaycastQueryResult();
        new (&out->hits[i]) physx::PxRaycastHit();
    }
    out->preFilterShader = &VehicleRaycastPreFilter;
    out->postFilterShader = nullptr;
    out->reserved = 0;
    out->capacity = capacity;
    return out;
}

physx::PxBatchQuery* CreateVehicleBatchQuery(VehicleRaycastResults& results, physx::PxScene& scene)
{
    physx::PxBatchQueryDesc description(results.capacity, 0, 0);
    description.userRaycastResultBuffer = results.results;
    description.userRaycastTouchBuffer = results.hits;
    description.raycastTouchBufferSize = results.capacity;
    description.preFilterShader = results.preFilterShader;
    description.postFilterShader = nullptr;
    return scene.createBatchQuery(description);
}

void CreateVehicleObjects(physx::PxScene& scene)
{
    GetVehicles().Reserve(kInitialVehicleCapacity);
    GetVehicleWheelQueryResults().Reserve(kInitialVehicleCapacity);
    GetDirtyVehicles().Reserve(kInitialVehicleCapacity);
    VehicleDirtyFlags& flags = GetDirtyVehicleFlags();
    if (flags.Size() < kInitialVehicleCapacity)
        flags.Resize(kInitialVehicleCapacity);
    s_WheelCount = 0;
    FreeRaycastResults();
    s_RaycastResults = CreateVehicleRaycastResults(kInitialRaycastCapacity);
    s_BatchQuery = CreateVehicleBatchQuery(*s_RaycastResults, scene);
    if (s_FrictionPairs != nullptr)
        s_FrictionPairs->release();
    s_FrictionPairs = physx::PxVehicleDrivableSurfaceToTireFrictionPairs::allocate(1, 1);
    const physx::PxMaterial* noMaterial = nullptr;
    physx::PxVehicleDrivableSurfaceType surface;
    surface.mType = 0;
    s_FrictionPairs->setup(1, 1, &noMaterial, &surface);
}

void ReleaseVehicleObjects()
{
    FreeRaycastResults();
    if (s_FrictionPairs != nullptr)
        s_FrictionPairs->release();
    s_FrictionPairs = nullptr;
    for (physx::PxVehicleWheels* vehicle : GetVehicles())
        if (vehicle != nullptr)
            vehicle->release();
    GetVehicles().clear();
    GetVehicleWheelQueryResults().clear();
    GetDirtyVehicles().clear();
    GetDirtyVehicleFlags().ClearAll();
    s_WheelCount = 0;
}

void FreeVehicleListStorage()
{
    dynamic_array<physx::PxVehicleWheels*>(kMemLabelPhysics).swap(GetVehicles());
    dynamic_array<physx::PxVehicleWheelQueryResult>(kMemLabelPhysics).swap(GetVehicleWheelQueryResults());
    dynamic_array<uint32_t>(kMemLabelPhysics).swap(GetDirtyVehicles());
}

uint32_t UpdateVehicles(float dt)
{
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return 0;
    dynamic_array<physx::PxVehicleWheels*>& vehicles = GetVehicles();
    dynamic_array<uint32_t>& dirty = GetDirtyVehicles();
    VehicleDirtyFlags& flags = GetDirtyVehicleFlags();
    uint32_t tagged = 0;
    for (uint32_t index : dirty) {
        if (!flags.Test(index))
            continue;
        flags.Set(index, false);
        if (index >= vehicles.size())
            continue;
        TagVehicle(index);
        ++tagged;
    }
    dirty.clear();
    flags.ClearAll();
    if (s_RaycastResults == nullptr || s_RaycastResults->capacity < s_WheelCount) {
        FreeRaycastResults();
        s_RaycastResults = CreateVehicleRaycastResults(s_WheelCount + kWheelCountHeadroom);
        s_BatchQuery = CreateVehicleBatchQuery(*s_RaycastResults, *scene);
    }
    if (!vehicles.empty() && s_FrictionPairs != nullptr) {
        const uint32_t count = static_cast<uint32_t>(vehicles.size());
        physx::PxVehicleSuspensionRaycasts(s_BatchQuery, count, vehicles.data(), s_RaycastResults->capacity,
                                           s_RaycastResults->results, nullptr);
        dynamic_array<physx::PxVehicleWheelQueryResult>& results = GetVehicleWheelQueryResults();
        physx::PxVehicleUpdates(dt, scene->getGravity(), *s_FrictionPairs, count, vehicles.data(),
                                results.size() >= vehicles.size() ? results.data() : nullptr);
    }
    return tagged;
}

physx::PxQueryHitType::Enum VehicleRaycastPreFilter(physx::PxFilterData query, physx::PxFilterData object, const void*,
                                                    uint32_t, uint16_t&)
{
    const uint32_t queryTag = query.word2 >> kTagShift;
    if (queryTag != 0 && queryTag == (object.word2 >> kTagShift))
        return physx::PxQueryHitType::eNONE;
    if (query.word1 == 0 && query.word3 == 0)
        return physx::PxQueryHitType::eNONE;
    // A trigger that queries ignore (as the scene queries do).
    const Collider* hit = Collider::FromFilterData(object);
    if (hit != nullptr && hit->GetIsTrigger() && hit->QueryTest() && hit->TriggerTest())
        return physx::PxQueryHitType::eNONE;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if ((manager != nullptr &&
         manager->GetIgnoreCollision(static_cast<int>(query.word0 & 0xFF), static_cast<int>(object.word0 & 0xFF))) ||
        PhysicsManager::IsIgnoredColliderPair(query, object) || (query.word2 & 0x10) != 0 || (object.word2 & 0x10) != 0)
        return physx::PxQueryHitType::eNONE;
    return physx::PxQueryHitType::eBLOCK;
}
