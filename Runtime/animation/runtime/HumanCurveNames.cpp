#include "Runtime/animation/runtime/HumanCurveNames.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "Runtime/animation/runtime/HumanNames.h"
#include "Runtime/foundation/hash/CRC32.h"

namespace velmora::human {

namespace {

// Zeroed static storage; filled once at the Animator's class set-up on the main thread.
struct HumanCurveNameTable
{
    char names[kHumanCurveCount][kHumanCurveNameSize];
    HumanCurveIdPair pairs[kHumanCurveCount];
    bool built;
};
HumanCurveNameTable s_Table;

// Joins the pieces into slot position with the slot's bound.
void SetName(int position, std::initializer_list<const char*> pieces)
{
    char* slot = s_Table.names[position];
    slot[0] = '\0';
    size_t length = 0;
    for (const char* piece : pieces) {
        const size_t room = kHumanCurveNameSize - 1 - length;
        const size_t n = std::min(std::strlen(piece), room);
        std::memcpy(slot + length, piece, n);
        length += n;
        slot[length] = '\0';
    }
    slot[kHumanCurveNameSize - 1] = '\0';
}

const char* const kAxes[] = {".x", ".y", ".z"};
const char* const kQuatAxes[] = {".x", ".y", ".z", ".w"};

// bone + "T" + .x/.y/.z, then bone + "Q" + .x/.y/.z/.w from position.
void SetTransformNames(int position, const char* bone)
{
    for (int i = 0; i < 3; ++i)
        SetName(position + i, {bone, "T", kAxes[i]});
    for (int i = 0; i < 4; ++i)
        SetName(position + 3 + i, {bone, "Q", kQuatAxes[i]});
}

} // namespace

void BuildHumanCurveNameTable()
{
    if (s_Table.built)
        return;
    SetTransformNames(kHumanCurveMotion, "Motion");
    SetTransformNames(kHumanCurveRoot, "Root");
    static const int32_t kGoalBones[4] = {5, 6, 17, 18};
    for (int g = 0; g < 4; ++g)
        SetTransformNames(kHumanCurveFirstGoal + 7 * g, HumanBoneName(kGoalBones[g]));
    for (int m = 0; m < kBodyMuscleCount; ++m)
        SetName(kHumanCurveFirstMuscle + m, {BodyMuscleName(m)});
    for (int f = 0; f < kFingerCount; ++f) {
        for (int v = 0; v < kFingerDoFCount; ++v) {
            SetName(kHumanCurveLeftHand + 4 * f + v, {"LeftHand.", GetFingerName(f), ".", GetFingerDoFName(v)});
            SetName(kHumanCurveRightHand + 4 * f + v, {"RightHand.", GetFingerName(f), ".", GetFingerDoFName(v)});
        }
    }
    static const int32_t kTDoFBones[7] = {7, 8, 9, 1, 2, 11, 12};
    for (int t = 0; t < 7; ++t) {
        for (int i = 0; i < 3; ++i)
            SetName(kHumanCurveFirstTDoF + 3 * t + i, {HumanBoneName(kTDoFBones[t]), "TDOF", kAxes[i]});
    }
    for (int p = 0; p < kHumanCurveCount; ++p) {
        const char* name = s_Table.names[p];
        s_Table.pairs[p].m_Position = static_cast<uint32_t>(p);
        s_Table.pairs[p].m_Id = CRC32Finish(CRC32Update(CRC32Begin(), name, std::strlen(name)));
    }
    std::sort(std::begin(s_Table.pairs), std::end(s_Table.pairs), &CompareHumanCurveIds);
    s_Table.built = true;
}

bool IsHumanCurveNameTableBuilt()
{
    return s_Table.built;
}

bool CompareHumanCurveIds(const HumanCurveIdPair& a, const HumanCurveIdPair& b)
{
    return a.m_Id < b.m_Id;
}

const char* GetHumanCurveName(int32_t position)
{
    if (position < 0 || position >= kHumanCurveCount)
        return "";
    return s_Table.names[position];
}

const HumanCurveIdPair* GetHumanCurveIdPairs()
{
    return s_Table.pairs;
}

int32_t FindHumanCurvePosition(uint32_t id)
{
    if (!s_Table.built)
        return -1;
    const HumanCurveIdPair key{0, id};
    const HumanCurveIdPair* found =
        std::lower_bound(std::begin(s_Table.pairs), std::end(s_Table.pairs), key, &CompareHumanCurveIds);
    return found != std::end(s_Table.pairs) && found->m_Id == id ? static_cast<int32_t>(found->m_Position) : -1;
}

} // namespace velmora::human
