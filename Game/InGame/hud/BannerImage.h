// Game.InGame.BannerImage: a UI graphic drawing its rect over fillAmount (0-1) of its width,
// kept from the left edge (fillOrigin 0) or the right edge (fillOrigin 1). The stage banners'
// fill bars and rings use it until the UI framework's filled image is available; it takes
// the same fillAmount and fillOrigin setters, so the banners' fields change type only.
// Main thread only.
#pragma once

#include <cstdint>

#include "Scripting/UI/graphics/Graphic.h"

namespace Game::InGame {

class BannerImage final : public VorlaEngine::UI::Graphic
{
    TARNIC_CLASS_WITH_CTORS(BannerImage, VorlaEngine::UI::Graphic)

    BannerImage();

    float get_fillAmount() const { return m_FillAmount; }
    // Clamped to 0-1; redraws only on a change.
    void set_fillAmount(float value);
    int32_t get_fillOrigin() const { return m_FillOrigin; }
    void set_fillOrigin(int32_t value);

    void OnPopulateMesh(Ref<VorlaEngine::UI::VertexHelper> helper) override;

    float m_FillAmount;
    int32_t m_FillOrigin;
};

} // namespace Game::InGame
