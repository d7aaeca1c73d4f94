// The 155 curve names of a humanoid clip in their fixed order (motion, root, the four goals,
// the body muscles, the finger values of both hands, the translation degrees of freedom),
// and the table of their CRC-32 ids sorted by id.
#pragma once

#include <cstdint>

namespace velmora::human {

enum
{
    kHumanCurveCount = 155,
    kHumanCurveNameSize = 128,
    kHumanCurveMotion = 0,
    kHumanCurveRoot = 7,
    kHumanCurveFirstGoal = 14,
    kHumanCurveFirstMuscle = 42,
    kHumanCurveLeftHand = 94,
    kHumanCurveRightHand = 114,
    kHumanCurveFirstTDoF = 134,
};

struct HumanCurveIdPair
{
    uint32_t m_Position;
    uint32_t m_Id;
};

// Fills the names, their ids and the sorted pairs; a second call keeps the table built.
void BuildHumanCurveNameTable();
bool IsHumanCurveNameTableBuilt();
bool CompareHumanCurveIds(const HumanCurveIdPair& a, const HumanCurveIdPair& b);

// Empty before the table is built or outside 0-154.
const char* GetHumanCurveName(int32_t position);
// kHumanCurveCount pairs sorted by id.
const HumanCurveIdPair* GetHumanCurveIdPairs();
// The position of the curve name with this CRC-32 id, -1 when none (or not built).
int32_t FindHumanCurvePosition(uint32_t id);

} // namespace velmora::human
