#include "platform/Keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetEscapeKeyReader({}); }
};

TEST_F(KeyboardTest, TheInstalledReaderIsAskedOnEveryCall) {
  int calls = 0;
  bool held = true;
  platform::SetEscapeKeyReader([&] {
    ++calls;
    return held;
  });
  EXPECT_TRUE(platform::EscapeKeyDown());
  held = false;
  EXPECT_FALSE(platform::EscapeKeyDown());
  EXPECT_EQ(calls, 2);
}

TEST_F(KeyboardTest, AnEmptyReaderRestoresTheSystemsReader) {
  platform::SetEscapeKeyReader([] { return true; });
  platform::SetEscapeKeyReader({});
  // Nobody holds Esc while the tests run.
  EXPECT_FALSE(platform::EscapeKeyDown());
  EXPECT_EQ(platform::EscapeKeyDown(), platform::SystemEscapeKeyDown());
}

TEST_F(KeyboardTest, AReaderThatThrowsCountsAsNotPressed) {
  platform::SetEscapeKeyReader([]() -> bool { throw std::runtime_error("no keyboard"); });
  EXPECT_FALSE(platform::EscapeKeyDown());
}

// The throttle over the system's reader, driven by a clock of its own: each step sets the time
// and the key, polls once, and checks the answer and how often the source has been asked.
TEST(ThrottledKeyReaderTest, AsksTheSourceAtMostOnceAnInterval) {
  using std::chrono::milliseconds;
  struct Step {
    long long atMs;
    bool held;
    bool answer;
    int asks;
  };
  const std::vector<Step> steps = {
      {1000, false, false, 1},  // the first poll asks
      {1000, true, false, 1},   // pressed now, but the last answer stands within the interval
      {1019, true, false, 1},   // still within it
      {1020, true, true, 2},    // the interval is over: asked, and seen
      {1030, false, true, 2},   // released: the answer "pressed" stands until the next ask
      {1045, false, false, 3},  // asked again
      {1045, true, false, 3},
      {1000, true, true, 4},  // the clock behind the last ask: asked at once
      {1001, false, true, 4},
      {5000, false, false, 5},  // long after: one ask
  };
  long long nowMs = 0;
  bool held = false;
  int asks = 0;
  platform::ThrottledKeyReader reader(
      [&] {
        ++asks;
        return held;
      },
      [&] { return std::chrono::nanoseconds(milliseconds(nowMs)); }, milliseconds(20));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.atMs);
    nowMs = step.atMs;
    held = step.held;
    EXPECT_EQ(reader(), step.answer);
    EXPECT_EQ(asks, step.asks);
  }
}

// Many polls in quick succession, as the write-back makes them: one ask for each interval that
// the polls span, so that Esc pressed during the run is seen within one interval.
TEST(ThrottledKeyReaderTest, APressIsSeenWithinOneIntervalOfPolls) {
  using std::chrono::microseconds;
  long long nowUs = 0;
  const long long pressedAtUs = 123'456;
  int asks = 0;
  platform::ThrottledKeyReader reader(
      [&] {
        ++asks;
        return nowUs >= pressedAtUs;
      },
      [&] { return std::chrono::nanoseconds(microseconds(nowUs)); }, platform::kEscapeAskInterval);
  long long seenAtUs = -1;
  for (nowUs = 0; nowUs <= 1'000'000; nowUs += 7) {  // a poll every 7 microseconds
    if (reader()) {
      seenAtUs = nowUs;
      break;
    }
  }
  ASSERT_GE(seenAtUs, pressedAtUs);
  EXPECT_LE(seenAtUs - pressedAtUs,
            std::chrono::duration_cast<microseconds>(platform::kEscapeAskInterval).count() + 7);
  EXPECT_LE(asks, 1 + pressedAtUs / 20'000 + 1);
}

// In a fresh process without a display the system's reader says "not pressed", every time.
TEST(KeyboardDeathTest, WithoutADisplayEscIsNotPressed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static char noDisplay[] = "DISPLAY=";
        putenv(noDisplay);
        const bool pressed = platform::SystemEscapeKeyDown() || platform::SystemEscapeKeyDown();
        std::exit(pressed ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
