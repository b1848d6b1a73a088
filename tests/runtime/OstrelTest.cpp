/*
 * Tests the runtime primitives one by one. ASObject reference counting destroys an object on its
 * last release, stays exact under concurrent retain and release, and gives a copy its own count.
 * ASThread runs execute with the start parameter and can be started again after it exits. ASEvent
 * resets itself after a signaled wait and times out otherwise. ASCriticalSection excludes other
 * threads and lets one thread enter twice. ASLogConfig copies stdout and stderr into a log file
 * while they still reach the terminal, and ASDisposer runs handed-over work in order on another
 * thread.
 */
#include "ASCriticalSection.h"
#include "ASDisposer.h"
#include "ASEvent.h"
#include "ASLogConfig.h"
#include "ASObject.h"
#include "ASThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Tracked : ASObject {
    // The counter lives outside the object, so destruction can be observed after the object is
    // gone.
    explicit Tracked(std::atomic<int>* destroyed) : destroyed(destroyed) {}
    ~Tracked() override { ++*destroyed; }
    std::atomic<int>* destroyed;
};

TEST(ASObjectTest, LastReleaseDestroysOnce)
{
    std::atomic<int> destroyed{0};
    // A new object starts with a count of 1: retain brings it to 2, and only the second release
    // destroys it.
    auto* object = new Tracked(&destroyed);
    object->retain();
    object->release();
    EXPECT_EQ(destroyed, 0);
    object->release();
    EXPECT_EQ(destroyed, 1);
}

TEST(ASObjectTest, CountIsAtomicAcrossThreads)
{
    std::atomic<int> destroyed{0};
    auto* object = new Tracked(&destroyed);
    std::vector<std::thread> threads;
    // Four threads each do 100000 retain and release pairs; the count is back at exactly 1 only if
    // every change is atomic.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([object] {
            for (int i = 0; i < 100000; ++i) {
                object->retain();
                object->release();
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(object->retainCount(), 1);
    object->release();
    EXPECT_EQ(destroyed, 1);
}

TEST(ASObjectTest, CopyStartsWithItsOwnReference)
{
    std::atomic<int> destroyed{0};
    Tracked original(&destroyed);
    // The original is at 2 when copied; the copy must start at 1, not inherit that 2.
    original.retain();
    Tracked copy(original);
    EXPECT_EQ(copy.retainCount(), 1);
}

struct Counter : ASThread {
    // Waiting here keeps execute from running on a Counter that is already being destroyed.
    ~Counter() override { waitUntilExit(); }
    void execute(void* param) override
    {
        auto* limit = static_cast<int*>(param);
        // count is not reset on entry: in the restart test the first run stops at 10 and the
        // second continues from 10 up to 20.
        while (!stop && count < *limit)
            ++count;
    }
    std::atomic<bool> stop{false};
    std::atomic<int> count{0};
};

TEST(ASThreadTest, RunsExecuteWithParamAndWaits)
{
    Counter counter;
    int limit = 1000;
    ASSERT_TRUE(counter.start(&limit));
    counter.waitUntilExit();
    EXPECT_EQ(counter.count, 1000);
    EXPECT_FALSE(counter.isRunning());
    counter.waitUntilExit(); // nothing runs: returns at once
}

TEST(ASThreadTest, CanBeStartedAgainAfterExit)
{
    Counter counter;
    int limit = 10;
    ASSERT_TRUE(counter.start(&limit));
    counter.waitUntilExit();
    limit = 20;
    ASSERT_TRUE(counter.start(&limit));
    counter.waitUntilExit();
    EXPECT_EQ(counter.count, 20);
}

TEST(ASEventTest, SetEventCutsWaitShort)
{
    ASEvent event;
    const auto begin = std::chrono::steady_clock::now();
    // The setter signals after 20 ms, far inside the 10 s wait.
    std::thread setter([&event] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        event.setEvent();
    });
    EXPECT_EQ(event.waitEvent(10000), ASEvent::kSignaled);
    setter.join();
    // The wait must return on the signal, long before its 10 s timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
}

TEST(ASEventTest, TimesOutWhenNotSetAndResetsAfterWait)
{
    ASEvent event;
    // One signal satisfies exactly one wait: the third call times out again, so the event resets
    // itself.
    EXPECT_EQ(event.waitEvent(5), ASEvent::kTimedOut);
    event.setEvent();
    EXPECT_EQ(event.waitEvent(5), ASEvent::kSignaled);
    EXPECT_EQ(event.waitEvent(5), ASEvent::kTimedOut);
}

TEST(ASCriticalSectionTest, ExcludesOtherThreadsAndIsReentrant)
{
    ASCriticalSection section;
    long total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                // The same thread enters twice; a non-reentrant lock would deadlock here. total is
                // a plain long, so 4 × 20000 = 80000 holds only if the section excludes the other
                // threads.
                section.enterCriticalSection();
                section.enterCriticalSection();
                ++total;
                section.leaveCriticalSection();
                section.leaveCriticalSection();
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(total, 80000);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The log must receive what both streams print while the terminal (here a
// file standing in for it) still receives it too.
TEST(ASLogConfigTest, TeesStdoutAndStderrIntoLogFile)
{
    const std::string dir = ::testing::TempDir();
    const std::string terminalPath = dir + "/ostrel-terminal.txt";
    const std::string logPath = dir + "/ostrel-test-log.log";
    std::remove(logPath.c_str());

    fflush(stdout);
    fflush(stderr);
    const int savedOut = dup(1);
    const int savedErr = dup(2);
    FILE* terminal = std::fopen(terminalPath.c_str(), "wb");
    ASSERT_NE(terminal, nullptr);
    dup2(fileno(terminal), 1);
    dup2(fileno(terminal), 2);

    {
        // The log lives only in this block; the files are read after it is destroyed and the
        // streams are restored.
        ASLogConfig log;
        ASSERT_TRUE(log.setupLog(logPath.c_str()));
        std::fprintf(stderr, "error line one\n");
        std::printf("output line two\n");
        std::cout << "stream line three" << std::endl;
        // A tail without a line break must still reach both files.
        std::fprintf(stderr, "unterminated tail");
    }

    fflush(stdout);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    std::fclose(terminal);

    const std::string logged = readFile(logPath);
    const std::string shown = readFile(terminalPath);
    for (const char* line : {"error line one\n", "output line two\n", "stream line three\n", "unterminated tail"}) {
        EXPECT_NE(logged.find(line), std::string::npos) << line;
        EXPECT_NE(shown.find(line), std::string::npos) << line;
    }
}

TEST(ASLogConfigTest, UnopenableLogLeavesStreamsAlone)
{
    ASLogConfig log;
    // A path in a directory that cannot be opened and a null path both make setupLog return false.
    EXPECT_FALSE(log.setupLog("/nonexistent-dir/for/sure/x.log"));
    EXPECT_FALSE(log.setupLog(nullptr));
}

} // namespace

// Slow freeing happens on the disposer's thread, in the order it was handed
// over, and the giver does not wait for it.
TEST(ASDisposerTest, RunsWorkElsewhereInOrderWithoutWaiting)
{
    std::mutex mutex;
    std::vector<int> order;
    std::thread::id ranOn;
    const auto before = std::chrono::steady_clock::now();
    // The first task sleeps 300 ms. dispose returning within 250 ms shows the caller did not wait,
    // and order {1, 2} shows the second task waited behind the first.
    ASDisposer::dispose([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back(1);
        ranOn = std::this_thread::get_id();
    });
    ASDisposer::dispose([&] {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back(2);
    });
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(250));
    // drain waits up to 10 s for both tasks before the results are read.
    ASSERT_TRUE(ASDisposer::drain(10000));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_NE(ranOn, std::this_thread::get_id());
}
