#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "geometry/GeometryTestSupport.h"
#include "geometry/Octree.h"
#include "math/Box.h"

using namespace velmur;
using velmur::test::P;

namespace {

std::vector<int> values(Octree<int>& tree) {
    std::list<int> out;
    tree.getList(out);
    return {out.begin(), out.end()};
}

TEST(OctreeTest, EqualKeysWithinToleranceShareANode) {
    Octree<int> tree;
    int out = -1;
    EXPECT_FALSE(tree.get(P(0, 0, 0), out));
    EXPECT_EQ(out, -1);

    EXPECT_FALSE(tree.add(P(0, 0, 0), 1));
    EXPECT_FALSE(tree.add(P(1, 1, 1), 2));
    EXPECT_TRUE(tree.add(P(1.00005f, 1, 1), 3));
    ASSERT_TRUE(tree.get(P(1, 1, 1), out));
    EXPECT_EQ(out, 3);
    EXPECT_FALSE(tree.get(P(1, 1, 1.001f), out));
    EXPECT_FALSE(tree.get(Vector4D(1, 1, 1, 0), out)) << "w takes part in the comparison";
    const Octree<int>& constTree = tree;
    EXPECT_TRUE(constTree.get(P(0, 0, 0), out));
    EXPECT_EQ(out, 1);
    EXPECT_EQ(values(tree), (std::vector<int>{1, 3}));
}

TEST(OctreeTest, ChildSlotFollowsStrictComparisons) {
    Octree<int> tree;
    (void)tree.add(P(0, 0, 0), 0);
    struct Case {
        const char* name;
        Vector4D key;
        int slot;
    } cases[] = {
        {"+x", P(1, 0, 0), 1}, {"-x", P(-1, 0, 0), 0},    {"+y", P(0, 1, 0), 2},
        {"+z", P(0, 0, 1), 4}, {"+x+y+z", P(1, 1, 1), 7}, {"+x+z", P(2, -1, 3), 5},
    };
    int value = 1;
    for (const auto& k : cases) {
        EXPECT_FALSE(tree.add(k.key, value)) << "case " << k.name;
        ASSERT_NE(tree.root->children[k.slot], nullptr) << "case " << k.name;
        EXPECT_EQ(tree.root->children[k.slot]->value, value) << "case " << k.name;
        ++value;
    }
    // Equal to the root on every axis but within no tolerance of it: still slot 0.
    EXPECT_FALSE(tree.add(P(-5, -5, -5), 99));
    EXPECT_EQ(tree.root->children[0]->children[0]->value, 99);
}

TEST(OctreeTest, ListIsPreOrderWithChildrenInSlotOrder) {
    Octree<int> tree;
    (void)tree.add(P(0, 0, 0), 0);
    (void)tree.add(P(1, 0, 0), 1);   // root slot 1
    (void)tree.add(P(-1, 0, 0), 2);  // root slot 0
    (void)tree.add(P(-2, 0, 0), 3);  // under 2
    (void)tree.add(P(0, 0, 5), 4);   // root slot 4
    EXPECT_EQ(values(tree), (std::vector<int>{0, 2, 3, 1, 4}));
}

TEST(OctreeTest, RemovalAndRangeQueriesDoNothing) {
    Octree<int> tree;
    (void)tree.add(P(0, 0, 0), 0);
    (void)tree.add(P(1, 0, 0), 1);
    EXPECT_FALSE(tree.remove(P(1, 0, 0)));
    int out = -1;
    EXPECT_TRUE(tree.get(P(1, 0, 0), out));
    std::list<int> found;
    tree.getList(found, Box(P(-10, -10, -10), P(10, 10, 10)));
    tree.getList(found, P(0, 0, 0), 10.0f);
    EXPECT_TRUE(found.empty());
    tree.clear();
    EXPECT_TRUE(tree.isEmpty());
    EXPECT_FALSE(tree.get(P(0, 0, 0), out));
}

// Sorted keys make a chain as deep as the number of keys: lookups, listing and destruction
// must not use the call stack per level.
TEST(OctreeTest, DeepChainsNeedNoRecursion) {
    Octree<int> sorted;
    const int n = 2000;
    for (int i = 0; i < n; ++i) (void)sorted.add(P(static_cast<float>(i), 0, 0), i);
    int out = -1;
    ASSERT_TRUE(sorted.get(P(n - 1, 0, 0), out));
    EXPECT_EQ(out, n - 1);
    EXPECT_EQ(values(sorted).size(), static_cast<size_t>(n));

    Octree<int> deep;
    const int depth = 1000000;
    deep.root = new OctreeNode<int>(P(0, 0, 0), 0);
    OctreeNode<int>* tail = deep.root;
    for (int i = 1; i < depth; ++i) {
        tail->children[1] = new OctreeNode<int>(P(static_cast<float>(i), 0, 0), i);
        tail = tail->children[1];
    }
    // A key beyond the last one walks the whole chain, to a miss and then to a new leaf.
    const Vector4D beyond = P(2.0e6f, 0, 0);
    EXPECT_FALSE(deep.get(beyond, out));
    EXPECT_FALSE(deep.add(beyond, depth));
    EXPECT_EQ(tail->children[1]->value, depth);
    EXPECT_EQ(values(deep).size(), static_cast<size_t>(depth) + 1);
    // Destruction at the end of the scope walks the chain too.
}

}  // namespace
