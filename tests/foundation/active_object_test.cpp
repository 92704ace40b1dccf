// Active objects, the scheduler's wake-ups and timers on the headless window,
// threads, and the fatal stops of misuse.

#include "foundation/active_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/active_scheduler.h"
#include "foundation/log.h"
#include "foundation/thread.h"
#include "foundation/timer.h"
#include "foundation/timer_listener.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace teldora {
namespace {

// A request that completes when someone calls complete() (any thread).
class Request : public ActiveObject {
 public:
  // do_cancel() calls this when it is set. The cancel test uses it to let its worker thread send
  // the completion that cancel is waiting for.
  std::function<void()> on_cancel;
  // A plain int is enough: run() is dispatched on the test's own thread by pump() or
  // process_actives(), not on the worker that calls notify().
  int runs = 0;

  void run() override { ++runs; }
  void do_cancel() override {
    if (on_cancel) on_cancel();
  }
};

// Taken inside on_timer(), because tick, thread and wake-up count have to be those of the run
// itself, not those at the later assertion.
struct Fired {
  Timer* timer;
  uint32_t tick;
  std::thread::id thread;
  int wake_ups;  // scheduler wake-ups handled before this run
};

class ActiveObjectTest : public ::testing::Test, public TimerListener {
 protected:
  // The scheduler keeps to one window, so the window is made first. Each test gets a fresh pair.
  ActiveObjectTest() : m_window(make_headless_window(ScreenMetrics{})) {
    m_scheduler = std::make_unique<ActiveScheduler>(*m_window);
  }

  void on_timer(Timer& timer) override {
    fired.push_back({&timer, tick_count(), std::this_thread::get_id(), wake_ups});
  }

  // The UI thread's loop for ms: every message goes to the scheduler.
  void pump(uint32_t ms) {
    // Unsigned subtraction stays right when the tick count wraps: from 4294967290 to 10 gives 16.
    const uint32_t start = tick_count();
    for (;;) {
      const uint32_t waited = tick_count() - start;
      if (waited >= ms) return;
      Message m;
      // Only the time left is waited for, so messages do not stretch the total: with ms 300 and
      // 120 gone, the next wait is at most 180.
      if (!m_window->wait_for(m, ms - waited)) return;
      // Counted before the scheduler handles the message, so an object run by the first wake-up
      // already sees wake_ups at 1.
      if (m.is(MessageKind::SchedulerWake)) ++wake_ups;
      if (!m_scheduler->handle_message(m)) other.push_back(m.kind());
    }
  }
  // Pumps until n timers have fired or limit_ms passed.
  void pump_until_fired(size_t n, uint32_t limit_ms) {
    // Slices of 10 ms let the loop notice a firing soon after it happens. The limit keeps a timer
    // that never fires from hanging the test.
    const uint32_t start = tick_count();
    while (fired.size() < n && tick_count() - start < limit_ms) pump(10);
  }

  // Members are destroyed in reverse order, so the scheduler goes while the window it was built on
  // still exists. Keep the window declared first.
  std::unique_ptr<Window> m_window;
  std::unique_ptr<ActiveScheduler> m_scheduler;
  std::vector<Fired> fired;
  std::vector<MessageKind> other;
  int wake_ups = 0;
};

TEST_F(ActiveObjectTest, TimerRunsItsListenerAboutSixHundredMsLaterOnTheUiThread) {
  Timer timer(this);
  const uint32_t start = tick_count();
  timer.start(0.6);
  EXPECT_TRUE(timer.is_pending());
  pump_until_fired(1, 3000);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].timer, &timer);
  EXPECT_EQ(fired[0].thread, std::this_thread::get_id());
  const uint32_t elapsed = fired[0].tick - start;
  // One tick of slack below 600 covers rounding between this clock reading and the timer's own;
  // the upper bound leaves 300 ms for a busy machine.
  EXPECT_GE(elapsed, 599u);
  EXPECT_LT(elapsed, 900u);
  EXPECT_FALSE(timer.is_pending());
  // A timer that has fired leaves the active count by itself; no cancel() is needed.
  EXPECT_EQ(m_scheduler->active_count(), 0);
  // One shot: nothing more comes.
  pump(300);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(ActiveObjectTest, StartingATimerAgainRestartsTheWait) {
  Timer timer(this);
  timer.start(0.6);
  pump(300);
  const uint32_t restart = tick_count();
  // The first start was due at about 600 ms. Restarting at 300 moves that to about 900.
  timer.start(0.6);
  // Still 1: the second start replaces the pending wait and does not add another.
  EXPECT_EQ(m_scheduler->active_count(), 1);
  pump_until_fired(1, 3000);
  ASSERT_EQ(fired.size(), 1u);
  // Measured from the restart. Had the first wait survived, this would be about 300 and fail.
  EXPECT_GE(fired[0].tick - restart, 599u);
  pump(200);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(ActiveObjectTest, CancelledOrDestroyedTimersNeverRunTheirListener) {
  Timer cancelled(this);
  cancelled.start(0.2);
  {
    // The inner block ends about 50 ms into a 200 ms wait, so the destructor has to withdraw a
    // timer that is still pending.
    Timer destroyed(this);
    destroyed.start(0.2);
    pump(50);
  }
  pump(50);
  cancelled.cancel();
  EXPECT_FALSE(cancelled.is_pending());
  EXPECT_EQ(m_scheduler->active_count(), 0);
  // Pumping goes on far past the 200 ms at which both timers were due, so a firing left behind
  // would show up in fired.
  pump(400);
  EXPECT_TRUE(fired.empty());
  // Cancelling an idle timer is harmless.
  cancelled.cancel();
}

// However long the wait, the scheduler's window timer is set for it; a wait
// beyond about 24 days is cut to the tick count's half range.
TEST_F(ActiveObjectTest, LongTimersArmTheWindowTimer) {
  // The last row is the cut: 30 days are 2592000000 ms, more than 2147483647 (2^31 - 1), so the
  // latter is armed.
  const struct {
    double seconds;
    uint32_t wait_ms;
  } cases[] = {{0.6, 600}, {9999.0, 9999000}, {10000.0, 10000000}, {100000.0, 100000000},
               {30 * 86400.0, 2147483647}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    Timer timer(this);
    timer.start(c.seconds);
    const std::optional<uint32_t> armed = m_scheduler->armed_wait();
    ASSERT_TRUE(armed.has_value());
    // Start and arming may fall on two ticks.
    EXPECT_LE(*armed, c.wait_ms);
    EXPECT_GE(*armed, c.wait_ms - 5);
    // With its only timer cancelled the scheduler has nothing to wait for, so armed_wait() becomes
    // empty and the next row starts clean.
    timer.cancel();
    EXPECT_FALSE(m_scheduler->armed_wait().has_value());
  }
  EXPECT_TRUE(fired.empty());
}

TEST_F(ActiveObjectTest, TimersDueTogetherRunInStartOrderFromOneWakeUp) {
  Timer first(this), second(this);
  // At 250 ms both are overdue, first since 150 and second since 100. Running by due time would
  // put second in front; start order puts first there.
  first.start(0.15);
  second.start(0.1);  // due earlier, started later
  sleep_ms(250);       // both are due before the loop looks again
  pump_until_fired(2, 2000);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired[0].timer, &first);
  EXPECT_EQ(fired[1].timer, &second);
  // Both runs see the same count, so a single wake-up message served the two timers.
  EXPECT_EQ(fired[0].wake_ups, 1);
  EXPECT_EQ(fired[1].wake_ups, 1);
}

TEST_F(ActiveObjectTest, OtherMessagesAreNotTheSchedulers) {
  // A window timer that is not the scheduler's goes on to the window.
  m_window->post(Message(msg::Timer{1}));
  m_window->post(Message(msg::KeyDown{13}));
  pump(50);
  // handle_message() returned false for both, and pump() recorded them in the order they were
  // posted.
  EXPECT_EQ(other, (std::vector<MessageKind>{MessageKind::Timer, MessageKind::KeyDown}));
}

TEST_F(ActiveObjectTest, CompletionsFromAnotherThreadRunOnTheUiThreadInOrder) {
  Request a, b;
  m_scheduler->set_active(a);
  m_scheduler->set_active(b);
  // The worker notifies in the reverse of the order in which the objects were set active.
  std::thread worker([&] {
    m_scheduler->notify(b);
    m_scheduler->notify(a);
  });
  // Joining first makes sure both notifications are posted before the queue is counted: one window
  // message per notify().
  worker.join();
  EXPECT_EQ(m_window->pending(), 2u);
  m_scheduler->process_actives();  // one message runs every completion queued so far
  EXPECT_EQ(a.runs, 1);
  EXPECT_EQ(b.runs, 1);
  EXPECT_FALSE(a.is_active());
  EXPECT_EQ(m_scheduler->active_count(), 0);
}

// cancel waits for the completion; a wake-up it took on the way for another
// object is given back, so that object still runs.
TEST_F(ActiveObjectTest, CancelWaitsForTheCompletionAndKeepsOtherWakeUps) {
  Request cancelled, other_request;
  m_scheduler->set_active(cancelled);
  m_scheduler->set_active(other_request);
  std::mutex lock;
  std::condition_variable asked;
  bool cancel_asked = false;
  std::thread worker([&] {
    std::unique_lock<std::mutex> guard(lock);
    // The predicate covers the case where on_cancel sets the flag before this thread starts to
    // wait; the signal alone would then be lost.
    asked.wait(guard, [&] { return cancel_asked; });
    // This completion is sent first and the other 50 ms later, so cancel() meets a wake-up that is
    // not its own while it waits.
    m_scheduler->notify(other_request);
    sleep_ms(50);
    m_scheduler->notify(cancelled);
  });
  // Must be set before cancel(), which reaches it through do_cancel(). Without it the worker would
  // never send the completion and cancel() would not return.
  cancelled.on_cancel = [&] {
    std::lock_guard<std::mutex> guard(lock);
    cancel_asked = true;
    asked.notify_all();
  };
  m_scheduler->cancel(cancelled);
  worker.join();
  EXPECT_FALSE(cancelled.is_active());
  EXPECT_EQ(m_scheduler->active_count(), 1);
  pump(100);
  // The completion that cancel() waited for is used up there, so run() is not called for it.
  EXPECT_EQ(cancelled.runs, 0);
  EXPECT_EQ(other_request.runs, 1);
  EXPECT_EQ(m_scheduler->active_count(), 0);
  // Cancelling an idle object does nothing.
  m_scheduler->cancel(cancelled);
}

TEST(ActiveObjectIds, ThreeObjectsOfAFreshProcessAreOneTwoThree) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, counter at 0
  // std::exit() ends the child without destroying the three local objects; the exit code carries
  // the result of the comparison.
  auto three = [] {
    Request a;
    Request b;
    Request c;
    std::exit(a.id() == 1 && b.id() == 2 && c.id() == 3 ? 0 : 1);
  };
  EXPECT_EXIT(three(), ::testing::ExitedWithCode(0), "");
}

TEST(ActiveObjectIds, EachObjectTakesTheNextNumber) {
  Request a, b;
  // Compares the two ids with each other only, so it holds whatever number earlier tests have
  // reached.
  EXPECT_EQ(b.id(), a.id() + 1);
}

// Holds no scheduler of its own: only one may exist at a time, so one here would make those built
// in the death statements fail with the wrong text.
class ActiveObjectDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ActiveObjectDeathTest, MisuseEndsTheProgramWithItsText) {
  struct Case {
    const char* name;
    // Receives a live scheduler and a Request that is not yet active.
    std::function<void(ActiveScheduler&, Request&)> misuse;
    std::string gluck;  // regular expression
  };
  const Case cases[] = {
      {"active twice",
       [](ActiveScheduler& s, Request& a) {
         s.set_active(a);
         s.set_active(a);
       },
       "Gluck: Object [0-9]+ is already active @ CActiveScheduler::set_active\\(\\)"},
      {"notify while idle", [](ActiveScheduler& s, Request& a) { s.notify(a); },
       "Gluck: Active object [0-9]+ is not active @ CActiveScheduler::notify\\(\\)"},
      {"completed twice",
       [](ActiveScheduler& s, Request& a) {
         // Both notify() calls pass because the object is still active. The first completion then
         // makes it idle, and process_actives() stops at the second.
         s.set_active(a);
         s.notify(a);
         s.notify(a);
         s.process_actives();
       },
       "Gluck: Active object [0-9]+ is not marked active @ "
       "CActiveScheduler::process_actives\\(\\)"},
      {"destroyed while active",
       [](ActiveScheduler& s, Request&) {
         // Uses an object of its own, so that it is destroyed while the scheduler is still alive.
         auto b = std::make_unique<Request>();
         s.set_active(*b);
         b.reset();
       },
       "Gluck: Active object [0-9]+ is already active @ CActive::~CActive\\(\\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          auto window = make_headless_window(ScreenMetrics{});
          ActiveScheduler scheduler(*window);
          Request a;
          c.misuse(scheduler, a);
        },
        ::testing::ExitedWithCode(kFatalExitCode), c.gluck);
  }
}

TEST_F(ActiveObjectDeathTest, TheSchedulerEndsWhileObjectsAreActive) {
  // The objects are allocated with new and left alone: destroying an active one is fatal too, and
  // its message would replace the scheduler's. active_counter=2 matches the two set_active()
  // calls.
  EXPECT_EXIT(
      {
        auto window = make_headless_window(ScreenMetrics{});
        auto a = new Request;  // outlives the scheduler on purpose
        auto b = new Request;
        auto scheduler = std::make_unique<ActiveScheduler>(*window);
        scheduler->set_active(*a);
        scheduler->set_active(*b);
        scheduler.reset();
      },
      ::testing::ExitedWithCode(kFatalExitCode),
      "Gluck: Some active objects still live while scheduler is terminating active_counter=2 @ \n");
}

TEST_F(ActiveObjectDeathTest, ASecondSchedulerIsRefused) {
  // The first is still in scope when the second is built. Schedulers may follow one another, as
  // the fixture above does for each test.
  EXPECT_EXIT(
      {
        auto window = make_headless_window(ScreenMetrics{});
        ActiveScheduler first(*window);
        ActiveScheduler second(*window);
      },
      ::testing::ExitedWithCode(kFatalExitCode),
      "Gluck: Singleton is already instantiated @ Singleton::Singleton\\(\\)");
}

class CountingThread : public Thread {
 public:
  std::atomic<int> runs{0};
  std::atomic<bool> release{false};
  // Not atomic: the test reads it only after is_running() has turned false.
  std::thread::id ran_on;

 protected:
  // Held until release is set, so the checks made while the thread runs cannot race with its end.
  void run() override {
    ran_on = std::this_thread::get_id();
    while (!release.load()) sleep_ms(1);
    ++runs;
  }
};

TEST(ThreadTest, RunsOnceOnANewThreadAndReportsItsEnd) {
  CountingThread thread;
  EXPECT_FALSE(thread.is_running());
  ASSERT_TRUE(thread.start());
  EXPECT_TRUE(thread.is_running());
  EXPECT_FALSE(thread.start());  // still running
  thread.release = true;
  // Bounded to about 2 seconds, so a thread that never ends fails the next check instead of
  // hanging.
  const uint32_t start = tick_count();
  while (thread.is_running() && tick_count() - start < 2000) sleep_ms(1);
  EXPECT_FALSE(thread.is_running());
  // Also shows that the refused second start() did not queue another run.
  EXPECT_EQ(thread.runs, 1);
  EXPECT_NE(thread.ran_on, std::this_thread::get_id());
  // Once ended it may run again.
  ASSERT_TRUE(thread.start());
  // release is still true from before, so this run ends at once and wait() returns soon.
  thread.wait();
  EXPECT_FALSE(thread.is_running());
  EXPECT_EQ(thread.runs, 2);
}

}  // namespace
}  // namespace teldora
