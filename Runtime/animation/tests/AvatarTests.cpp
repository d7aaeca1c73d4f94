// The avatar stand-in: its constant and whether it is human.
#include <gtest/gtest.h>

#include "Runtime/animation/Avatar.h"
#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/animation/testing/RecordFixtures.h"
#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/objects/testing/StandInClass.h"

namespace {

typedef StandIn<90, 130, Avatar> TestAvatar;

} // namespace

template <> const char* TestAvatar::s_Name = "Avatar";

TEST(Avatar, TheConstantAndTheHumanTestFollowWhatItHolds)
{
    EXPECT_EQ(Avatar::GetConstant(nullptr), nullptr);
    EXPECT_FALSE(Avatar::IsHuman(nullptr));

    velmora::memory::VelmoraAllocator alloc(kMemLabelAnimation);
    auto* avatar = static_cast<Avatar*>(TestAvatar::Produce(kMemLabelAnimation, kCreateUnregistered));
    EXPECT_EQ(Avatar::GetConstant(avatar), nullptr);
    EXPECT_FALSE(Avatar::IsHuman(avatar));

    velmora::animation::testing::AvatarFixture generic = velmora::animation::testing::CreateAvatarFixture(false, alloc);
    velmora::animation::testing::AvatarFixture human = velmora::animation::testing::CreateAvatarFixture(true, alloc);
    avatar->SetConstant(generic.constant);
    EXPECT_EQ(Avatar::GetConstant(avatar), generic.constant);
    EXPECT_FALSE(Avatar::IsHuman(avatar));
    avatar->SetConstant(human.constant);
    EXPECT_TRUE(Avatar::IsHuman(avatar));
    avatar->SetConstant(nullptr);
    DeleteObjectStorage(avatar);
    velmora::animation::testing::DestroyAvatarFixture(generic, alloc);
    velmora::animation::testing::DestroyAvatarFixture(human, alloc);
}
