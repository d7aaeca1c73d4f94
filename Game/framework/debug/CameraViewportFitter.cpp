#include "Game/framework/debug/CameraViewportFitter.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace Game {

using VorlaEngine::Rect;

CameraViewportFitter::CameraViewportFitter()
{
    m_DesignWidth = 1280;
    m_DesignHeight = 720;
}

Rect CameraViewportFitter::FitRect(float W, float H, float X, float Y, float sw, float sh)
{
    const float L = X + W;
    const float M = Y + H;
    Rect rect;
    if (L / M > sw / sh) {
        // Wider than the output: full width, centred vertically.
        rect.x = X / L;
        rect.width = W / L;
        rect.height = (sw * H) / (sh * L);
        rect.y = (1.0f - rect.height + (sw * Y) / (sh * L)) * 0.5f;
    } else {
        // Full height, centred horizontally; the margin counts in the fitted area's units,
        // as the other branch counts it.
        rect.width = (sh * W) / (sw * M);
        rect.height = H / M;
        rect.y = Y / M;
        rect.x = (1.0f - rect.width + (sh * X) / (sw * M)) * 0.5f;
    }
    return rect;
}

void CameraViewportFitter::Fit()
{
    Ref<VorlaEngine::Camera> camera = GetComponent<VorlaEngine::Camera>();
    Ref<VorlaEngine::RenderTexture> target = camera->get_targetTexture();
    float sw;
    float sh;
    if (VorlaEngine::Object::op_Implicit(target)) {
        sw = static_cast<float>(target->get_width());
        sh = static_cast<float>(target->get_height());
    } else {
        sw = static_cast<float>(VorlaEngine::Screen::get_width());
        sh = static_cast<float>(VorlaEngine::Screen::get_height());
    }
    const float H = static_cast<float>(m_DesignHeight);
    camera->set_rect(FitRect(static_cast<float>(m_DesignWidth), H, static_cast<float>(m_MarginX),
                             static_cast<float>(m_MarginY), sw, sh));
    camera->set_orthographicSize(H * 0.5f);
    set_useGUILayout(false);
}

} // namespace Game

using Game::CameraViewportFitter;

TARNIC_DEFINE_CLASS(Game::CameraViewportFitter, "Game", "CameraViewportFitter", [](TarnicClassBuilder& b) {
    b.Field("designWidth", &CameraViewportFitter::m_DesignWidth);
    b.Field("designHeight", &CameraViewportFitter::m_DesignHeight);
    b.Field("marginX", &CameraViewportFitter::m_MarginX);
    b.Field("marginY", &CameraViewportFitter::m_MarginY);
    TARNIC_METHOD(b, CameraViewportFitter, FitRect);
    TARNIC_METHOD(b, CameraViewportFitter, Start);
    TARNIC_METHOD(b, CameraViewportFitter, Fit);
})
