// Game.PostEffectF: a ring spreading from a screen point. Its radial profile is a curve
// baked into a 512 x 8 texture; the ring's progress runs from about 0.07 to 1.
#pragma once

#include "Game/framework/effects/PostEffect.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Keyframe.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/math/Vector4.h"

namespace Game {

class PostEffectF : public PostEffect
{
    TARNIC_CLASS_WITH_CTORS(PostEffectF, PostEffect)

    static constexpr int32_t kProfileWidth = 512;
    static constexpr int32_t kProfileHeight = 8;

    PostEffectF();

    // The curve's value at a time: cubic between keys by their tangents, the end values
    // outside them, 0 without keys.
    static float EvaluateCurve(Ref<Array<VorlaEngine::Keyframe>> keys, float time);
    // The profile texture's pixels, rows bottom first: column i holds the curve at i / 512.
    Ref<Array<VorlaEngine::Color>> MakeProfilePixels();

    void Init();
    void Begin(VorlaEngine::Vector3 point);
    // Called by the in-game control with the frame time (not the engine's frame message).
    void Update(float dt);
    void Release();
    void OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination);

    // The ring's radial profile; the keys of an animation curve.
    Ref<Array<VorlaEngine::Keyframe>> m_Curve;
    int32_t m_RingId;
    float m_ShapeZ;
    float m_ShapeW;
    float m_Width;
    Ref<VorlaEngine::Texture2D> m_ProfileTexture;
    float m_Aspect;
    VorlaEngine::Vector4 m_Ring; // centre x, centre y, progress, w
};

} // namespace Game
