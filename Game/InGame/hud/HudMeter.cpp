#include "Game/InGame/hud/HudMeter.h"

#include <algorithm>

#include "Game/InGame/panels/RendererTints.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Bounds.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Object.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Mathf;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Transform;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

namespace {

template <class T> bool MeterPart(const Ref<T>& object)
{
    return VorlaEngine::Object::op_Implicit(object);
}

int32_t LengthOf(const Ref<TarnicArray>& values)
{
    return values ? values->GetLength() : 0;
}

template <class T> Ref<Array<Ref<Transform>>> TransformsOf(const Ref<Array<Ref<T>>>& components)
{
    const int32_t n = LengthOf(components);
    Ref<Array<Ref<Transform>>> transforms = Array<Ref<Transform>>::New(n);
    for (int32_t i = 0; i < n; ++i)
        transforms[i] = components[i]->get_transform();
    return transforms;
}

Color WithAlpha(Color color, float factor)
{
    color.a *= factor;
    return color;
}

} // namespace

HudMeter::HudMeter()
    : m_FillId(0), m_RangeId(0), m_ColorId(0), m_Value(1), m_Range(0, 0, 0, 0), m_State(kHidden), m_Timer(0),
      m_Dirty(false), m_MarkerCount(0), m_ActiveMarkers(0), m_MarkerSpriteHeight(0), m_BarWidth(0), m_HalfWidth(0),
      m_BaseColor(1, 1, 1, 1), m_EdgeABase(0, 0, 0), m_EdgeBBase(0, 0, 0), m_FrameScale(1, 1, 1),
      m_SpriteColor(1, 1, 1, 1), m_SpriteScale(1, 1, 1), m_Ready(false)
{
    m_MarkerX = Array<float>::New(kMaxDividers);
    m_MarkerHeight = Array<float>::New(kMaxDividers);
}

bool HudMeter::HasPieces()
{
    if (MeterPart(m_Bar) && MeterPart(m_MarkerRootA) && MeterPart(m_MarkerRootB) && MeterPart(m_TintRootA) &&
        MeterPart(m_TintRootB) && MeterPart(m_SpriteRoot) && MeterPart(m_FrameA) && MeterPart(m_FrameB) &&
        MeterPart(m_EdgeA) && MeterPart(m_EdgeB))
        return true;
    VorlaEngine::Debug::LogError(
        tarnic_string_new("HudMeter: the bar, both marker and tint roots, the sprite root, both frames and both edges "
                          "are needed; the meter draws nothing"),
        this);
    return false;
}

void HudMeter::Init()
{
    m_MeterObject = get_gameObject();
    m_FillId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kFillProperty));
    m_RangeId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kRangeProperty));
    m_ColorId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kColorProperty));
    m_PropertyBlock = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
    m_Ready = HasPieces();
    if (!m_Ready)
        return;

    m_BarWidth = m_Bar->get_bounds().get_extents().x * 2;
    m_HalfWidth = m_BarWidth / 2;
    if (Ref<VorlaEngine::Material> material = m_Bar->get_sharedMaterial())
        m_BaseColor = material->GetColor(m_ColorId);
    m_PropertyBlock->SetFloat(m_FillId, 0);
    m_PropertyBlock->SetVector(m_RangeId, m_Range);
    m_PropertyBlock->SetColor(m_ColorId, m_BaseColor);
    m_Bar->SetPropertyBlock(m_PropertyBlock);

    m_MarkerLines = m_MarkerRootA->GetComponentsInChildren<SpriteRenderer>(true);
    m_MarkerCaps = m_MarkerRootB->GetComponentsInChildren<SpriteRenderer>(true);
    m_MarkerCount = LengthOf(m_MarkerLines);
    m_MarkerLineTransforms = TransformsOf(m_MarkerLines);
    m_MarkerCapTransforms = TransformsOf(m_MarkerCaps);

    m_TintsA = m_TintRootA->GetComponentsInChildren<MeshTint>(true);
    m_TintColorsA = Array<Color>::New(LengthOf(m_TintsA));
    for (int32_t i = 0; i < LengthOf(m_TintsA); ++i) {
        m_TintsA[i]->Init();
        m_TintColorsA[i] = m_TintsA[i]->GetColor();
    }
    m_TintsB = m_TintRootB->GetComponentsInChildren<MeshTint>(true);
    for (int32_t i = 0; i < LengthOf(m_TintsB); ++i)
        m_TintsB[i]->Init();

    m_Sprites = m_SpriteRoot->GetComponentsInChildren<SpriteRenderer>(true);
    m_SpriteTransforms = TransformsOf(m_Sprites);
    if (m_MarkerCount > 0) {
        if (Ref<VorlaEngine::Sprite> line = m_MarkerLines[0]->get_sprite())
            m_MarkerSpriteHeight = line->get_rect().height;
    }
    m_EdgeABase = m_EdgeA->get_localPosition();
    m_EdgeBBase = m_EdgeB->get_localPosition();

    if (Ref<VorlaEngine::MeshFilter> filter = m_Bar->GetComponent<VorlaEngine::MeshFilter>()) {
        if (Ref<VorlaEngine::Mesh> mesh = filter->get_sharedMesh())
            mesh->UploadMeshData(true);
    }
}

int32_t HudMeter::DividerSlots()
{
    return std::min({kMaxDividers, m_MarkerCount, LengthOf(m_MarkerCaps)});
}

void HudMeter::SetMarkersEnabled(int32_t count)
{
    if (!m_Ready)
        return;
    for (int32_t i = 0; i < m_MarkerCount; ++i)
        m_MarkerLines[i]->set_enabled(i < count);
    for (int32_t i = 0; i < LengthOf(m_MarkerCaps); ++i)
        m_MarkerCaps[i]->set_enabled(i < count);
}

void HudMeter::Reset(bool show)
{
    SetMarkersEnabled(0);
    m_Dirty = false;
    m_Value = 1;
    m_Range.x = m_Range.y = 0;
    if (m_Ready) {
        m_PropertyBlock->SetFloat(m_FillId, 0);
        m_PropertyBlock->SetVector(m_RangeId, m_Range);
        m_PropertyBlock->SetColor(m_ColorId, m_BaseColor);
        m_Bar->SetPropertyBlock(m_PropertyBlock);

        m_SpriteColor = Color(1, 1, 1, 1);
        m_SpriteScale.x = 0;
        for (int32_t i = 0; i < LengthOf(m_Sprites); ++i) {
            m_Sprites[i]->set_color(m_SpriteColor);
            m_SpriteTransforms[i]->set_localScale(m_SpriteScale);
        }
        for (int32_t i = 0; i < LengthOf(m_TintsB); ++i) {
            m_TintsB[i]->SetColor(m_SpriteColor);
            m_TintsB[i]->SetValue(0);
        }
        m_FrameScale = Vector3(0, 0, 0);
        m_FrameA->set_localScale(m_FrameScale);
        m_FrameB->set_localScale(m_FrameScale);
        m_EdgeA->set_localPosition(Vector3(m_EdgeABase.x, 0, m_EdgeABase.z));
        m_EdgeB->set_localPosition(Vector3(m_EdgeBBase.x, 0, m_EdgeBBase.z));
    }
    m_State = show ? kOpening : kHidden;
    m_Timer = 0;
    if (m_MeterObject)
        m_MeterObject->SetActive(show);
}

void HudMeter::Show(float time)
{
    Reset(true);
    m_Timer = time;
}

void HudMeter::Hide(float time)
{
    m_State = kClosing;
    m_Timer = time;
}

void HudMeter::SetValue(float v)
{
    m_Value = v;
    ApplyFill(v);
}

void HudMeter::ApplyFill(float f)
{
    if (!m_PropertyBlock)
        return;
    // Clamped from 0 up to the value; a value below 0 empties the bar.
    m_PropertyBlock->SetFloat(m_FillId, std::max(0.0f, std::min(f, m_Value)));
    m_Dirty = true;
}

void HudMeter::SetWidth(float w)
{
    m_Range.x = m_HalfWidth - m_HalfWidth * w;
    m_Range.y = m_HalfWidth + m_HalfWidth * w;
    m_PropertyBlock->SetVector(m_RangeId, m_Range);
    m_PropertyBlock->SetColor(m_ColorId, WithAlpha(m_BaseColor, w));
    m_Dirty = true;
    for (int32_t i = 0; i < LengthOf(m_TintsA); ++i) {
        m_TintsA[i]->SetValue(w);
        m_TintsA[i]->SetColor(WithAlpha(m_TintColorsA[i], w));
    }
}

void HudMeter::MoveEdges(float c)
{
    m_EdgeA->set_localPosition(Vector3(m_EdgeABase.x, -kEdgeDropA * c, m_EdgeABase.z));
    m_EdgeB->set_localPosition(Vector3(m_EdgeBBase.x, -kEdgeDropB * c, m_EdgeBBase.z));
}

float HudMeter::RunState(float dt)
{
    const int32_t sprites = LengthOf(m_Sprites);
    const float n = static_cast<float>(sprites);
    float leftover = 0;
    switch (m_State) {
    case kOpening: {
        m_Timer += dt;
        float e;
        if (m_Timer < kOpenTime) {
            // A negative start time keeps the meter closed until the timer passes 0.
            e = std::max(0.0f, m_Timer / kOpenTime);
        } else {
            leftover = m_Timer - kOpenTime;
            m_State = kFilling;
            m_Timer = 0;
            SetMarkersEnabled(m_ActiveMarkers);
            e = 1;
        }
        if (!m_Ready)
            break;
        SetWidth(e);
        for (int32_t i = 0; i < sprites; ++i) {
            m_SpriteScale.x = Mathf::Clamp01(e * n - static_cast<float>(i));
            m_SpriteTransforms[i]->set_localScale(m_SpriteScale);
        }
        MoveEdges(Easing::OutQuint(0, 1, e));
        break;
    }
    case kFilling: {
        m_Timer += dt;
        float e;
        if (m_Timer < kFillTime) {
            e = Easing::Linear(0, 1, m_Timer / kFillTime);
        } else {
            leftover = m_Timer - kFillTime;
            m_State = kShown;
            e = 1;
        }
        if (!m_Ready)
            break;
        ApplyFill(e);
        const int32_t tints = LengthOf(m_TintsB);
        for (int32_t i = 0; i < tints; ++i)
            m_TintsB[i]->SetValue(Mathf::Clamp01(e * static_cast<float>(tints) - static_cast<float>(i)));
        m_FrameScale.x = 1;
        m_FrameScale.y = Mathf::Clamp01(5 * e);
        m_FrameA->set_localScale(Vector3(1, m_FrameScale.y, m_FrameScale.z));
        m_FrameB->set_localScale(Vector3(m_FrameScale.y, 1, m_FrameScale.z));
        const int32_t dividers = DividerSlots();
        for (int32_t i = 0; i < dividers; ++i) {
            const float l = Mathf::Clamp01(e * static_cast<float>(m_MarkerCount) - static_cast<float>(i));
            m_MarkerLineTransforms[i]->set_localScale(Vector3(1, l * m_MarkerHeight[i], 1));
            m_MarkerCapTransforms[i]->set_localPosition(
                Vector3(m_MarkerX[i], m_MarkerHeight[i] * (1 - l * m_MarkerSpriteHeight), 0));
        }
        break;
    }
    case kClosing: {
        m_Timer += dt;
        float e;
        if (m_Timer < kCloseTime) {
            e = Easing::Linear(1, 0, m_Timer / kCloseTime);
        } else {
            leftover = m_Timer - kCloseTime;
            m_State = kHidden;
            if (m_MeterObject)
                m_MeterObject->SetActive(false);
            e = 0;
        }
        if (!m_Ready)
            break;
        SetWidth(e);
        m_SpriteColor.a = e;
        for (int32_t i = 0; i < LengthOf(m_TintsB); ++i)
            m_TintsB[i]->SetColor(m_SpriteColor);
        for (int32_t i = 0; i < sprites; ++i) {
            m_Sprites[i]->set_color(m_SpriteColor);
            m_SpriteScale.x = Mathf::Clamp01(e * n - (n - static_cast<float>(i)));
            m_SpriteTransforms[i]->set_localScale(m_SpriteScale);
        }
        m_FrameA->set_localScale(Vector3(1, e, 1));
        m_FrameB->set_localScale(Vector3(e, 1, m_FrameScale.z));
        MoveEdges(e);
        break;
    }
    default:
        break;
    }
    return leftover;
}

void HudMeter::Update(float dt)
{
    float step = dt;
    // Time beyond a state's end runs the next state at once (at most one pass per state).
    for (int32_t pass = 0; pass <= kClosing; ++pass) {
        step = RunState(step);
        if (step <= kLeftover)
            break;
    }
    if (m_Dirty && m_Ready) {
        m_Bar->SetPropertyBlock(m_PropertyBlock);
        m_Dirty = false;
    }
}

void HudMeter::SetDividers(Ref<Array<int32_t>> partPoints, int32_t total, int32_t limit)
{
    SetMarkersEnabled(0);
    const int32_t n = LengthOf(partPoints);
    m_ActiveMarkers = 0;
    m_Value = 1;
    if (n <= 1 || total <= 0 || !m_Ready)
        return;
    const int32_t slots = DividerSlots();
    int32_t sum = 0;
    int32_t j = 0;
    for (int32_t k = n - 1; k >= 1 && j < slots; --k) {
        sum += partPoints[k];
        if (sum >= limit)
            break;
        if (m_State == kShown) {
            m_MarkerLines[j]->set_enabled(true);
            m_MarkerCaps[j]->set_enabled(true);
        } else {
            const float g = static_cast<float>(sum) / static_cast<float>(total);
            m_MarkerX[j] = m_BarWidth * g - m_BarWidth / 2;
            m_MarkerHeight[j] = g >= 0.28f && g <= 0.72f ? 1.0f : kShortDivider;
            m_MarkerLineTransforms[j]->set_localPosition(Vector3(m_MarkerX[j], 0, 0));
            m_MarkerLineTransforms[j]->set_localScale(Vector3(0, 0, 0));
            m_MarkerCapTransforms[j]->set_localPosition(Vector3(m_MarkerX[j], 0, 0));
        }
        ++j;
    }
    m_ActiveMarkers = j;
}

} // namespace Game::InGame

using Game::InGame::HudMeter;

TARNIC_DEFINE_CLASS(Game::InGame::HudMeter, "Game.InGame", "HudMeter", [](TarnicClassBuilder& b) {
    typedef HudMeter M;
    b.Field("fillId", &M::m_FillId, kTarnicFieldPrivate);
    b.Field("rangeId", &M::m_RangeId, kTarnicFieldPrivate);
    b.Field("colorId", &M::m_ColorId, kTarnicFieldPrivate);
    b.Field("bar", &M::m_Bar);
    b.Field("markerRootA", &M::m_MarkerRootA);
    b.Field("markerRootB", &M::m_MarkerRootB);
    b.Field("tintRootA", &M::m_TintRootA);
    b.Field("tintRootB", &M::m_TintRootB);
    b.Field("spriteRoot", &M::m_SpriteRoot);
    b.Field("frameA", &M::m_FrameA);
    b.Field("frameB", &M::m_FrameB);
    b.Field("edgeA", &M::m_EdgeA);
    b.Field("edgeB", &M::m_EdgeB);
    b.Field("propertyBlock", &M::m_PropertyBlock, kTarnicFieldPrivate);
    b.Field("meterObject", &M::m_MeterObject, kTarnicFieldPrivate);
    b.Field("value", &M::m_Value, kTarnicFieldPrivate);
    b.Field("range", &M::m_Range, kTarnicFieldPrivate);
    b.Field("state", &M::m_State, kTarnicFieldPrivate);
    b.Field("timer", &M::m_Timer, kTarnicFieldPrivate);
    b.Field("dirty", &M::m_Dirty, kTarnicFieldPrivate);
    b.Field("markerLines", &M::m_MarkerLines, kTarnicFieldPrivate);
    b.Field("markerCaps", &M::m_MarkerCaps, kTarnicFieldPrivate);
    b.Field("markerLineTransforms", &M::m_MarkerLineTransforms, kTarnicFieldPrivate);
    b.Field("markerCapTransforms", &M::m_MarkerCapTransforms, kTarnicFieldPrivate);
    b.Field("markerCount", &M::m_MarkerCount, kTarnicFieldPrivate);
    b.Field("activeMarkers", &M::m_ActiveMarkers, kTarnicFieldPrivate);
    b.Field("markerX", &M::m_MarkerX, kTarnicFieldPrivate);
    b.Field("markerHeight", &M::m_MarkerHeight, kTarnicFieldPrivate);
    b.Field("markerSpriteHeight", &M::m_MarkerSpriteHeight, kTarnicFieldPrivate);
    b.Field("barWidth", &M::m_BarWidth, kTarnicFieldPrivate);
    b.Field("halfWidth", &M::m_HalfWidth, kTarnicFieldPrivate);
    b.Field("baseColor", &M::m_BaseColor, kTarnicFieldPrivate);
    b.Field("edgeABase", &M::m_EdgeABase, kTarnicFieldPrivate);
    b.Field("edgeBBase", &M::m_EdgeBBase, kTarnicFieldPrivate);
    b.Field("frameScale", &M::m_FrameScale, kTarnicFieldPrivate);
    b.Field("tintsA", &M::m_TintsA, kTarnicFieldPrivate);
    b.Field("tintColorsA", &M::m_TintColorsA, kTarnicFieldPrivate);
    b.Field("tintsB", &M::m_TintsB, kTarnicFieldPrivate);
    b.Field("sprites", &M::m_Sprites, kTarnicFieldPrivate);
    b.Field("spriteColor", &M::m_SpriteColor, kTarnicFieldPrivate);
    b.Field("spriteScale", &M::m_SpriteScale, kTarnicFieldPrivate);
    b.Field("spriteTransforms", &M::m_SpriteTransforms, kTarnicFieldPrivate);
    b.Field("ready", &M::m_Ready, kTarnicFieldPrivate);
    TarnicAddConstructor<M>(b);
    TARNIC_METHOD(b, M, Init);
    TARNIC_METHOD(b, M, Reset);
    TARNIC_METHOD(b, M, Show);
    TARNIC_METHOD(b, M, Hide);
    TARNIC_METHOD(b, M, IsVisible);
    TARNIC_METHOD(b, M, IsShown);
    TARNIC_METHOD(b, M, SetValue);
    TARNIC_METHOD(b, M, GetValue);
    TARNIC_METHOD(b, M, SetDividers);
})
