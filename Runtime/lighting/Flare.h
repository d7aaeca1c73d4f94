// Flare: the asset of a lens flare, a chain of textured elements placed along the line from
// the source through the screen centre. The images of the elements are cells of one
// texture laid out as m_TextureLayout says.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/references/PPtr.h"

class Texture;

struct FlareElement
{
    uint32_t m_ImageIndex = 0;
    float m_Position = 0.0f; // 0 at the source, 1 at the screen centre
    float m_Size = 0.5f;
    ColorRGBA m_Color{1.0f, 1.0f, 1.0f, 0.0f};
    bool m_UseLightColor = true;
    bool m_Rotate = false;
    bool m_Zoom = true;
    bool m_Fade = true;

    static const char* GetTypeString() { return "FlareElement"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(FlareElement) == 32, "a flare element is 32 bytes");

class Flare : public NamedObject
{
    VORLA_OBJECT_CLASS(Flare, NamedObject, 121)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    Flare(MemoryLabel label, CreationMode mode);

    // The flare manager goes with the class at shut-down.
    static void CleanupClass();

    // One default element, layout 0, fog on; the texture is kept.
    void Reset() override;

    Texture* GetTexture() const;

    dynamic_array<FlareElement> m_Elements;
    PPtr<Texture> m_FlareTexture;
    int32_t m_TextureLayout = 0;
    bool m_UseFog = true;
};

// The UV rectangle of image `image` in texture layout `layout` (before the vertical flip),
// inset by the half texel (hx, hy) where the layout says so.
struct FlareUVRect
{
    float umin, umax, vmin, vmax;
};
FlareUVRect GetFlareImageRect(int32_t layout, uint32_t image, float hx, float hy);
