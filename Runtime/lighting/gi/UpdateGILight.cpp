#include "Runtime/lighting/gi/UpdateGILight.h"

#include <cmath>
#include <cstring>

#include "Runtime/foundation/math/ColorSpaceConversion.h"
#include "Runtime/lighting/ForwardLights.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/gi/HLRTManager.h"
#include "Runtime/serialization/transfer/Hash128.h"

void GetGILightDirection(const Light& light, float out[4])
{
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    const SharedLightData& data = light.GetLightData();
    if (data.m_Type == kLightPoint)
        return;
    const Vector3f axis = data.localToWorld.GetAxisZ();
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (length > 0.0f) {
        out[0] = axis.x / length;
        out[1] = axis.y / length;
        out[2] = axis.z / length;
    }
}

void GetGILightColor(const Light& light, float out[4])
{
    const SharedLightData& data = light.GetLightData();
    const float scale = data.m_Intensity * light.GetBounceIntensity();
    out[0] = GammaToLinearSpace(data.m_Color.r * scale);
    out[1] = GammaToLinearSpace(data.m_Color.g * scale);
    out[2] = GammaToLinearSpace(data.m_Color.b * scale);
    out[3] = data.m_Color.a * scale;
}

void BuildLightFalloffTable(Enlighten::LightFalloffTable& table)
{
    table = Enlighten::GetDefaultFalloffTable();
    table.values[0] = 0.0f;
    table.values[1] = 0.0f;
    for (int i = 2; i < 15; ++i) {
        const float d = Enlighten::kFalloffSampleDistances[i];
        table.values[i] = LightAttenuation(d * d);
    }
}

const Enlighten::LightFalloffTable& GetLightFalloffTable()
{
    static const Enlighten::LightFalloffTable table = [] {
        Enlighten::LightFalloffTable built;
        BuildLightFalloffTable(built);
        return built;
    }();
    return table;
}

namespace {
// The header and tail every record shares.
template <class Record> void FillCommon(Record& record, int32_t kind, const Hash128& hash, uint8_t distant)
{
    record.m_Header.m_Kind = kind;
    std::memcpy(record.m_Tail.m_Id, hash.bytes, 16);
    record.m_Tail.m_IsDistant = distant;
    record.m_Tail.m_Enabled = 1;
    record.m_Tail.m_Channel = 0;
    record.m_Tail.m_Weight = 1;
}
} // namespace

bool MakeGILightRecord(const Hash128& hash, const Light& light, GILightRecord& record)
{
    record.kind = -1;
    const SharedLightData& data = light.GetLightData();
    static const int32_t kKinds[3] = {Enlighten::kSpotLight, Enlighten::kDirectionalLight, Enlighten::kPointLight};
    if (data.m_Type < 0 || data.m_Type > 2 || light.GetBounceIntensity() == 0.0f)
        return false;
    const int32_t kind = kKinds[data.m_Type];
    const Vector3f position = data.localToWorld.GetPosition();
    float direction[4];
    float colour[4];
    GetGILightDirection(light, direction);
    GetGILightColor(light, colour);
    const float positionW[4] = {position.x, position.y, position.z, 1.0f};
    const float* falloff = GetLightFalloffTable().values;
    record.kind = kind;
    if (kind == Enlighten::kSpotLight) {
        Enlighten::Spotlight& spot = record.spot;
        spot = Enlighten::Spotlight();
        std::memcpy(spot.m_Position, positionW, sizeof(positionW));
        std::memcpy(spot.m_Direction, direction, sizeof(direction));
        std::memcpy(spot.m_Colour, colour, sizeof(colour));
        spot.m_Range = data.m_Range;
        spot.m_OuterAngle = data.m_SpotAngle / 360.0f * 2.0f * 3.1415927f;
        spot.m_InnerAngle = 2.0f * std::atan(std::tan(spot.m_OuterAngle / 2.0f) * 0.71875f);
        spot.m_Falloff = falloff;
        FillCommon(spot, kind, hash, 0);
    } else if (kind == Enlighten::kPointLight) {
        Enlighten::PointLight& point = record.point;
        point = Enlighten::PointLight();
        std::memcpy(point.m_Position, positionW, sizeof(positionW));
        std::memcpy(point.m_Colour, colour, sizeof(colour));
        point.m_Range = data.m_Range;
        point.m_Falloff = falloff;
        FillCommon(point, kind, hash, 0);
    } else {
        Enlighten::DirectionalLight& directional = record.directional;
        directional = Enlighten::DirectionalLight();
        std::memcpy(directional.m_Direction, direction, sizeof(direction));
        std::memcpy(directional.m_Colour, colour, sizeof(colour));
        directional.m_Cascade = -1;
        FillCommon(directional, kind, hash, 1);
    }
    return true;
}

bool UpdateGILight(const Hash128& hash, const Light* light, HLRTManager* manager)
{
    if (manager == nullptr || light == nullptr)
        return false;
    GILightRecord record;
    if (!MakeGILightRecord(hash, *light, record))
        return false;
    Enlighten::CpuWorker& worker = *manager->GetWorker();
    switch (record.kind) {
    case Enlighten::kSpotLight:
        worker.Post<Enlighten::UpdateLightCommandGeneric<Enlighten::Spotlight>>(record.spot);
        break;
    case Enlighten::kPointLight:
        worker.Post<Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>>(record.point);
        break;
    default:
        worker.Post<Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>>(record.directional);
        break;
    }
    return true;
}
