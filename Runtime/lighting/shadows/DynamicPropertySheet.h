// DynamicPropertySheet: a property sheet made on the stack for one draw sequence, tied to the
// device it applies to. Values set through it are kept in the sheet and their (kind, id)
// noted in a pending list; Apply hands the sheet to the device for the current programs
// (the pass state's keywords kept) when anything is pending, then empties the list.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/foundation/containers/dynamic_array.h"

class GfxDevice;
class ShaderPassState;

class DynamicPropertySheet : public ShaderPropertySheet
{
public:
    explicit DynamicPropertySheet(GfxDevice& device);
    ~DynamicPropertySheet() override;
    DynamicPropertySheet(const DynamicPropertySheet&) = delete;
    DynamicPropertySheet& operator=(const DynamicPropertySheet&) = delete;

    // True while values wait to be applied.
    bool IsDynamic() const override { return !m_Pending.empty(); }

    void SetDynamicFloat(int32_t id, float value);
    void SetDynamicVector(int32_t id, const Vector4f& value);
    void SetDynamicMatrix(int32_t id, const Matrix4x4f& value);

    // Sends the sheet to the device's current programs when values are pending; false when
    // nothing was pending.
    bool Apply(const ShaderPassState& pass);
    int32_t GetPendingCount() const { return static_cast<int32_t>(m_Pending.size()); }
    GfxDevice& GetDevice() const { return m_Device; }

private:
    struct PendingEntry
    {
        ShaderPropertyType kind;
        int32_t id;
    };
    void NotePending(ShaderPropertyType kind, int32_t id);

    GfxDevice& m_Device;
    dynamic_array<PendingEntry> m_Pending;
};
