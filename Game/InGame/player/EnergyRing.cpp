#include "Game/InGame/player/EnergyRing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/OrbitRing.h"
#include "Game/InGame/panels/RendererTints.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/Object.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Mathf;
using VorlaEngine::Mesh;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {

template <class T> bool RingPart(const Ref<T>& object)
{
    return VorlaEngine::Object::op_Implicit(object);
}

// The level colours, the ships' full-ring colours and their empty-ring colours.
Color RingLevelColor(int32_t level)
{
    return DirectionTable::GetStatics().levelColors[level];
}

bool RingReduced()
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    return control && control->lowQuality;
}

const Vector3 kOrbAxis(0, 0, -1);

} // namespace

EnergyRing::EnergyRing()
    : m_OrbsShown(false), m_Settled(true), m_Fill(0), m_FillVelocity(0), m_TargetFill(0), m_DropFill(0),
      m_Color(1, 1, 1, 1), m_FromColor(1, 1, 1, 1), m_ToColor(1, 1, 1, 1), m_MarkerBase(0, 1, 0),
      m_SmoothTime(kSmoothTime), m_ShownLevel(0), m_Level(0), m_MaxColor(1, 1, 1, 1), m_PulseTime(0), m_Ready(false)
{
}

bool EnergyRing::HasPieces()
{
    bool orbs = m_Orbs && m_Orbs->get_Length() == kOrbCount;
    for (int32_t i = 0; orbs && i < kOrbCount; ++i)
        orbs = RingPart(m_Orbs[i]);
    Ref<VorlaEngine::MeshFilter> filter =
        RingPart(m_MeshHolder) ? m_MeshHolder->GetComponent<VorlaEngine::MeshFilter>() : nullptr;
    if (orbs && RingPart(m_Tint) && RingPart(m_EndMarker) && RingPart(m_OrbsClockwise) && RingPart(m_OrbsCounter) &&
        RingPart(filter) && RingPart(filter->get_sharedMesh()) && RingPart(m_OrbitRing))
        return true;
    VorlaEngine::Debug::LogError(
        tarnic_string_new("EnergyRing: the tint, a mesh holder with a mesh, the end marker, four orbs under two "
                          "parents and an orbit ring in the children are needed; the ring draws nothing"),
        this);
    return false;
}

void EnergyRing::Init(int32_t shipType)
{
    const DirectionTable::Statics& table = DirectionTable::GetStatics();
    const int32_t ship = shipType == 1 ? 1 : 0;
    m_MaxColor = table.ringColors[ship];
    m_OrbitRing = GetComponentInChildren<OrbitRing>(true);
    m_Ready = HasPieces();
    if (!m_Ready)
        return;
    m_Tint->Init();
    m_MarkerTransform = m_EndMarker->get_transform();
    m_MarkerBase = m_MarkerTransform->get_localPosition();
    m_OrbitRing->Init();

    Ref<VorlaEngine::MeshFilter> filter = m_MeshHolder->GetComponent<VorlaEngine::MeshFilter>();
    Ref<Mesh> shared = filter->get_sharedMesh();
    m_RingMesh = TarnicNew<Mesh>();
    m_RingMesh->set_vertices(shared->get_vertices());
    m_RingMesh->set_uv(shared->get_uv());
    m_RingMesh->set_triangles(shared->GetIndices(0));
    const int32_t n = m_RingMesh->get_vertexCount();

    m_LevelVertexColors = Array<Ref<Array<Color>>>::New(kLevels);
    const Color empty = table.ringEmptyColors[ship];
    for (int32_t k = 0; k < kLevels; ++k) {
        Ref<Array<Color>> colors = Array<Color>::New(n);
        Color lit = RingLevelColor(k);
        lit.a = 1;
        const int32_t litCount = (n / kFullLevel) * k;
        for (int32_t j = 0; j < n; ++j)
            colors[j] = j < litCount ? lit : empty;
        m_LevelVertexColors[k] = colors;
    }
    m_RingMesh->set_colors(m_LevelVertexColors[0]);
    m_RingMesh->MarkDynamic();
    m_RingMesh->UploadMeshData(false);
    filter->set_sharedMesh(m_RingMesh);
    m_BombVertexColors = Array<Color>::New(n);
    for (int32_t j = 0; j < n; ++j)
        m_BombVertexColors[j] = Color(0, 0, 0, 1);
    Reset();
}

void EnergyRing::SetMeshColors(int32_t level, bool bomb)
{
    if (m_Ready)
        m_RingMesh->set_colors(bomb ? m_BombVertexColors : m_LevelVertexColors[level]);
}

void EnergyRing::ShowOrbs(bool shown)
{
    m_OrbsShown = shown;
    if (!m_Ready)
        return;
    m_OrbsClockwise->set_localRotation(Quaternion::get_identity());
    m_OrbsCounter->set_localRotation(Quaternion::get_identity());
    m_EndMarker->set_enabled(false);
    for (int32_t i = 0; i < kOrbCount; ++i)
        m_Orbs[i]->set_enabled(shown);
}

void EnergyRing::Reset()
{
    m_OrbsShown = false;
    m_Settled = true;
    m_Fill = m_FillVelocity = m_TargetFill = 0;
    m_Color = m_FromColor = m_ToColor = RingLevelColor(0);
    m_PulseTime = 0;
    m_ShownLevel = m_Level = 0;
    m_SmoothTime = kSmoothTime;
    if (!m_Ready)
        return;
    m_Tint->Set(0, m_Color);
    m_MarkerTransform->set_localPosition(m_MarkerBase);
    SetMeshColors(0, false);
    for (int32_t i = 0; i < kOrbCount; ++i)
        m_Orbs[i]->set_color(m_Color);
    m_OrbitRing->Reset(!RingReduced());
    ShowOrbs(false);
}

void EnergyRing::SetLevel(int32_t level, bool bombRunning, float energyInLevels)
{
    level = std::clamp(level, 0, kFullLevel);
    m_Settled = false;
    m_TargetFill = level == kFullLevel ? 1.0f : std::fmod(energyInLevels, 1.0f);
    m_SmoothTime = m_Level - m_ShownLevel < 2 ? kSmoothTime : kQuickSmoothTime;
    if (level == m_Level)
        return;
    if (level < m_Level) {
        m_FromColor = m_Color;
        m_ToColor = RingLevelColor(level);
        m_DropFill = m_Fill;
        m_FillVelocity = 0;
        m_ShownLevel = level;
        if (m_Ready)
            m_OrbitRing->Stop(false);
        ShowOrbs(false);
        SetMeshColors(level, bombRunning);
    } else {
        if (!bombRunning)
            SetMeshColors(level, false);
        if (m_Ready) {
            if (level == kFullLevel)
                m_OrbitRing->Start();
            else
                m_OrbitRing->Stop(false);
        }
    }
    m_Level = level;
}

void EnergyRing::RefreshColors()
{
    SetMeshColors(m_Level, false);
}

void EnergyRing::StepFill(float dt)
{
    const float goal = m_ShownLevel < m_Level ? 1.0f : m_Level < m_ShownLevel ? 0.0f : m_TargetFill;
    MathUtil::SmoothDamp(m_Fill, m_FillVelocity, goal, m_SmoothTime, dt, std::numeric_limits<float>::infinity());
    if (std::fabs(m_Fill - goal) < kSettle) {
        m_Settled = true;
        m_Fill = goal;
        m_FillVelocity = 0;
        m_Color = m_ToColor;
        if (goal == 1.0f) {
            if (m_ShownLevel == kFullLevel) {
                ShowOrbs(true);
            } else {
                ++m_ShownLevel;
                if (m_Level >= m_ShownLevel) {
                    // The next turn, from the start of the ring in the next level's colour.
                    m_Fill = -1;
                    m_FromColor = m_ToColor;
                    if (m_ShownLevel == kFullLevel) {
                        m_ToColor = m_MaxColor;
                        m_SmoothTime += kQuickSmoothTime;
                    } else {
                        m_ToColor = RingLevelColor(m_ShownLevel);
                    }
                    m_Settled = false;
                }
            }
        } else if (goal == 0.0f) {
            m_ShownLevel = m_Level;
            m_Settled = false;
        }
    }
    if (!m_Ready)
        return;
    const bool lit = std::fabs(m_Fill) > kSettle;
    m_EndMarker->set_enabled(!m_OrbsShown && lit);
    m_Orbs[0]->set_enabled(lit);
    m_Orbs[1]->set_enabled(std::fabs(m_Fill) >= 0.5f);
    if (m_Fill < 0)
        m_Color = Color::Lerp(m_FromColor, m_ToColor, Mathf::Clamp01(m_Fill + 1));
    else if (m_FillVelocity < 0)
        m_Color = Color::Lerp(m_FromColor, m_ToColor, m_DropFill > 0 ? 1 - m_Fill / m_DropFill : 1.0f);
    m_Tint->Set(m_Fill, m_Color);
    m_MarkerTransform->set_localPosition(
        Quaternion::op_Multiply(Quaternion::AngleAxis(360 * m_Fill, kOrbAxis), m_MarkerBase));
}

void EnergyRing::Update(float dt)
{
    if (m_Ready)
        m_OrbitRing->Update(dt);
    if (m_OrbsShown) {
        if (m_Ready) {
            m_OrbsClockwise->set_localRotation(Quaternion::op_Multiply(
                m_OrbsClockwise->get_localRotation(), Quaternion::AngleAxis(kOrbSpeed * dt, kOrbAxis)));
            m_OrbsCounter->set_localRotation(Quaternion::op_Multiply(m_OrbsCounter->get_localRotation(),
                                                                     Quaternion::AngleAxis(-kOrbSpeed * dt, kOrbAxis)));
        }
    } else if (!m_Settled) {
        StepFill(dt);
    }
    m_PulseTime += kPulseRate * dt;
    if (!m_Ready)
        return;
    const Color pulse = Color::Lerp(m_Color, Color(1, 1, 1, 1), Mathf::PingPong(m_PulseTime, 0.2f) + 0.1f);
    m_EndMarker->set_color(pulse);
    for (int32_t i = 0; i < kOrbCount; ++i)
        m_Orbs[i]->set_color(pulse);
}

} // namespace Game::InGame

using Game::InGame::EnergyRing;

TARNIC_DEFINE_CLASS(Game::InGame::EnergyRing, "Game.InGame", "EnergyRing", [](TarnicClassBuilder& b) {
    typedef EnergyRing E;
    b.Field("tint", &E::m_Tint);
    b.Field("meshHolder", &E::m_MeshHolder);
    b.Field("endMarker", &E::m_EndMarker);
    b.Field("orbs", &E::m_Orbs);
    b.Field("orbsClockwise", &E::m_OrbsClockwise);
    b.Field("orbsCounter", &E::m_OrbsCounter);
    b.Field("orbsShown", &E::m_OrbsShown, kTarnicFieldPrivate);
    b.Field("settled", &E::m_Settled, kTarnicFieldPrivate);
    b.Field("fill", &E::m_Fill, kTarnicFieldPrivate);
    b.Field("fillVelocity", &E::m_FillVelocity, kTarnicFieldPrivate);
    b.Field("targetFill", &E::m_TargetFill, kTarnicFieldPrivate);
    b.Field("dropFill", &E::m_DropFill, kTarnicFieldPrivate);
    b.Field("color", &E::m_Color, kTarnicFieldPrivate);
    b.Field("fromColor", &E::m_FromColor, kTarnicFieldPrivate);
    b.Field("toColor", &E::m_ToColor, kTarnicFieldPrivate);
    b.Field("markerBase", &E::m_MarkerBase, kTarnicFieldPrivate);
    b.Field("markerTransform", &E::m_MarkerTransform, kTarnicFieldPrivate);
    b.Field("smoothTime", &E::m_SmoothTime, kTarnicFieldPrivate);
    b.Field("ringMesh", &E::m_RingMesh, kTarnicFieldPrivate);
    b.Field("levelVertexColors", &E::m_LevelVertexColors, kTarnicFieldPrivate);
    b.Field("bombVertexColors", &E::m_BombVertexColors, kTarnicFieldPrivate);
    b.Field("shownLevel", &E::m_ShownLevel, kTarnicFieldPrivate);
    b.Field("level", &E::m_Level, kTarnicFieldPrivate);
    b.Field("maxColor", &E::m_MaxColor, kTarnicFieldPrivate);
    b.Field("orbitRing", &E::m_OrbitRing, kTarnicFieldPrivate);
    b.Field("pulseTime", &E::m_PulseTime, kTarnicFieldPrivate);
    b.Field("ready", &E::m_Ready, kTarnicFieldPrivate);
    TarnicAddConstructor<E>(b);
    TARNIC_METHOD(b, E, Init);
    TARNIC_METHOD(b, E, Reset);
    TARNIC_METHOD(b, E, SetLevel);
    TARNIC_METHOD(b, E, RefreshColors);
})
