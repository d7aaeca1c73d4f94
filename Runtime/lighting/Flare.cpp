#include "Runtime/lighting/Flare.h"

#include "Runtime/lighting/FlareManager.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/textures/Texture.h"

VORLA_IMPLEMENT_OBJECT_CLASS(Flare)
VORLA_REGISTER_ENGINE_CLASS(Flare, nullptr, nullptr, &Flare::CleanupClass);

template <class TransferFunction> void FlareElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ImageIndex, "m_ImageIndex", 0x800);
    transfer.Transfer(m_Position, "m_Position", 0x800);
    transfer.Transfer(m_Size, "m_Size", 0x800);
    transfer.Transfer(m_Color, "m_Color", 0x800);
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
}

void Flare::CleanupClass()
{
    DestroyFlareManager();
}

Flare::Flare(MemoryLabel label, CreationMode mode) : NamedObject(label, mode), m_Elements(label) {}

void Flare::Reset()
{
    NamedObject::Reset();
    m_Elements.clear();
    m_Elements.push_back(FlareElement());
    m_TextureLayout = 0;
    m_UseFog = true;
}

Texture* Flare::GetTexture() const
{
    return m_FlareTexture.Get();
}

template <class TransferFunction> void Flare::TransferFields(TransferFunction& transfer)
{
    NamedObject::TransferFields(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture", 0x800);
    transfer.Transfer(m_TextureLayout, "m_TextureLayout", 0x800);
    transfer.Transfer(m_Elements, "m_Elements", 0x800);
    transfer.Transfer(m_UseFog, "m_UseFog");
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Flare)

FlareUVRect GetFlareImageRect(int32_t layout, uint32_t image, float hx, float hy)
{
    // A cell of w x h at (u, v), inset by the half texel on every side.
    const auto cell = [hx, hy](float u, float v, float w, float h) {
        return FlareUVRect{u + hx, u + w - hx, v + hy, v + h - hy};
    };
    if (layout == 0) {
        if (image == 0)
            return cell(0.0f, 0.0f, 1.0f, 0.5f);
        const uint32_t i = image - 1;
        return cell(0.5f * static_cast<float>(i & 1), 0.5f + 0.25f * static_cast<float>(i >> 1), 0.5f, 0.25f);
    }
    if (layout == 1) {
        // The first three images are flush with the texture's left and lower edges.
        if (image == 0)
            return FlareUVRect{0.0f, 1.0f - hx, 0.0f, 0.5f - hy};
        if (image == 1)
            return FlareUVRect{0.0f, 0.5f - hx, 0.5f, 0.75f - hy};
        if (image == 2)
            return FlareUVRect{0.0f, 0.5f - hx, 0.75f, 1.0f - hy};
        const uint32_t i = image - 3;
        return cell(0.5f + 0.25f * static_cast<float>(i & 1), 0.5f + 0.125f * static_cast<float>(i >> 1), 0.25f,
                    0.125f);
    }
    // A grid of (n-1) x (n-1) equal cells; a layout below 0 is taken as a single cell.
    const uint32_t n = layout >= 2 ? static_cast<uint32_t>(layout - 1) : 1u;
    const float size = 1.0f / static_cast<float>(n);
    return cell(size * static_cast<float>(image % n), size * static_cast<float>(image / n), size, size);
}
