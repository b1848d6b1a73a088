/*
 * Checks entry names and the parent link: C-string names are cut to 127 characters, raw 128-byte
 * fields get a terminator only when they lack one, and an added child points back to its parent
 * and is found by name.
 */
#include "ASStorageEntry.h"
#include "QuenraTestRef.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using quenratest::Ref;

TEST(ASStorageEntryTest, NamesAreCutTo127Characters)
{
    Ref<ASStorageEntry> entry(new ASStorageEntry);
    const std::string longName(200, 'q');
    entry->setName(longName.c_str());
    EXPECT_EQ(std::string(entry->name()), longName.substr(0, 127));
}

TEST(ASStorageEntryTest, NameFieldWithoutTerminatorGetsOne)
{
    Ref<ASStorageEntry> entry(new ASStorageEntry);
    const std::string field(128, 'f');
    entry->setNameField(field.data());
    EXPECT_EQ(std::string(entry->name()), field.substr(0, 127));

    std::string terminated(128, 't');
    terminated[3] = '\0';
    entry->setNameField(terminated.data());
    // With a NUL already inside, the whole 128-byte field is kept as given, bytes after the NUL
    // included.
    EXPECT_EQ(std::string(entry->name(), 128), terminated);
}

TEST(ASStorageEntryTest, ChildrenBelongToTheirParent)
{
    Ref<ASStorageEntry> parent(new ASStorageEntry);
    auto* child = new ASStorageEntry;
    child->setName("c");
    child->retain();
    parent->addChildren(child);
    EXPECT_EQ(child->parent(), parent.get());
    EXPECT_EQ(parent->childNamed("c"), child);
    EXPECT_EQ(parent->childNamed("d"), nullptr);
    parent.reset();
    // Once the parent is gone, only the reference the test took with retain remains, and the test
    // drops it below.
    EXPECT_EQ(child->retainCount(), 1);
    child->release();
}

} // namespace
