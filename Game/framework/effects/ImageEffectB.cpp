#include "Game/framework/effects/ImageEffectB.h"

#include "Game/framework/effects/EffectTextureSettings.h"
#include <cmath>

#include "Game/framework/effects/EffectShaderNames.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Graphics.h"

namespace Game {

using VorlaEngine::Graphics;
using VorlaEngine::RenderTexture;

ImageEffectB::ImageEffectB()
{
    m_Vector = VorlaEngine::Vector3(1, 1, 1);
    m_TintColor = VorlaEngine::Color(0, 0, 0, 1);
    m_DownsampleShift = 1;
    m_BlurSize = 3.0f;
}

void ImageEffectB::ApplyParameters()
{
    m_CompositeMaterial->SetVector(tarnic_string_new("_VorlaVector"),
                                   VorlaEngine::Vector4(m_Vector.x, m_Vector.y, m_Vector.z, 0.0f));
    m_CompositeMaterial->SetColor(tarnic_string_new(kVorlaTint), m_TintColor);
    m_BlurMaterial->SetFloat(tarnic_string_new("_VorlaBlurSize"),
                             m_BlurSize * (1.0f / std::ldexp(1.0f, m_DownsampleShift)));
}

void ImageEffectB::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    ApplyParameters();
    source->set_filterMode(kBilinear);
    // The shift is masked as the managed shift operator does.
    const int32_t shift = m_DownsampleShift & 31;
    const int32_t w = source->get_width() >> shift;
    const int32_t h = source->get_height() >> shift;
    Ref<RenderTexture> t0 = RenderTexture::GetTemporary(w, h, 0, kBlurTextureFormat);
    t0->set_filterMode(kBilinear);
    Graphics::Blit(source, t0, m_BlurMaterial, 0);
    Ref<RenderTexture> t1 = RenderTexture::GetTemporary(w, h, 0, kBlurTextureFormat);
    t1->set_filterMode(kBilinear);
    Graphics::Blit(t0, t1, m_BlurMaterial, 1);
    RenderTexture::ReleaseTemporary(t0);
    Ref<RenderTexture> t2 = RenderTexture::GetTemporary(w, h, 0, kBlurTextureFormat);
    t2->set_filterMode(kBilinear);
    Graphics::Blit(t1, t2, m_BlurMaterial, 2);
    RenderTexture::ReleaseTemporary(t1);
    Graphics::Blit(t2, destination, m_CompositeMaterial, 0);
    RenderTexture::ReleaseTemporary(t2);
}

} // namespace Game

using Game::ImageEffectB;

TARNIC_DEFINE_CLASS(Game::ImageEffectB, "Game", "ImageEffectB", [](TarnicClassBuilder& b) {
    b.Field("compositeMaterial", &ImageEffectB::m_CompositeMaterial);
    b.Field("blurMaterial", &ImageEffectB::m_BlurMaterial);
    b.Field("vector", &ImageEffectB::m_Vector);
    b.Field("tintColor", &ImageEffectB::m_TintColor);
    b.Field("downsampleShift", &ImageEffectB::m_DownsampleShift);
    b.Field("blurSize", &ImageEffectB::m_BlurSize);
    TarnicAddConstructor<ImageEffectB>(b);
    TARNIC_METHOD(b, ImageEffectB, ApplyParameters);
    TARNIC_METHOD(b, ImageEffectB, OnRenderImage);
})
