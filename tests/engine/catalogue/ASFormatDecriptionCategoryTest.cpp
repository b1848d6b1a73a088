/*
 * Exercises the category tree that groups presets, using a fixture with a root, a "Video" category
 * holding presets A and B, and a "Devices" category whose "Apple" subcategory holds preset C. Each
 * test gets a fresh tree and checks several behaviours: bounded lookups, deep copy and assignment
 * that rebuild parent pointers, combining, removal by pointer identity, and index-based moves and
 * removals of presets. Only root is held by a Ref; the other fixture pointers are raw pointers to
 * nodes the tests also reach through root.
 */
#include <gtest/gtest.h>

#include "ASFormatDescriptionCategory.h"
#include "ASFormatDescription.h"
#include "CatalogueTestSupport.h"

using namespace cataloguetest;

namespace {

// Each preset gets one H.264 video candidate, so a copied preset can be checked for carrying its
// candidate list (getMaxSupportVideoNum of 1).
ASFormatDescription* presetNamed(const char* name)
{
    auto* preset = new ASFormatDescription(name, "text", 1, ASFormatIDMP4);
    preset->addVideoDescription(videoOf(ASCodecIDH264));
    return preset;
}

// root -> "Video" (presets A, B) and "Devices" -> "Apple" (preset C).
class SmallTree : public ::testing::Test {
protected:
    // Children are built with their parent and then added, because addCategory leaves a child's
    // super category as given (see AddKeepsTheGivenSuperCategory).
    SmallTree() : root(new ASFormatDescriptionCategory(nullptr))
    {
        video = new ASFormatDescriptionCategory("Video", "General Video", 2, root.get());
        video->addDescription(*presetNamed("A"));
        video->addDescription(*presetNamed("B"));
        devices = new ASFormatDescriptionCategory("Devices", "Devices", 3, root.get());
        apple = new ASFormatDescriptionCategory("Apple", "Apple", 4, devices);
        apple->addDescription(*presetNamed("C"));
        devices->addCategory(apple);
        root->addCategory(video);
        root->addCategory(devices);
    }
    Ref<ASFormatDescriptionCategory> root;
    ASFormatDescriptionCategory* video;
    ASFormatDescriptionCategory* devices;
    ASFormatDescriptionCategory* apple;
};

TEST_F(SmallTree, LookupsOffTheListGiveNull)
{
    struct Case {
        int index;
        bool found;
    };
    // Video has two presets and root has two subcategories, so one table serves both: indices 0
    // and 1 are found, while -1 and 2 give null rather than being clamped.
    for (const Case c : {Case{-1, false}, Case{0, true}, Case{1, true}, Case{2, false}}) {
        EXPECT_EQ(video->getDescriptionWith(c.index) != nullptr, c.found) << c.index;
        EXPECT_EQ(root->getDescriptionCategoryWith(c.index) != nullptr, c.found) << c.index;
    }
    // Walks root, then index 1 ("Devices"), then index 0 ("Apple"), then preset 0, which is "C".
    EXPECT_STREQ(root->getDescriptionCategoryWith(1)->getDescriptionCategoryWith(0)->getDescriptionWith(0)->getName(), "C");
}

TEST_F(SmallTree, CopyIsDeepWithItsOwnBackPointers)
{
    // The copy keeps the source's super category (root) but is not added to root, so root still
    // has two children.
    Ref<ASFormatDescriptionCategory> copy(new ASFormatDescriptionCategory(*devices));
    EXPECT_EQ(copy->getSuperCategory(), root.get()); // keeps the source's place
    ASSERT_EQ(copy->getNumOfSubCategories(), 1);
    ASFormatDescriptionCategory* copiedApple = copy->getDescriptionCategoryWith(0);
    EXPECT_NE(copiedApple, apple);
    EXPECT_EQ(copiedApple->getSuperCategory(), copy.get());
    EXPECT_STREQ(copiedApple->getName(), "Apple");
    EXPECT_EQ(copiedApple->getFaceID(), 4);
    ASSERT_EQ(copiedApple->getNumOfFormatDescriptions(), 1);
    // Presets are copied into new objects that still compare equal with operator==.
    EXPECT_NE(copiedApple->getDescriptionWith(0), apple->getDescriptionWith(0));
    EXPECT_TRUE(*copiedApple->getDescriptionWith(0) == *apple->getDescriptionWith(0));
    EXPECT_EQ(copiedApple->getDescriptionWith(0)->getMaxSupportVideoNum(), 1);
}

TEST_F(SmallTree, AssignmentReplacesContentAndKeepsThePlace)
{
    *video = *devices;
    EXPECT_STREQ(video->getName(), "Devices");
    EXPECT_EQ(video->getSuperCategory(), root.get());
    EXPECT_EQ(video->getNumOfFormatDescriptions(), 0);
    ASSERT_EQ(video->getNumOfSubCategories(), 1);
    EXPECT_EQ(video->getDescriptionCategoryWith(0)->getSuperCategory(), video);

    // Assigning a node from its own subtree copies before it clears.
    *devices = *apple;
    EXPECT_STREQ(devices->getName(), "Apple");
    EXPECT_EQ(devices->getNumOfSubCategories(), 0);
    ASSERT_EQ(devices->getNumOfFormatDescriptions(), 1);
    EXPECT_STREQ(devices->getDescriptionWith(0)->getName(), "C");
}

// Combining Devices into root appends a copy of its one subcategory (Apple), giving 2 + 1 = 3, and
// the copy is reparented to root.
TEST_F(SmallTree, CombineAppendsCopies)
{
    root->combineCategory(devices);
    ASSERT_EQ(root->getNumOfSubCategories(), 3);
    EXPECT_EQ(root->getDescriptionCategoryWith(2)->getSuperCategory(), root.get());
    EXPECT_STREQ(root->getDescriptionCategoryWith(2)->getName(), "Apple");

    video->combineCategory(video); // with itself: doubles once, then stops
    // Video starts with 2 presets; only the two present at the call are appended, giving 4 rather
    // than an endless loop.
    EXPECT_EQ(video->getNumOfFormatDescriptions(), 4);
}

TEST_F(SmallTree, RemoveCategoryGoesByIdentity)
{
    // An equal-content copy that is a different object is not found, so removal matches pointers,
    // not contents.
    Ref<ASFormatDescriptionCategory> lookalike(new ASFormatDescriptionCategory(*video));
    root->removeCategory(lookalike.get());
    EXPECT_EQ(root->getNumOfSubCategories(), 2);
    root->removeCategory(apple); // not a direct child
    EXPECT_EQ(root->getNumOfSubCategories(), 2);
    root->removeCategory(video);
    ASSERT_EQ(root->getNumOfSubCategories(), 1);
    EXPECT_EQ(root->getDescriptionCategoryWith(0), devices);
}

TEST_F(SmallTree, RemoveAndMovePresets)
{
    // Moving index 0 to 1 turns A,B into B,A; moving to index 2 is off the list and changes
    // nothing.
    video->moveDescription(0, 1);
    EXPECT_STREQ(video->getDescriptionWith(0)->getName(), "B");
    video->moveDescription(0, 2);
    EXPECT_STREQ(video->getDescriptionWith(0)->getName(), "B");
    video->removeDescription(2);
    EXPECT_EQ(video->getNumOfFormatDescriptions(), 2);
    // Removing index 2 did nothing; removing index 0 drops B and leaves A.
    video->removeDescription(0);
    ASSERT_EQ(video->getNumOfFormatDescriptions(), 1);
    EXPECT_STREQ(video->getDescriptionWith(0)->getName(), "A");
    // The test expects the count to stay 1 after copyDescription(0) and copyCategory(0), so
    // neither call adds to this category's preset list.
    video->copyDescription(0);
    video->copyCategory(0);
    EXPECT_EQ(video->getNumOfFormatDescriptions(), 1);
}

TEST(FormatCategory, AddKeepsTheGivenSuperCategory)
{
    Ref<ASFormatDescriptionCategory> root(new ASFormatDescriptionCategory(nullptr));
    Ref<ASFormatDescriptionCategory> elsewhere(new ASFormatDescriptionCategory(nullptr));
    auto* child = new ASFormatDescriptionCategory("c", "d", 1, elsewhere.get());
    // addCategory does not reparent the child; only setSuperCategory changes it.
    root->addCategory(child);
    EXPECT_EQ(child->getSuperCategory(), elsewhere.get());
    child->setSuperCategory(root.get());
    EXPECT_EQ(child->getSuperCategory(), root.get());
}

} // namespace
