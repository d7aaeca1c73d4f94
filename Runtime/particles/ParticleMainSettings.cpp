#include "Runtime/particles/ParticleMainSettings.h"

#include "Runtime/serialization/transfer/ObjectTransfer.h"

ParticleMainSettings::ParticleMainSettings()
    : lengthInSec(5.0f), speed(1.0f), randomSeed(0), autoRandomSeed(true), looping(true), prewarm(false),
      playOnAwake(true), moveWithTransform(true), scalingMode(kParticleScalingLocal)
{
    startDelay.scalar = 0.0f;
    startDelay.BuildOptimized();
}

void ParticleMainSettings::CheckConsistency()
{
    // Written so that NaN ends at the lower bound.
    lengthInSec = lengthInSec > kMinLength ? lengthInSec : kMinLength;
    lengthInSec = lengthInSec < kMaxLength ? lengthInSec : kMaxLength;
    startDelay.scalar = startDelay.scalar > 0.0f ? startDelay.scalar : 0.0f;
    startDelay.BuildOptimized();
    speed = speed > 0.0f ? speed : 0.0f;
    if (!looping) {
        prewarm = false;
    } else if (prewarm) {
        startDelay.minMaxState = kMinMaxConstant;
        startDelay.scalar = 0.0f;
        startDelay.BuildOptimized();
    }
}

template <class TransferFunction> void ParticleMainSettings::TransferFields(TransferFunction& transfer)
{
    constexpr bool kChecked = std::is_same_v<TransferFunction, CheckedReadTransfer>;
    if constexpr (TransferFunction::IsRemapping()) {
        transfer.Transfer(startDelay, "startDelay");
        return;
    }
    transfer.Transfer(lengthInSec, "lengthInSec");
    bool oldLayout = false;
    if constexpr (kChecked) {
        oldLayout = transfer.IsVersionAtMost(1);
        if (oldLayout) {
            // A plain float delay: it becomes the curve's scalar.
            float delay = startDelay.scalar;
            transfer.Transfer(delay, "startDelay");
            if (transfer.LastFieldWasRead()) {
                startDelay.scalar = delay;
                startDelay.BuildOptimized();
            }
        }
    }
    if (!oldLayout)
        transfer.Transfer(startDelay, "startDelay");
    transfer.Transfer(speed, "speed");
    transfer.Transfer(looping, "looping");
    transfer.Transfer(prewarm, "prewarm");
    transfer.Transfer(playOnAwake, "playOnAwake");
    transfer.Transfer(moveWithTransform, "moveWithTransform");
    transfer.Transfer(autoRandomSeed, "autoRandomSeed");
    transfer.Align();
    if (oldLayout)
        scalingMode = kParticleScalingShape;
    else
        transfer.Transfer(scalingMode, "scalingMode");

    int32_t seed = static_cast<int32_t>(randomSeed);
    transfer.Transfer(seed, "randomSeed");
    if constexpr (TransferFunction::IsReading()) {
        bool seedOnly = true;
        if constexpr (kChecked)
            seedOnly = !(transfer.IsVersionAtMost(3) && transfer.LastFieldWasRead());
        if (seedOnly) {
            randomSeed = static_cast<uint32_t>(seed);
        } else {
            // Before version 4 a stored seed of 0 meant "draw one at every start".
            randomSeed = static_cast<uint32_t>(seed);
            autoRandomSeed = seed == 0;
        }
    }
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(ParticleMainSettings)
