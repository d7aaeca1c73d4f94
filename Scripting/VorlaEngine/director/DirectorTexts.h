// The fixed texts of the managed animation and director API: composite formats ({0}, {1})
// for VorlaString::Format where a text carries values.
#pragma once

namespace VorlaEngine {
namespace DirectorTexts {

constexpr const char* kAnimationStateNotLegacy =
    "AnimationEvent.animationState is only set for events fired by the legacy animation component";
constexpr const char* kNegativeInputIndex = "Playable input index must not be negative.";
constexpr const char* kInputIndexOutOfRange = "Playable input index {0} is out of range: the playable has {1} inputs.";
constexpr const char* kAddInputFailed = "AddInput failed: the input could not be connected.";
constexpr const char* kCreatedWithNew =
    "{0} cannot be created with new: create a {0} through Playables so that the {0} has a valid handle.";

} // namespace DirectorTexts
} // namespace VorlaEngine
