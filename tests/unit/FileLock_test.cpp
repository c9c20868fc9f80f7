// The lock that makes runs in one folder take turns: held by one at a time, waited for a bounded
// time, its file removed when let go, and nothing at all where no lock file can be made.

#include "platform/FileLock.h"
#include "tests/unit/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace {

namespace fs = std::filesystem;
using platform::FileLock;
using namespace std::chrono_literals;

class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_support::ScratchPath(
        std::string("lock_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::u16string Path() const { return (dir_ / "k715.lck").u16string(); }

  fs::path dir_;
};

TEST_F(FileLockTest, OneHolderAtATime) {
  FileLock first = FileLock::Acquire(Path(), 0ms);
  ASSERT_TRUE(first.held());
  EXPECT_TRUE(fs::exists(dir_ / "k715.lck"));
  EXPECT_FALSE(FileLock::Acquire(Path(), 30ms).held()) << "the wait runs out";
  first.Release();
  EXPECT_FALSE(first.held());
  EXPECT_FALSE(fs::exists(dir_ / "k715.lck")) << "the lock file goes with the lock";
  FileLock second = FileLock::Acquire(Path(), 0ms);
  EXPECT_TRUE(second.held());
  // Moved, the lock stays held by its new owner alone.
  FileLock moved = std::move(second);
  EXPECT_TRUE(moved.held());
  EXPECT_FALSE(second.held());  // NOLINT(bugprone-use-after-move): a moved-from lock is empty
  EXPECT_FALSE(FileLock::Acquire(Path(), 0ms).held());
}

TEST_F(FileLockTest, AWaiterGetsTheLockWhenItIsLetGo) {
  FileLock first = FileLock::Acquire(Path(), 0ms);
  ASSERT_TRUE(first.held());
  std::thread releaser([&first] {
    std::this_thread::sleep_for(50ms);
    first.Release();
  });
  FileLock second = FileLock::Acquire(Path(), 10s);
  releaser.join();
  EXPECT_TRUE(second.held());
  EXPECT_TRUE(fs::exists(dir_ / "k715.lck"));
}

TEST_F(FileLockTest, NoLockWhereNoLockFileCanBeMade) {
  EXPECT_FALSE(FileLock::Acquire((dir_ / "missing" / "k715.lck").u16string(), 10s).held());
  EXPECT_FALSE(FileLock::Acquire(u"", 0ms).held());
  fs::create_directory(dir_ / "folder.lck");
  EXPECT_FALSE(FileLock::Acquire((dir_ / "folder.lck").u16string(), 0ms).held());
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.lck"));
}

}  // namespace
