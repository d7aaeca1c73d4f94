#include "Runtime/particles/modules/ParticleModuleForms.h"

#include <limits>

#include "Runtime/foundation/geometry/AABBUtility.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/MinMaxAABB.h"
#include "Runtime/particles/ParticleArrays.h"

CurveForm ChooseAxesForm(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    if (x.minMaxState == kMinMaxConstant && y.minMaxState == kMinMaxConstant && z.minMaxState == kMinMaxConstant)
        return kCurveFormConstant;
    if (x.isOptimized && y.isOptimized && z.isOptimized)
        return x.UsesMinCurve() && y.UsesMinCurve() && z.UsesMinCurve() ? kCurveFormBlend : kCurveFormMax;
    return kCurveFormKeys;
}

SpeedCurveTime::SpeedCurveTime(float rangeMin, float rangeMax) : threshold(rangeMin)
{
    const SpeedRangeMapping mapping = MakeSpeedRangeMapping(rangeMin, rangeMax);
    scale = mapping.scale;
    offset = mapping.offset;
    step = !std::isfinite(scale) || !std::isfinite(offset);
}

float ParticleSpeed(const ParticleArrays& p, uint64_t i)
{
    const float vx = p.velocity[0][i] + p.animatedVelocity[0][i];
    const float vy = p.velocity[1][i] + p.animatedVelocity[1][i];
    const float vz = p.velocity[2][i] + p.animatedVelocity[2][i];
    return std::sqrt(vx * vx + vy * vy + vz * vz);
}

void IntegratedCurvePair::Build(const MinMaxCurve& curve, bool useOptimized, bool twice)
{
    piecewise = !useOptimized;
    if (useOptimized) {
        maxTwo = curve.maxForm;
        minTwo = curve.minForm;
        if (twice) {
            maxTwo.DoubleIntegrate();
            minTwo.DoubleIntegrate();
        } else {
            maxTwo.Integrate();
            minTwo.Integrate();
        }
        return;
    }
    curve.BuildPiecewise(maxPiece, minPiece);
    if (twice) {
        maxPiece.DoubleIntegrate();
        minPiece.DoubleIntegrate();
    } else {
        maxPiece.Integrate();
        minPiece.Integrate();
    }
}

float IntegratedCurvePair::Integral(float t, float r) const
{
    if (piecewise)
        return (1.0f - r) * minPiece.EvaluateIntegral(t) + r * maxPiece.EvaluateIntegral(t);
    return (1.0f - r) * minTwo.EvaluateIntegral(t) + r * maxTwo.EvaluateIntegral(t);
}

float IntegratedCurvePair::DoubleIntegral(float t, float r) const
{
    if (piecewise)
        return (1.0f - r) * minPiece.EvaluateDoubleIntegral(t) + r * maxPiece.EvaluateDoubleIntegral(t);
    return (1.0f - r) * minTwo.EvaluateDoubleIntegral(t) + r * maxTwo.EvaluateDoubleIntegral(t);
}

void MakeDisplacementBox(Vector3f& minimum, Vector3f& maximum, const FloatRange (&ranges)[3], float scale,
                         bool inWorldSpace, const Matrix4x4f& worldToLocal)
{
    for (int axis = 0; axis < 3; ++axis) {
        minimum[axis] = ranges[axis].min * scale;
        maximum[axis] = ranges[axis].max * scale;
    }
    if (!inWorldSpace)
        return;
    Matrix4x4f rotation = worldToLocal;
    rotation.m_Data[12] = rotation.m_Data[13] = rotation.m_Data[14] = 0.0f;
    MinMaxAABB out;
    TransformAABBByCorners(MinMaxAABB(minimum, maximum), rotation, out);
    minimum = out.m_Min;
    maximum = out.m_Max;
}
