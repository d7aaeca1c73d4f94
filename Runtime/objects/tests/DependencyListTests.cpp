// Dependency lists: links both ways, single-target nodes, unlinking from either side (with
// the moved entries' back links kept right) and the change notification.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/objects/DependencyList.h"

namespace {

struct Owner
{
    int changes = 0;
    static void Changed(void* owner) { ++static_cast<Owner*>(owner)->changes; }
};

// Every entry's back link points at an entry that points back.
void ExpectConsistent(const DependencyList& list)
{
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const DependencyEntry& entry = list.GetEntry(i);
        if (entry.list != nullptr) {
            ASSERT_LT(entry.otherIndex, entry.list->GetCount());
            EXPECT_EQ(entry.list->GetEntry(entry.otherIndex).list, &list);
            EXPECT_EQ(entry.list->GetEntry(entry.otherIndex).otherIndex, i);
        } else {
            ASSERT_NE(entry.node, nullptr);
            EXPECT_EQ(entry.node->target, &list);
            EXPECT_EQ(entry.node->index, i);
        }
    }
}

} // namespace

TEST(DependencyList, ListsLinkBothWaysOnceAndNotifyTheOtherSide)
{
    Owner controllerOwner, a, b;
    DependencyList controller(&controllerOwner, &Owner::Changed);
    DependencyList first(&a, &Owner::Changed), second(&b, &Owner::Changed);
    AddDependency(first, controller);
    AddDependency(second, controller);
    AddDependency(controller, first); // already linked
    AddDependency(first, first);      // itself
    EXPECT_EQ(controller.GetCount(), 2u);
    EXPECT_EQ(first.GetCount(), 1u);
    ExpectConsistent(controller);
    ExpectConsistent(first);

    controller.NotifyChanged();
    EXPECT_EQ(a.changes, 1);
    EXPECT_EQ(b.changes, 1);
    EXPECT_EQ(controllerOwner.changes, 0);
    first.NotifyChanged();
    EXPECT_EQ(controllerOwner.changes, 1);

    // Clearing the first user leaves the second linked, its entry moved into the free place.
    ClearDependencies(first);
    EXPECT_EQ(first.GetCount(), 0u);
    ASSERT_EQ(controller.GetCount(), 1u);
    EXPECT_EQ(controller.GetEntry(0).list, &second);
    ExpectConsistent(controller);
    ExpectConsistent(second);
}

TEST(DependencyList, NodesMoveBetweenListsAndLeaveFromEitherSide)
{
    Owner a, b, c;
    DependencyList avatar, other;
    DependencyNode nodes[3];
    Owner* owners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        nodes[i].owner = owners[i];
        nodes[i].callback = &Owner::Changed;
        AddDependencyNode(avatar, nodes[i]);
    }
    ExpectConsistent(avatar);
    // Registering in another list takes the node out of the first.
    AddDependencyNode(other, nodes[0]);
    EXPECT_EQ(avatar.GetCount(), 2u);
    EXPECT_EQ(nodes[0].target, &other);
    ExpectConsistent(avatar);
    avatar.NotifyChanged();
    EXPECT_EQ(a.changes, 0);
    EXPECT_EQ(b.changes, 1);
    EXPECT_EQ(c.changes, 1);

    RemoveDependencyNode(nodes[1]);
    RemoveDependencyNode(nodes[1]); // in no list: nothing
    EXPECT_EQ(nodes[1].target, nullptr);
    ExpectConsistent(avatar);
    ClearDependencies(avatar);
    EXPECT_EQ(nodes[2].target, nullptr);
    // A list that goes unlinks its nodes.
    {
        DependencyList shortLived;
        AddDependencyNode(shortLived, nodes[2]);
    }
    EXPECT_EQ(nodes[2].target, nullptr);
    RemoveDependencyNode(nodes[0]);
}

TEST(DependencyList, AnOwnerMayUnlinkWhileBeingNotified)
{
    struct Unlinking
    {
        DependencyList list;
        int changes = 0;
        Unlinking() : list(this, &Unlinking::Changed) {}
        static void Changed(void* owner)
        {
            auto* self = static_cast<Unlinking*>(owner);
            ++self->changes;
            ClearDependencies(self->list);
        }
    };
    DependencyList controller;
    std::vector<Unlinking> users(3);
    for (Unlinking& user : users)
        AddDependency(user.list, controller);
    controller.NotifyChanged();
    for (const Unlinking& user : users)
        EXPECT_EQ(user.changes, 1);
    EXPECT_EQ(controller.GetCount(), 0u);
}

TEST(DependencyList, AListThatGoesTellsTheLinkedOwnersFirstWhicheverSideLinked)
{
    // An owner told while the list is still linked to it; linking again then is undone too.
    struct Watcher
    {
        DependencyList list;
        DependencyList* relinkTo = nullptr;
        int changes = 0;
        size_t linkedWhenTold = 0;
        Watcher() : list(this, &Watcher::Changed) {}
        static void Changed(void* owner)
        {
            auto* self = static_cast<Watcher*>(owner);
            ++self->changes;
            self->linkedWhenTold = self->list.GetCount();
            if (self->relinkTo != nullptr)
                AddDependency(self->list, *self->relinkTo);
        }
    };
    for (const bool userFirst : {true, false}) {
        SCOPED_TRACE(userFirst ? "AddDependency(user, asset)" : "AddDependency(asset, user)");
        Watcher user, other, assetOwner;
        Owner nodeOwner;
        DependencyNode node;
        node.owner = &nodeOwner;
        node.callback = &Owner::Changed;
        {
            DependencyList asset(&assetOwner, &Watcher::Changed);
            if (userFirst)
                AddDependency(user.list, asset);
            else
                AddDependency(asset, user.list);
            AddDependency(other.list, asset);
            AddDependencyNode(asset, node);
            other.relinkTo = &asset;
        }
        EXPECT_EQ(user.changes, 1);
        EXPECT_EQ(user.linkedWhenTold, 1u);
        EXPECT_EQ(other.changes, 1);
        EXPECT_EQ(nodeOwner.changes, 1);
        EXPECT_EQ(assetOwner.changes, 0);
        EXPECT_EQ(user.list.GetCount(), 0u);
        EXPECT_EQ(other.list.GetCount(), 0u);
        EXPECT_EQ(node.target, nullptr);

        // The user's side going tells the asset's owner the same way.
        DependencyList asset(&assetOwner, &Watcher::Changed);
        {
            Watcher shortLived;
            if (userFirst)
                AddDependency(shortLived.list, asset);
            else
                AddDependency(asset, shortLived.list);
        }
        EXPECT_EQ(assetOwner.changes, 1);
        EXPECT_EQ(assetOwner.linkedWhenTold, 0u);
        EXPECT_EQ(asset.GetCount(), 0u);
    }
}

TEST(DependencyList, ReleaseTellsAndUnlinksOnceAndLeavesTheListUsable)
{
    Owner user;
    DependencyList users(&user, &Owner::Changed), asset;
    AddDependency(users, asset);
    asset.Release();
    EXPECT_EQ(user.changes, 1);
    EXPECT_EQ(users.GetCount(), 0u);
    EXPECT_EQ(asset.GetCount(), 0u);
    // Released already: its destructor tells nobody again.
    asset.Release();
    EXPECT_EQ(user.changes, 1);
    AddDependency(users, asset);
    ExpectConsistent(asset);
    ClearDependencies(users);
}
