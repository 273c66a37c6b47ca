/*
 * Tests the main queue that MainQueue::main() returns: work posted with dispatchAsync or
 * dispatchSync, timers set with after or dispatchAfter, cancelling, and the drain, runFor and
 * runUntilIdle calls that run them. The queue is not built per test, so the fixture resets it
 * before and after each one, and no work left by one test can run in the next. Each test's clock
 * is a ManualClock that moves only when the test advances it, which makes due times exact.
 * Callbacks append to log, and most tests check the order of that log.
 */
#include "foundation/main_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace foundation {
namespace {

class MainQueueTest : public ::testing::Test {
 protected:
  MainQueueTest() {
    queue.resetForTesting();
    queue.setClock(clock);
  }
  ~MainQueueTest() override { queue.resetForTesting(); }

  MainQueue& queue = MainQueue::main();
  // Starting at 100 rather than 0 keeps absolute times apart from delays: a timer set 30 s ahead
  // fires at 130.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(100.0);
  std::vector<std::string> log;
};

TEST_F(MainQueueTest, DrainRunsQueuedWorkInOrderThenDueTimers) {
  queue.after(2, [&] { log.push_back("t2"); });
  queue.after(1, [&] { log.push_back("t1a"); });
  queue.after(1, [&] { log.push_back("t1b"); });
  queue.after(-5, [&] { log.push_back("t0"); });  // a negative delay is due at once
  dispatchAsync([&] {
    log.push_back("a1");
    dispatchAsync([&] { log.push_back("a3"); });  // queued during the drain, still run by it
  });
  dispatchAsync([&] { log.push_back("a2"); });
  // drain returns how many items it ran. The queued work runs first, in posting order and
  // including a3. After it only t0 runs, because the other timers are due at 101 and 102 and the
  // clock reads 100.
  EXPECT_EQ(queue.drain(), 4u);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "a3", "t0"}));

  log.clear();
  clock->advance(1);
  // At 101 both timers due then run, in the order they were set.
  EXPECT_EQ(queue.drain(), 2u);
  EXPECT_EQ(log, (std::vector<std::string>{"t1a", "t1b"}));
  clock->advance(-10);  // time never runs backwards
  // This still leaves the clock 0.001 short of t2's 102, which shows that the -10 left it at 101.
  clock->advance(0.999);
  EXPECT_EQ(queue.drain(), 0u);
  clock->advance(0.001);
  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST_F(MainQueueTest, CancellingByIdAndByOwner) {
  int plugin = 0, other = 0;
  const WorkId timer = queue.after(1, [&] { log.push_back("cancelled timer"); });
  const WorkId work = dispatchAsync([&] { log.push_back("cancelled work"); });
  dispatchAfter(1, [&] { log.push_back("plugin timer"); }, &plugin);
  dispatchAsync([&] { log.push_back("plugin work"); }, &plugin);
  dispatchAsync([&] { log.push_back("other work"); }, &other);
  EXPECT_TRUE(queue.cancel(timer));
  EXPECT_TRUE(queue.cancel(work));
  EXPECT_FALSE(queue.cancel(work));
  EXPECT_FALSE(queue.cancel(0));
  // The plugin's timer and its work go together and are counted as two. 'other work' stays because
  // its owner differs.
  EXPECT_EQ(queue.cancelAll(&plugin), 2u);
  EXPECT_EQ(queue.cancelAll(nullptr), 0u);
  // Five seconds past every timer's due time, so any timer still queued would fire in this drain.
  clock->advance(5);
  queue.drain();
  EXPECT_EQ(log, std::vector<std::string>{"other work"});
}

// Both timers are due at 101. The first cancels the second during the same drain, and the second
// must not run then.
TEST_F(MainQueueTest, WorkMayCancelOtherWork) {
  // Captured by reference, so the first timer reads the id that is assigned below, before any
  // drain.
  WorkId later = 0;
  queue.after(1, [&] {
    log.push_back("first");
    queue.cancel(later);
  });
  later = queue.after(1, [&] { log.push_back("later"); });
  clock->advance(1);
  queue.drain();
  EXPECT_EQ(log, std::vector<std::string>{"first"});
}

TEST_F(MainQueueTest, RunForAdvancesAManualClockFromTimerToTimer) {
  queue.after(30, [&] {
    log.push_back("30 at " + std::to_string(static_cast<int>(clock->now())));
    queue.after(5, [&] { log.push_back("35 at " + std::to_string(static_cast<int>(clock->now()))); });
  });
  queue.after(100, [&] { log.push_back("too late"); });
  // From 100, runFor(40) moves the clock to the timer at 130, then to the 135 timer that it set,
  // and stops at 140. The timer due at 200 stays queued.
  EXPECT_EQ(queue.runFor(40), 2u);
  EXPECT_EQ(log, (std::vector<std::string>{"30 at 130", "35 at 135"}));
  EXPECT_DOUBLE_EQ(clock->now(), 140.0);
  // runUntilIdle returns false when work is still pending at its limit. Ten more seconds fall
  // short of 200; sixty more reach it.
  EXPECT_FALSE(queue.runUntilIdle(10));
  EXPECT_TRUE(queue.runUntilIdle(60));
  EXPECT_EQ(log.back(), "too late");
}

TEST_F(MainQueueTest, ReplacingTheClockKeepsTheTimeLeft) {
  queue.after(10, [&] { log.push_back("timer"); });
  clock->advance(4);
  auto other = std::make_shared<ManualClock>(0.0);
  queue.setClock(other);
  // The 6 s left on the timer carry over to the new clock, which reads 0, so the timer falls due
  // at 6 on it rather than at 110.
  EXPECT_DOUBLE_EQ(*queue.nextTimerDue(), 6.0);
  other->advance(5.5);
  queue.drain();
  EXPECT_TRUE(log.empty());
  other->advance(0.5);
  queue.drain();
  EXPECT_EQ(log, std::vector<std::string>{"timer"});
}

TEST_F(MainQueueTest, WorkFromOtherThreads) {
  EXPECT_TRUE(isMainThread());
  std::atomic<bool> workerSawMain{true};
  std::atomic<int> ranOnMain{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    workers.emplace_back([&] {
      workerSawMain = workerSawMain && !isMainThread();
      EXPECT_EQ(queue.drain(), 0u);  // only the main thread runs the queue
      for (int k = 0; k < 50; ++k) dispatchAsync([&] { ranOnMain += isMainThread() ? 1 : 1000; });
    });
  }
  for (auto& worker : workers) worker.join();
  EXPECT_TRUE(workerSawMain);
  queue.drain();
  // A run on a worker would add 1000, so a total of exactly 200 from 4 × 50 posts shows that every
  // one ran on the main thread.
  EXPECT_EQ(ranOnMain, 200);
}

TEST_F(MainQueueTest, DispatchSyncRunsInlineOnMainAndWaitsElsewhere) {
  bool inline_ = false;
  // On the main thread, dispatchSync runs the work before it returns and returns true.
  EXPECT_TRUE(dispatchSync([&] { inline_ = true; }));
  EXPECT_TRUE(inline_);

  std::atomic<bool> returned{false};
  std::thread::id ranOn;
  std::thread worker([&] {
    EXPECT_TRUE(dispatchSync([&] { ranOn = std::this_thread::get_id(); }));
    returned = true;
  });
  // The worker stays blocked until the main thread drains.
  while (queue.pendingCount() == 0) std::this_thread::yield();
  EXPECT_FALSE(returned);
  queue.drain();
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(MainQueueTest, DispatchSyncRethrowsInTheWaitingThreadAndIsReleasedOnReset) {
  std::string caught;
  std::thread thrower([&] {
    try {
      dispatchSync([] { throw std::runtime_error("host refused"); });
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
  });
  while (queue.pendingCount() == 0) std::this_thread::yield();
  EXPECT_EQ(queue.drain(), 1u);  // the exception stays in the worker
  thrower.join();
  EXPECT_EQ(caught, "host refused");

  std::atomic<int> result{-1};
  std::thread dropped([&] { result = dispatchSync([] {}) ? 1 : 0; });
  while (queue.pendingCount() == 0) std::this_thread::yield();
  // Resetting drops the queued work and releases the waiting thread, whose dispatchSync then
  // returns false.
  queue.resetForTesting();
  dropped.join();
  EXPECT_EQ(result, 0);
}

TEST_F(MainQueueTest, ThrowingWorkLeavesTheQueueIntact) {
  dispatchAsync([] { throw std::runtime_error("boom"); });
  dispatchAsync([&] { log.push_back("after"); });
  // The exception propagates out of drain, but the work after it stays queued for the next drain.
  EXPECT_THROW(queue.drain(), std::runtime_error);
  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_EQ(log, std::vector<std::string>{"after"});
}

// Timers fire as real time passes, and work posted from another thread while the queue waits for one runs too:
// the timer sets itself again until that work has run, so the queue is never idle before it, however the threads
// are scheduled.
TEST_F(MainQueueTest, SystemClockRunsWithRealTime) {
  queue.setClock(nullptr);
  std::atomic<bool> posted{false};
  int fired = 0;
  std::function<void()> tick = [&] {
    ++fired;
    if (!posted) queue.after(0.005, tick);
  };
  queue.after(0.02, tick);
  std::thread poster([&] { dispatchAsync([&] { posted = true; }); });
  EXPECT_TRUE(queue.runUntilIdle(600));  // a guard against a hang
  poster.join();
  EXPECT_TRUE(posted);
  EXPECT_GE(fired, 1);
  // A timer due far later keeps the queue busy past a short wait, and runs nothing in it.
  queue.after(3600, [] {});
  // With a timer an hour away, a 10 ms wait ends with work still pending, and runFor runs nothing
  // within it.
  EXPECT_FALSE(queue.runUntilIdle(0.01));
  EXPECT_EQ(queue.runFor(0.01), 0u);
}

}  // namespace
}  // namespace foundation
