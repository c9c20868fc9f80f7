#include "platform/Keyboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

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
