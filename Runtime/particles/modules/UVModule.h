// UVModule: texture sheet animation. At render time it writes each particle's position in
// the sheet (0 <= f < 1) into the renderer's frame buffer; the renderer turns it into the
// tile of a tilesX by tilesY grid read row by row from the top left. Keeps no particle state.
#pragma once

#include <cstdint>

#include "Runtime/particles/modules/ParticleSystemModule.h"
#include "Runtime/particles/values/MinMaxCurve.h"

class ParticleArrays;

class UVModule : public ParticleSystemModule
{
public:
    // The renderer packs each tile count into 14 bits.
    static constexpr int32_t kMaxTiles = 16383;
    static constexpr uint32_t kStartFrameOffset = 0x56B3DBB0u;
    static constexpr uint32_t kFrameOverTimeOffset = 0x13740583u;
    static constexpr uint32_t kRandomRowOffset = 0xAF502044u;

    static const char* GetTypeString() { return "UVModule"; }
    UVModule();

    // frames[0, count): the sheet position of each particle.
    void Update(const ParticleArrays& particles, float* frames, uint64_t count) const;
    // animationType 0..1, tiles 1..16383, cycles a whole number of at least 1, rowIndex a
    // row of the sheet, the two curves' scalars 0..0.9999 (forms rebuilt).
    void CheckConsistency();

    // "enabled", "frameOverTime", "startFrame", "tilesX", "tilesY", "animationType",
    // "rowIndex", "cycles", "uvChannelMask", "randomRow" (aligned).
    VORLA_DECLARE_PARTICLE_TRANSFER

    MinMaxCurve frameOverTime;
    MinMaxCurve startFrame;
    int32_t tilesX;
    int32_t tilesY;
    int32_t animationType; // 0 whole sheet, 1 single row
    int32_t rowIndex;
    float cycles;
    bool randomRow;
    int32_t uvChannelMask;

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};
