#include "Game/framework/effects/PostEffectF.h"

#include "Game/framework/effects/EffectShaderNames.h"
#include "Game/framework/effects/EffectTextureSettings.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Graphics.h"

namespace Game {

using VorlaEngine::Keyframe;
using VorlaEngine::Vector4;

namespace {
const float kStartProgress = 0.066668f;
const int32_t kAlpha8 = 1;
} // namespace

PostEffectF::PostEffectF()
{
    static const float kKeys[7][2] = {{0, 0.5f},     {0.025f, 0},  {0.05f, 0.85f}, {0.2f, 0.25f},
                                      {0.35f, 0.7f}, {0.5f, 0.5f}, {0.99f, 0.5f}};
    m_Curve = Array<Keyframe>::New(7);
    for (int32_t i = 0; i < 7; ++i)
        m_Curve[i] = Keyframe(kKeys[i][0], kKeys[i][1]);
    m_ShapeZ = 0.8f;
    m_ShapeW = 0.7f;
    m_Width = 2.0f;
    m_Ring = Vector4(0, 0, 0, 0);
}

float PostEffectF::EvaluateCurve(Ref<Array<Keyframe>> keys, float time)
{
    const int32_t count = keys ? keys->get_Length() : 0;
    if (count == 0)
        return 0;
    if (time <= keys[0].m_Time)
        return keys[0].m_Value;
    if (time >= keys[count - 1].m_Time)
        return keys[count - 1].m_Value;
    int32_t i = 0;
    while (i + 2 < count && time >= keys[i + 1].m_Time)
        ++i;
    const Keyframe a = keys[i];
    const Keyframe b = keys[i + 1];
    const float span = b.m_Time - a.m_Time;
    if (span <= 0)
        return b.m_Value;
    const float t = (time - a.m_Time) / span;
    const float t2 = t * t;
    const float t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * a.m_Value + (t3 - 2 * t2 + t) * span * a.m_OutTangent +
           (-2 * t3 + 3 * t2) * b.m_Value + (t3 - t2) * span * b.m_InTangent;
}

Ref<Array<VorlaEngine::Color>> PostEffectF::MakeProfilePixels()
{
    Ref<Array<VorlaEngine::Color>> pixels = Array<VorlaEngine::Color>::New(kProfileWidth * kProfileHeight);
    for (int32_t i = 0; i < kProfileWidth; ++i) {
        const float v = EvaluateCurve(m_Curve, static_cast<float>(i) * 0.001953125f);
        for (int32_t row = 0; row < kProfileHeight; ++row)
            pixels[row * kProfileWidth + i] = VorlaEngine::Color(v, v, v, v);
    }
    return pixels;
}

void PostEffectF::Init()
{
    m_RingId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kVorlaCenter));
    m_Aspect = kAspect;
    m_Ring = Vector4(0.28125f, 0.5f, 0, 0);
    m_ProfileTexture = TarnicNew<VorlaEngine::Texture2D>(kProfileWidth, kProfileHeight, kAlpha8, false, true);
    m_ProfileTexture->set_wrapMode(kWrapClamp);
    m_ProfileTexture->set_filterMode(kBilinear);
    m_ProfileTexture->SetPixels(0, 0, kProfileWidth, kProfileHeight, MakeProfilePixels());
    m_ProfileTexture->Apply(false, true);
    CreateMaterial();
    m_Material->SetTexture(tarnic_string_new("_VorlaProfileTex"), m_ProfileTexture);
    m_Material->SetVector(tarnic_string_new("_VorlaShapeA"), Vector4(m_Aspect, 1, 1 / m_Width, 0));
    m_Material->SetVector(tarnic_string_new("_VorlaShapeB"), Vector4(1, 1 / m_Aspect, m_ShapeZ, m_ShapeW));
    m_Material->SetVector(m_RingId, m_Ring);
    set_enabled(false);
}

void PostEffectF::Begin(VorlaEngine::Vector3 point)
{
    set_enabled(true);
    m_Ring = Vector4(point.x * m_Aspect, point.y, kStartProgress, 0);
}

void PostEffectF::Update(float dt)
{
    if (!get_enabled())
        return;
    m_Ring.z += dt;
    if (m_Ring.z > 1) {
        set_enabled(false);
        return;
    }
    m_Material->SetVector(m_RingId, m_Ring);
}

void PostEffectF::Release()
{
    DestroyMaterial();
    if (m_ProfileTexture)
        VorlaEngine::Object::Destroy(m_ProfileTexture);
    m_ProfileTexture = nullptr;
    set_enabled(false);
}

void PostEffectF::OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination)
{
    VorlaEngine::Graphics::Blit(source, destination, m_Material);
}

} // namespace Game

using Game::PostEffectF;

TARNIC_DEFINE_CLASS(Game::PostEffectF, "Game", "PostEffectF", [](TarnicClassBuilder& b) {
    b.Field("curve", &PostEffectF::m_Curve);
    b.Field("ringId", &PostEffectF::m_RingId);
    b.Field("shapeZ", &PostEffectF::m_ShapeZ);
    b.Field("shapeW", &PostEffectF::m_ShapeW);
    b.Field("width", &PostEffectF::m_Width);
    b.Field("profileTexture", &PostEffectF::m_ProfileTexture);
    b.Field("aspect", &PostEffectF::m_Aspect);
    b.Field("ring", &PostEffectF::m_Ring);
    TarnicAddConstructor<PostEffectF>(b);
    TARNIC_METHOD(b, PostEffectF, Init);
    TARNIC_METHOD(b, PostEffectF, Begin);
    TARNIC_METHOD(b, PostEffectF, Release);
    TARNIC_METHOD(b, PostEffectF, OnRenderImage);
})
