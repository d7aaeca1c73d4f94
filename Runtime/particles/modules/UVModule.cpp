#include "Runtime/particles/modules/UVModule.h"

#include <cmath>

#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/modules/ParticleModuleForms.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

namespace {

int32_t ClampInt(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

// A sheet position in [0, 1): curves with extreme keys may give NaN (drawn as the first
// tile) or, through rounding, 1 (the last tile).
float WithinSheet(float f)
{
    return f < 1.0f ? (f > 0.0f ? f : 0.0f) : (f >= 1.0f ? 0.99999994f : 0.0f);
}

void ClampFrameScalar(MinMaxCurve& curve)
{
    curve.scalar = ClampFloat(curve.scalar, 0.0f, 0.9999f);
    curve.BuildOptimized();
}

} // namespace

UVModule::UVModule()
    : ParticleSystemModule(false), tilesX(1), tilesY(1), animationType(0), rowIndex(0), cycles(1.0f), randomRow(true),
      uvChannelMask(-1)
{
    frameOverTime.minMaxState = kMinMaxCurve;
    frameOverTime.scalar = 0.9999f;
    MakeLinearRampCurve(frameOverTime.maxCurve, frameOverTime.maxForm);
    MakeLinearRampCurve(frameOverTime.minCurve, frameOverTime.minForm);
    // The ramp's forms are rebuilt with the scalar, so a new module evaluates 0.9999 at the
    // end of a particle's life through its optimized forms.
    frameOverTime.BuildOptimized();
    startFrame.SetConstant(0.0f);
}

void UVModule::Update(const ParticleArrays& p, float* frames, uint64_t count) const
{
    const float* age = p.agePercent.data();
    const uint32_t* seeds = p.randomSeed.data();
    // The fractional part of start + cycles · age value, so that the sheet repeats.
    auto sheetPosition = [&](uint64_t i, float w) {
        const float start = startFrame.Evaluate(0.0f, ParticleDraws<1>(seeds[i], kStartFrameOffset).r[0]);
        const float c = start + cycles * w;
        return c - std::floor(c);
    };
    if (animationType != 1) {
        WithCurveForm(ChooseCurveForm(frameOverTime), [&](auto form) {
            constexpr int kForm = decltype(form)::value;
            for (uint64_t i = 0; i < count; ++i)
                frames[i] = WithinSheet(sheetPosition(
                    i, EvaluateCurveFormFor<kForm>(frameOverTime, age[i] * 0.01f, seeds[i], kFrameOverTimeOffset)));
        });
        return;
    }
    // One row: the height of a row as a share of the sheet, the tile product taken in integers.
    const int64_t rows = tilesY > 0 ? tilesY : 1;
    const int64_t columns = tilesX > 0 ? tilesX : 1;
    const float h = (1.0f / static_cast<float>(columns * rows)) * static_cast<float>(columns);
    // A row set by script is not checked when stored: it is brought onto the sheet here.
    const int64_t row = rowIndex < 0 ? 0 : (rowIndex >= rows ? rows - 1 : rowIndex);
    const float fixedRowStart = h * std::floor(static_cast<float>(rows) * (h * static_cast<float>(row)));
    for (uint64_t i = 0; i < count; ++i) {
        const float c = sheetPosition(
            i, frameOverTime.Evaluate(age[i] * 0.01f, ParticleDraws<1>(seeds[i], kFrameOverTimeOffset).r[0]));
        // A draw of exactly 1 would pick the row below the sheet: it takes the last row.
        const float lastRow = static_cast<float>(rows - 1);
        const float randomRowIndex =
            std::floor(static_cast<float>(rows) * ParticleDraws<1>(seeds[i], kRandomRowOffset).r[0]);
        const float rowStart = randomRow ? h * (randomRowIndex < lastRow ? randomRowIndex : lastRow) : fixedRowStart;
        frames[i] = WithinSheet((1.0f - c) * rowStart + c * (rowStart + h));
    }
}

void UVModule::CheckConsistency()
{
    animationType = ClampInt(animationType, 0, 1);
    tilesX = ClampInt(tilesX, 1, kMaxTiles);
    tilesY = ClampInt(tilesY, 1, kMaxTiles);
    cycles = std::trunc(cycles);
    cycles = cycles >= 1.0f ? (cycles < 1e9f ? cycles : 1e9f) : 1.0f;
    rowIndex = ClampInt(rowIndex, 0, tilesY - 1);
    ClampFrameScalar(frameOverTime);
    ClampFrameScalar(startFrame);
}

template <class TransferFunction> void UVModule::TransferFields(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
        return; // the curves hold no object references
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(frameOverTime, "frameOverTime");
    transfer.Transfer(startFrame, "startFrame");
    transfer.Transfer(tilesX, "tilesX");
    transfer.Transfer(tilesY, "tilesY");
    transfer.Transfer(animationType, "animationType");
    transfer.Transfer(rowIndex, "rowIndex");
    transfer.Transfer(cycles, "cycles");
    transfer.Transfer(uvChannelMask, "uvChannelMask");
    transfer.Transfer(randomRow, "randomRow");
    transfer.Align();
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(UVModule)
