#include "Runtime/particles/modules/UVModule.h"

UVModule::UVModule()
    : ParticleSystemModule(false), tilesX(1), tilesY(1), animationType(0), rowIndex(0), cycles(1.0f), randomRow(true),
      uvChannelMask(-1)
{
    frameOverTime.minMaxState = kMinMaxCurve;
    frameOverTime.scalar = 0.9999f;
    MakeLinearRampCurve(frameOverTime.maxCurve, frameOverTime.maxForm);
    MakeLinearRampCurve(frameOverTime.minCurve, frameOverTime.minForm);
    startFrame.SetConstant(0.0f);
}
