// Game.ImageEffect: the camera's bloom. The bright part of the image (above a threshold with
// a soft knee) is prefiltered into a half-size temporary, halved down a chain of
// temporaries, added back up the chain and composited over the source.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace Game {

class ImageEffect : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(ImageEffect, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kMaxIterations = 16;

    // The numbers of a render step on a source of the given height, from the fields.
    struct Parameters
    {
        int32_t iterations;
        float threshold; // linear
        float knee;
        float sampleScale;
    };

    ImageEffect();

    Parameters ComputeParameters(int32_t sourceHeight) const;
    // The threshold is stored in gamma space.
    float get_thresholdGamma() const;
    void set_thresholdGamma(float value) { m_Threshold = value; }
    float get_thresholdLinear() const;
    void set_thresholdLinear(float value);

    void OnEnable();
    void OnDisable();
    void OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination);

    int32_t m_ThresholdId;
    int32_t m_CurveId;
    int32_t m_SampleScaleId;
    int32_t m_IntensityId;
    int32_t m_BaseTextureId;
    float m_Threshold;
    float m_Radius;
    float m_Intensity;
    Ref<VorlaEngine::Shader> m_Shader;
    Ref<VorlaEngine::Material> m_Material;
    Ref<Array<Ref<VorlaEngine::RenderTexture>>> m_DownChain;
    Ref<Array<Ref<VorlaEngine::RenderTexture>>> m_UpChain;
};

} // namespace Game
