// Game.ImageEffectB: a blurred and tinted copy of the camera's image. The source is
// drawn into a smaller temporary (the size shifted down), blurred by three passes and
// composited into the destination with a tint.
#pragma once

#include <cstdint>

#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace Game {

class ImageEffectB : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(ImageEffectB, VorlaEngine::ScriptBehaviour)

    ImageEffectB();

    // Pushes the fields into the two materials; runs before every render step.
    void ApplyParameters();
    void OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination);

    Ref<VorlaEngine::Material> m_CompositeMaterial;
    Ref<VorlaEngine::Material> m_BlurMaterial;
    VorlaEngine::Vector3 m_Vector;
    VorlaEngine::Color m_TintColor;
    int32_t m_DownsampleShift;
    float m_BlurSize;
};

} // namespace Game
