// Which vertex channel feeds which program input, as "Bind" lines and compiled sub-programs
// state it, and the filter that tells whether a "SubProgram" block is meant for the device
// in use.
#pragma once

#include <cstdint>

class ShaderErrors;

namespace ShaderDesc {
// Program inputs (targets): 0 vertex, 1 colour, 2 normal, 3 texture coordinate, 4-11 texture
// coordinates 0-7, 12-27 generic attributes 0-15. Sources are the vertex channels 0-7.
const int kChannelBindingTargetCount = 28;

struct ChannelBindings
{
    ChannelBindings();

    // Records source -> target. With `validate`, an invalid pair adds the error
    // "Invalid channel binding (source to target)" and is not recorded. Target -1 records
    // only the source; an unknown source (-1) sets bit 31 of `usedSources`.
    bool Bind(int32_t source, int32_t target, bool validate, ShaderErrors* errors);
    // Copies every bound target of `other`.
    void Merge(const ChannelBindings& other);

    int32_t sources[kChannelBindingTargetCount]; // by target; -1 unbound
    int32_t boundTargets;                        // bit per target that has a source
    int32_t usedSources;                         // bit per source channel in use
};

// Whether the sub-program whose "SubProgram" text is `platformText` (may be null) is for
// another device than the renderer `rendererCode`, or for another graphics tier.
bool IsSubProgramForOtherPlatform(int32_t rendererCode, const char* platformText);
} // namespace ShaderDesc
