#include "Game/framework/effects/ImageEffect.h"

#include <algorithm>
#include <cmath>

#include "Game/framework/effects/EffectTextureSettings.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/rendering/Graphics.h"

namespace Game {

using VorlaEngine::Graphics;
using VorlaEngine::RenderTexture;

ImageEffect::ImageEffect()
{
    m_Threshold = 0.9f;
    m_Radius = 2.0f;
    m_Intensity = 0.7f;
    m_DownChain = Array<Ref<RenderTexture>>::New(kMaxIterations);
    m_UpChain = Array<Ref<RenderTexture>>::New(kMaxIterations);
}

float ImageEffect::get_thresholdGamma() const
{
    return std::max(0.0f, m_Threshold);
}

float ImageEffect::get_thresholdLinear() const
{
    return VorlaEngine::Mathf::GammaToLinearSpace(get_thresholdGamma());
}

void ImageEffect::set_thresholdLinear(float value)
{
    m_Threshold = VorlaEngine::Mathf::LinearToGammaSpace(value);
}

ImageEffect::Parameters ImageEffect::ComputeParameters(int32_t sourceHeight) const
{
    Parameters p;
    const int32_t h = sourceHeight / 2;
    const float l = std::log2(static_cast<float>(h)) + m_Radius - 8.0f;
    // A height of 0 gives minus infinity: the chain still runs once.
    const float whole = std::isfinite(l) ? std::trunc(l) : -1.0f;
    p.iterations = std::clamp(static_cast<int32_t>(std::max(-1.0f, std::min(whole, 64.0f))), 1, kMaxIterations);
    p.threshold = get_thresholdLinear();
    p.knee = p.threshold * 0.5f + 0.00001f;
    p.sampleScale = std::isfinite(l) ? l + 0.5f - whole : 0.5f;
    return p;
}

void ImageEffect::OnEnable()
{
    if (!m_Material) {
        m_Material = TarnicNew<VorlaEngine::Material>(m_Shader);
        m_Material->set_hideFlags(kEffectHideFlags);
    }
    m_ThresholdId = VorlaEngine::Shader::PropertyToID(tarnic_string_new("_VorlaThreshold"));
    m_CurveId = VorlaEngine::Shader::PropertyToID(tarnic_string_new("_VorlaCurve"));
    m_SampleScaleId = VorlaEngine::Shader::PropertyToID(tarnic_string_new("_VorlaSampleScale"));
    m_IntensityId = VorlaEngine::Shader::PropertyToID(tarnic_string_new("_VorlaIntensity"));
    m_BaseTextureId = VorlaEngine::Shader::PropertyToID(tarnic_string_new("_VorlaBaseTex"));
}

void ImageEffect::OnDisable()
{
    if (m_Material)
        VorlaEngine::Object::DestroyImmediate(m_Material);
    m_Material = nullptr;
}

void ImageEffect::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    const int32_t w = source->get_width() / 2;
    const int32_t h = source->get_height() / 2;
    const Parameters p = ComputeParameters(source->get_height());
    m_Material->SetFloat(m_ThresholdId, p.threshold);
    m_Material->SetVector(m_CurveId, VorlaEngine::Vector4(p.threshold - p.knee, p.knee * 2.0f, 0.25f / p.knee, 0.0f));
    m_Material->SetFloat(m_SampleScaleId, p.sampleScale);
    m_Material->SetFloat(m_IntensityId, std::max(0.0f, m_Intensity));

    Ref<RenderTexture> prefiltered = RenderTexture::GetTemporary(w, h, 0, kBloomTextureFormat);
    Graphics::Blit(source, prefiltered, m_Material, 0);

    Ref<RenderTexture> last = prefiltered;
    for (int32_t i = 0; i < p.iterations; ++i) {
        m_DownChain[i] =
            RenderTexture::GetTemporary(last->get_width() / 2, last->get_height() / 2, 0, kBloomTextureFormat);
        Graphics::Blit(last, m_DownChain[i], m_Material, 1);
        last = m_DownChain[i];
    }
    for (int32_t i = p.iterations - 2; i >= 0; --i) {
        Ref<RenderTexture> base = m_DownChain[i];
        m_Material->SetTexture(m_BaseTextureId, base);
        m_UpChain[i] = RenderTexture::GetTemporary(base->get_width(), base->get_height(), 0, kBloomTextureFormat);
        Graphics::Blit(last, m_UpChain[i], m_Material, 2);
        last = m_UpChain[i];
    }
    m_Material->SetTexture(m_BaseTextureId, source);
    Graphics::Blit(last, destination, m_Material, 3);

    for (int32_t i = 0; i < kMaxIterations; ++i) {
        if (m_DownChain[i])
            RenderTexture::ReleaseTemporary(m_DownChain[i]);
        if (m_UpChain[i])
            RenderTexture::ReleaseTemporary(m_UpChain[i]);
        m_DownChain[i] = nullptr;
        m_UpChain[i] = nullptr;
    }
    RenderTexture::ReleaseTemporary(prefiltered);
}

} // namespace Game

using Game::ImageEffect;

TARNIC_DEFINE_CLASS(Game::ImageEffect, "Game", "ImageEffect", [](TarnicClassBuilder& b) {
    b.Field("thresholdId", &ImageEffect::m_ThresholdId);
    b.Field("curveId", &ImageEffect::m_CurveId);
    b.Field("sampleScaleId", &ImageEffect::m_SampleScaleId);
    b.Field("intensityId", &ImageEffect::m_IntensityId);
    b.Field("baseTextureId", &ImageEffect::m_BaseTextureId);
    b.Field("threshold", &ImageEffect::m_Threshold);
    b.Field("radius", &ImageEffect::m_Radius);
    b.Field("intensity", &ImageEffect::m_Intensity);
    b.Field("shader", &ImageEffect::m_Shader);
    b.Field("material", &ImageEffect::m_Material);
    b.Field("downChain", &ImageEffect::m_DownChain);
    b.Field("upChain", &ImageEffect::m_UpChain);
    TarnicAddConstructor<ImageEffect>(b);
    TARNIC_METHOD(b, ImageEffect, get_thresholdGamma);
    TARNIC_METHOD(b, ImageEffect, set_thresholdGamma);
    TARNIC_METHOD(b, ImageEffect, get_thresholdLinear);
    TARNIC_METHOD(b, ImageEffect, set_thresholdLinear);
    TARNIC_METHOD(b, ImageEffect, OnEnable);
    TARNIC_METHOD(b, ImageEffect, OnDisable);
    TARNIC_METHOD(b, ImageEffect, OnRenderImage);
})
