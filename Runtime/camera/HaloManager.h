// HaloManager: the engine-wide registry of light halos, one record per light that shows a
// halo, addressed by the positive handle the light keeps (0 means no halo). Records stay in
// insertion order; a new handle is the last record's plus one (1 for an empty registry), so
// a handle comes back only once the records after it are gone. Cameras ask the manager to
// draw the halos after their scene; the drawing belongs to the lighting code.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Vector3.h"

class Matrix4x4f;
class Object;
class ShaderPassState;
class CullResults;

class HaloManager
{
public:
    struct Halo
    {
        Vector3f position;
        ColorRGBA32 color;
        float size;
        int32_t handle;
        uint32_t layerMask;
    };

    HaloManager();
    virtual ~HaloManager() = default;

    // The drawing of the halos for one camera, filled in by the lighting code at start-up.
    typedef void (*DrawFunction)(const HaloManager& manager, const CullResults& cullResults, ShaderPassState& passState,
                                 const Matrix4x4f& worldToCamera);
    static void SetDrawFunction(DrawFunction function);

    // Draws the halos for one camera through the draw function (nothing without one).
    virtual void DrawHalos(const CullResults& cullResults, ShaderPassState& passState, const Matrix4x4f& worldToCamera);

    // Appends a record at the origin, colour (0, 0, 0, 1), size 1, layer mask 1; its handle.
    int32_t AddHalo();
    // Stores the values in the record of the handle; an unknown handle changes nothing.
    // The light is not used.
    void UpdateHalo(int32_t handle, const Vector3f& position, ColorRGBA32 color, uint32_t layerMask,
                    const Object* light, float size);
    // Removes the record of the handle, keeping the order of the others.
    void DeleteHalo(int32_t handle);

    const dynamic_array<Halo>& GetHalos() const { return m_Halos; }

private:
    dynamic_array<Halo> m_Halos;
};

// Made with the render manager by the graphics settings' class start-up.
void CreateHaloManager();
void DestroyHaloManager();
HaloManager* GetHaloManagerPtr();
HaloManager& GetHaloManager();
