// VorlaEngine.Bounds: an axis-aligned box by centre and extents (half the size), the
// engine's AABB.
#pragma once

#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {

struct Bounds
{
    TARNIC_STRUCT(Bounds)

    Vector3 center;
    Vector3 extents;

    Bounds() = default;
    Bounds(Vector3 inCenter, Vector3 size) : center(inCenter), extents(size * 0.5f) {}

    Vector3 get_center() const { return center; }
    void set_center(Vector3 value) { center = value; }
    Vector3 get_extents() const { return extents; }
    void set_extents(Vector3 value) { extents = value; }
    Vector3 get_size() const { return extents * 2.0f; }
    void set_size(Vector3 value) { extents = value * 0.5f; }
    Vector3 get_min() const { return center - extents; }
    Vector3 get_max() const { return center + extents; }
    void SetMinMax(Vector3 min, Vector3 max)
    {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }
    void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point)); }

    // Tolerant, as Vector3's; a NaN makes the boxes unequal.
    static bool op_Equality(Bounds lhs, Bounds rhs) { return lhs.center == rhs.center && lhs.extents == rhs.extents; }
    static bool op_Inequality(Bounds lhs, Bounds rhs) { return !op_Equality(lhs, rhs); }

    Ref<TarnicString> ToString() const;
    int32_t GetHashCode() const { return center.GetHashCode() ^ (extents.GetHashCode() << 2); }
    // Vector3.Equals of the centres, then of the extents, each boxing the other's vector.
    bool Equals(Ref<TarnicObject> other) const;
};

inline bool operator==(Bounds lhs, Bounds rhs)
{
    return Bounds::op_Equality(lhs, rhs);
}
inline bool operator!=(Bounds lhs, Bounds rhs)
{
    return Bounds::op_Inequality(lhs, rhs);
}

} // namespace VorlaEngine
