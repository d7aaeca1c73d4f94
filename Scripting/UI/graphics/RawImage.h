// VorlaEngine.UI.RawImage ("UI/Raw Image"): a maskable graphic that draws any texture as one
// quad over its rectangle, showing the part of the texture its normalised uv rectangle picks.
#pragma once

#include "Scripting/UI/graphics/MaskableGraphic.h"

namespace VorlaEngine::UI {

class RawImage : public MaskableGraphic
{
    TARNIC_CLASS_WITH_CTORS(RawImage, MaskableGraphic)
    RawImage();

    Ref<Texture> get_texture() const { return m_Texture; }
    void set_texture(Ref<Texture> value);
    Rect get_uvRect() const { return m_UVRect; }
    void set_uvRect(Rect value);
    // The texture, else the material's main texture, else the white texture.
    Ref<Texture> get_mainTexture() override;
    // The texture's size times the uv rectangle's, with collapsed anchors.
    void SetNativeSize() override;
    void OnPopulateMesh(Ref<VertexHelper> helper) override;
    using MaskableGraphic::OnPopulateMesh;

    Ref<Texture> m_Texture;
    Rect m_UVRect;
};

} // namespace VorlaEngine::UI
