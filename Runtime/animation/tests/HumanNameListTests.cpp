// The human name lists the Animator class builds: muscles and bones with their finger parts.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/animation/HumanNameLists.h"
#include "Runtime/animation/runtime/HumanNames.h"

TEST(HumanNameLists, MusclesAndBonesWithTheirFingerPartsInOrder)
{
    // The Animator's class set-up built them: start from none.
    ASSERT_NE(GetHumanMuscleNames(), nullptr);
    ReleaseHumanNameLists();
    EXPECT_EQ(GetHumanMuscleNames(), nullptr);
    BuildHumanNameLists();
    const dynamic_array<EngineString>* muscles = GetHumanMuscleNames();
    const dynamic_array<EngineString>* bones = GetHumanBoneNames();
    ASSERT_TRUE(muscles != nullptr && bones != nullptr);
    ASSERT_EQ(muscles->size(), 92u);
    ASSERT_EQ(bones->size(), 54u);
    EXPECT_STREQ((*muscles)[0].c_str(), "Spine Front-Back");
    EXPECT_STREQ((*muscles)[51].c_str(), "Right Hand In-Out");
    EXPECT_STREQ((*muscles)[52].c_str(), "Left Thumb 1 Stretched");
    EXPECT_STREQ((*muscles)[57].c_str(), "Left Index Spread");
    EXPECT_STREQ((*muscles)[72].c_str(), "Right Thumb 1 Stretched");
    EXPECT_STREQ((*muscles)[91].c_str(), "Right Little 3 Stretched");
    EXPECT_STREQ((*bones)[0].c_str(), "Hips");
    EXPECT_STREQ((*bones)[23].c_str(), "Jaw");
    EXPECT_STREQ((*bones)[24].c_str(), "Left Thumb Proximal");
    EXPECT_STREQ((*bones)[39].c_str(), "Right Thumb Proximal");
    EXPECT_STREQ((*bones)[53].c_str(), "Right Little Distal");
    // A second build keeps the lists.
    BuildHumanNameLists();
    EXPECT_EQ(GetHumanMuscleNames(), muscles);
    ReleaseHumanNameLists();
    EXPECT_EQ(GetHumanMuscleNames(), nullptr);
    EXPECT_EQ(GetHumanBoneNames(), nullptr);
    ReleaseHumanNameLists();

    EXPECT_STREQ(velmora::human::HumanBoneName(8), "Chest");
    EXPECT_STREQ(velmora::human::BodyMuscleName(3), "Chest Front-Back");
    EXPECT_STREQ(velmora::human::GetPhalangeName(1), "Intermediate");
    EXPECT_EQ(velmora::human::HumanBoneName(24), nullptr);
    EXPECT_EQ(velmora::human::GetFingerName(-1), nullptr);
}
