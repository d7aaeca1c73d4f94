#include "Runtime/physics/Collider.h"

#include <algorithm>
#include <cstdint>

#include "Platform/physx/PxScene.h"
#include "Runtime/objects/EngineClassRegistration.h"

VORLA_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Collider)
VORLA_REGISTER_ENGINE_CLASS(Collider, &Collider::InitializeClass, nullptr, nullptr);

Collider::Collider(MemoryLabel label, CreationMode mode) : Component(label, mode), m_IgnoredColliders(label) {}

Collider::~Collider() = default;

Collider* Collider::FromFilterData(const physx::PxFilterData& data)
{
    const uintptr_t address = (static_cast<uint64_t>(data.word3) << 32) | data.word1;
    return reinterpret_cast<Collider*>(address);
}

uint32_t Collider::AddressLow() const
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this) & 0xFFFFFFFFu);
}

uint32_t Collider::AddressHigh() const
{
    return static_cast<uint32_t>(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this)) >> 32);
}

bool Collider::IsIgnoring(const Collider* other) const
{
    return std::binary_search(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), other);
}

void Collider::SetIgnoring(Collider* other, bool ignore)
{
    auto position = std::lower_bound(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), other);
    const bool present = position != m_IgnoredColliders.end() && *position == other;
    if (ignore && !present)
        m_IgnoredColliders.insert(position, other);
    else if (!ignore && present)
        m_IgnoredColliders.erase(position);
}

void Collider::InitializeClass() {}
