#include "Game/framework/effects/PostEffectC.h"

#include <algorithm>

#include "Game/framework/effects/EffectProperties.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Graphics.h"

namespace Game {

PostEffectC::Statics& PostEffectC::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void PostEffectC::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.levels = Array<float>::New(3);
    s.levels[0] = 0.35f;
    s.levels[1] = 0.3f;
    s.levels[2] = 0.2f;
}

void PostEffectC::Init()
{
    CreateMaterial();
    set_enabled(false);
}

void PostEffectC::Begin(int32_t mode, int32_t level)
{
    m_Value = 1;
    m_Phase = 0;
    // A new flash holds its full time also after an earlier one ran out.
    m_Timer = 0;
    set_enabled(true);
    m_Mode = mode;
    m_Material->SetFloat(tarnic_string_new(kVorlaEffectValue), 1);
    Ref<Array<float>> levels = GetStatics().levels;
    const int32_t index = std::clamp(level, 0, levels->get_Length() - 1);
    m_Material->SetFloat(tarnic_string_new("_VorlaLevel"), levels[index]);
}

void PostEffectC::Update(float dt)
{
    if (!get_enabled() || (m_Mode & 3) != 0)
        return;
    m_Timer += dt;
    if (m_Phase == 0 && m_Timer >= kHoldTime) {
        m_Timer -= kHoldTime;
        m_Phase = 1;
    }
    if (m_Phase == 1) {
        if (m_Timer < kFadeTime) {
            m_Value = Easing::InQuad(1, 0, m_Timer / kFadeTime);
        } else {
            m_Value = 0;
            set_enabled(false);
        }
    }
    m_Material->SetFloat(tarnic_string_new(kVorlaEffectValue), m_Value);
}

void PostEffectC::Stop()
{
    set_enabled(false);
}

void PostEffectC::OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination)
{
    VorlaEngine::Graphics::Blit(source, destination, m_Material);
}

} // namespace Game

using Game::PostEffectC;

TARNIC_DEFINE_CLASS(Game::PostEffectC, "Game", "PostEffectC", [](TarnicClassBuilder& b) {
    typedef PostEffectC::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, levels);
    b.StaticConstructor(&PostEffectC::StaticConstructor);
    b.Field("value", &PostEffectC::m_Value);
    b.Field("timer", &PostEffectC::m_Timer);
    b.Field("phase", &PostEffectC::m_Phase);
    b.Field("mode", &PostEffectC::m_Mode);
    TarnicAddConstructor<PostEffectC>(b);
    TARNIC_METHOD(b, PostEffectC, Init);
    TARNIC_METHOD(b, PostEffectC, Begin);
    TARNIC_METHOD(b, PostEffectC, GetValue);
    TARNIC_METHOD(b, PostEffectC, Stop);
    TARNIC_METHOD(b, PostEffectC, OnRenderImage);
})
