#include <climits>
#include <vector>

#include "core/program/TaskTable.h"
#include "support/TestSupport.h"

namespace {

class TaskTable : public ::testing::Test {
protected:
    void SetUp() override {
        InitTaskTable();
        g_NextTaskId = 0;
    }
    void TearDown() override { DestroyTaskTable(); }

    static CTaskListItem* Add(int id) {
        CTaskListItem item;
        item.Task.ID = id;
        item.Task.Name = L"task " + std::to_wstring(id);
        return AddTaskListItem(item);
    }

    static std::vector<int> ListOrder() {
        auto guard = tw::LockTaskTable();
        std::vector<int> ids;
        for (const auto& item : g_TaskList) ids.push_back(item.Task.ID);
        return ids;
    }
};

TEST_F(TaskTable, AddFindRemoveKeepOrderAndAddresses) {
    CTaskListItem* seven = Add(7);
    ASSERT_NE(seven, nullptr);
    ASSERT_NE(Add(3), nullptr);
    ASSERT_NE(Add(5), nullptr);
    EXPECT_EQ(ListOrder(), (std::vector<int>{7, 3, 5}));
    EXPECT_EQ(GetTaskListItem(7), seven);
    EXPECT_EQ(GetTaskListItem(5)->Task.Name, L"task 5");
    EXPECT_EQ(GetTaskListItem(4), nullptr);

    RemoveTaskListItem(3);
    EXPECT_EQ(ListOrder(), (std::vector<int>{7, 5}));
    EXPECT_EQ(GetTaskListItem(3), nullptr);
    EXPECT_EQ(GetTaskListItem(7), seven);  // the address of an item stays valid
    RemoveTaskListItem(3);                 // an id not in the table is ignored

    RemoveTaskListNode(seven);
    EXPECT_EQ(ListOrder(), (std::vector<int>{5}));
    EXPECT_EQ(GetTaskListItem(7), nullptr);
    ASSERT_NE(Add(7), nullptr);  // the id can be used again

    DestroyTaskTable();
    EXPECT_TRUE(ListOrder().empty());
    EXPECT_EQ(GetTaskListItem(5), nullptr);
}

TEST_F(TaskTable, HugeNegativeAndDuplicateIdsCannotCorruptIt) {
    ASSERT_NE(Add(1), nullptr);
    EXPECT_EQ(Add(1), nullptr) << "a second task with one id";
    EXPECT_EQ(Add(-1), nullptr);
    EXPECT_EQ(Add(INT_MAX), nullptr);
    EXPECT_EQ(Add(2'000'000'000), nullptr);
    EXPECT_EQ(ListOrder(), (std::vector<int>{1}));
    EXPECT_EQ(GetTaskListItem(1)->Task.Name, L"task 1");
    ASSERT_NE(Add(tw::kMaxTaskId), nullptr);  // the highest id is still one slot, no array
}

TEST_F(TaskTable, ClaimTaskIdGivesFreshIdsOnlyWhenNeeded) {
    struct Case {
        int id;
        int expected;
        int nextAfter;
    } cases[] = {
        {-1, 0, 1},             // no id yet: the counter's
        {5, 5, 6},              // a free id above the counter moves it
        {2, 2, 6},              // a free id below the counter stays
        {5, 6, 7},              // taken: a fresh one
        {INT_MAX, 7, 8},        // out of range: a fresh one, and the counter cannot overflow
        {2'000'000'000, 8, 9},  //
    };
    for (const auto& c : cases) {
        TTask task;
        task.ID = c.id;
        EXPECT_EQ(tw::ClaimTaskId(task), c.expected) << c.id;
        EXPECT_EQ(task.ID, c.expected);
        EXPECT_EQ(g_NextTaskId.load(), c.nextAfter);
        CTaskListItem item;
        item.Task = task;
        ASSERT_NE(AddTaskListItem(item), nullptr);
    }
    TTask copy;
    EXPECT_TRUE(tw::CopyTaskRecord(5, copy));
    EXPECT_EQ(copy.ID, 5);
    EXPECT_FALSE(tw::CopyTaskRecord(99, copy));
}

}  // namespace
