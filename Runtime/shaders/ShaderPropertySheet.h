// A set of shader property values keyed by property id. Only the vector section is here
// so far: values are set by id and found by id.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Vector4.h"

class ShaderPropertySheet
{
public:
    explicit ShaderPropertySheet(MemoryLabel label = kMemLabelShader);

    // Makes room for count more vector properties.
    void ReserveVectors(int32_t count);
    // Replaces the value of the id, or adds the id.
    void SetVector(int32_t nameID, const Vector4f& value);
    // Null when the sheet has no vector of that id.
    const Vector4f* FindVector(int32_t nameID) const;
    int32_t GetVectorCount() const { return static_cast<int32_t>(m_VectorNames.size()); }

private:
    dynamic_array<int32_t> m_VectorNames;
    dynamic_array<Vector4f> m_VectorValues;
};
