#include "ASStorageEntry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Releaser {
    void operator()(const ASObject* object) const { object->release(); }
};

TEST(ASStorageEntryTest, NamesAreCutTo127Characters)
{
    std::unique_ptr<ASStorageEntry, Releaser> entry(new ASStorageEntry);
    const std::string longName(200, 'q');
    entry->setName(longName.c_str());
    EXPECT_EQ(std::string(entry->name()), longName.substr(0, 127));
}

TEST(ASStorageEntryTest, NameFieldWithoutTerminatorGetsOne)
{
    std::unique_ptr<ASStorageEntry, Releaser> entry(new ASStorageEntry);
    const std::string field(128, 'f');
    entry->setNameField(field.data());
    EXPECT_EQ(std::string(entry->name()), field.substr(0, 127));

    std::string terminated(128, 't');
    terminated[3] = '\0';
    entry->setNameField(terminated.data());
    EXPECT_EQ(std::string(entry->name(), 128), terminated);
}

TEST(ASStorageEntryTest, ChildrenBelongToTheirParent)
{
    std::unique_ptr<ASStorageEntry, Releaser> parent(new ASStorageEntry);
    auto* child = new ASStorageEntry;
    child->setName("c");
    child->retain();
    parent->addChildren(child);
    EXPECT_EQ(child->parent(), parent.get());
    EXPECT_EQ(parent->childNamed("c"), child);
    EXPECT_EQ(parent->childNamed("d"), nullptr);
    parent.reset();
    EXPECT_EQ(child->retainCount(), 1);
    child->release();
}

} // namespace
