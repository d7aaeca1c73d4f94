#include "Runtime/animation/runtime/ValueNameTable.h"

#include <cstring>

#include "Runtime/foundation/hash/CRC32.h"

namespace velmora::animation {

namespace {

const char* const kValueNames[kValueNameCount] = {
    "T",
    "Q",
    "S",
    "A",
    "B",
    "C",
    "D",
    "E",
    "X",
    "Y",
    "Z",
    "W",
    "Result",
    "Min",
    "Max",
    "Value",
    "MinMin",
    "MinMax",
    "MaxMin",
    "MaxMax",
    "In",
    "Out",
    "RangeA",
    "RangeB",
    "RangeC",
    "RangeD",
    "RangeE",
    "WeightA",
    "WeightB",
    "WeightC",
    "WeightD",
    "WeightE",
    "OutA",
    "OutB",
    "OutC",
    "OutD",
    "OutE",
    "Num",
    "Den",
    "Rem",
    "DampTime",
    "DeltaTime",
    "PreviousValue",
    "GravityWeight",
    "SrcRefX",
    "DstRefX",
    "SrcPivotX",
    "DstPivotX",
    "RefWeight",
    "PivotWeight",
    "XI",
    "XO",
    "Condition",
    "StateTime",
    "StateSpeed",
    "StateExitTime",
    "DoTransition",
    "NextStateStartTime",
    "TransitionDuration",
    "TransitionOffset",
    "TransitionStartTime",
    "StateMachineWeight",
    "TransitionTime",
    "BlendWeight",
    "StateWeight",
    "StabilizeFeet",
    "RootX",
    "LeftFoot.WeightT",
    "LeftFoot.WeightR",
    "RightFoot.WeightT",
    "RightFoot.WeightR",
    "ComputeSource",
    "LookAt",
    "LeftFootX",
    "RightFootX",
    "LeftFootSpeedT",
    "LeftFootSpeedQ",
    "RightFootSpeedT",
    "RightFootSpeedQ",
    "LeftFootStableT",
    "LeftFootStableQ",
    "RightFootStableT",
    "RightFootStableQ",
    "RootSpeedT",
    "RootSpeedQ",
    "RootStableT",
    "RootStableQ",
    "LeftFootProjX",
    "RightFootProjX",
    "PlantFeet",
    "LeftFootSafeX",
    "RightFootSafeX",
    "PositionX",
    "PositionY",
    "PositionZ",
    "QuaternionX",
    "QuaternionY",
    "QuaternionZ",
    "QuaternionW",
    "ScaleX",
    "ScaleY",
    "ScaleZ",
    "DynamicCurve",
};

ValueNameTable BuildTable()
{
    ValueNameTable table;
    for (ValueNameEntry& entry : table.entries)
        entry = ValueNameEntry{0, nullptr};
    for (int i = 0; i < kValueNameCount; ++i) {
        const char* name = kValueNames[i];
        table.entries[i] = ValueNameEntry{CRC32Finish(CRC32Update(CRC32Begin(), name, std::strlen(name))), name};
    }
    return table;
}

} // namespace

const ValueNameTable& GetValueNameTable()
{
    // A function-local static: the first caller builds it, concurrent first callers wait.
    static const ValueNameTable s_Table = BuildTable();
    return s_Table;
}

uint32_t GetValueNameId(int32_t index)
{
    if (index < 0 || index >= kValueNameCount)
        return 0;
    return GetValueNameTable().entries[index].id;
}

} // namespace velmora::animation
