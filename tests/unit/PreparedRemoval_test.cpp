// A removal prepared beforehand: it removes the file it names (a link, not its target), never a
// folder, names nothing until prepared, and names the file beside the executable from argv[0].

#include "platform/PreparedRemoval.h"
#include "tests/unit/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using platform::PreparedRemoval;
using test_support::WriteBytes;

class PreparedRemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_support::ScratchPath(
        std::string("removal_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

TEST_F(PreparedRemovalTest, RemovesTheFileItNamesAndNoFolder) {
  PreparedRemoval removal;
  EXPECT_FALSE(removal.prepared());
  EXPECT_FALSE(removal.Remove()) << "nothing named yet";
  EXPECT_FALSE(removal.Prepare(u"")) << "an empty name";
  EXPECT_FALSE(removal.Prepare(std::u16string(u"a\0b", 3))) << "a NUL in the name";
  EXPECT_FALSE(removal.prepared());

  WriteBytes(dir_ / "JWC_TEMP.TXT", "hp1 1 2\r\n");
  ASSERT_TRUE(removal.Prepare((dir_ / "JWC_TEMP.TXT").u16string()));
  EXPECT_TRUE(removal.Remove());
  EXPECT_FALSE(fs::exists(dir_ / "JWC_TEMP.TXT"));
  EXPECT_FALSE(removal.Remove()) << "already gone";

  fs::create_directories(dir_ / "folder");
  ASSERT_TRUE(removal.Prepare((dir_ / "folder").u16string()));
  EXPECT_FALSE(removal.Remove());
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
}

#ifndef _WIN32
TEST_F(PreparedRemovalTest, RemovesALinkNotItsTarget) {
  WriteBytes(dir_ / "target", "x");
  fs::create_symlink(dir_ / "target", dir_ / "JWC_TEMP.TXT");
  PreparedRemoval removal;
  ASSERT_TRUE(removal.Prepare((dir_ / "JWC_TEMP.TXT").u16string()));
  EXPECT_TRUE(removal.Remove());
  EXPECT_FALSE(fs::is_symlink(dir_ / "JWC_TEMP.TXT"));
  EXPECT_TRUE(fs::exists(dir_ / "target"));
}

// The folder argv[0] names when it names one; the running executable's otherwise, and for a
// start through a descriptor ("/dev/fd/N"), whose folder is no folder of the program's.
TEST_F(PreparedRemovalTest, NamesTheFileBesideTheExecutable) {
  WriteBytes(dir_ / "JWC_TEMP.TXT", "hp1 1 2\r\n");
  const std::string argv0 = (dir_ / "k715").string();
  PreparedRemoval removal;
  ASSERT_TRUE(removal.PrepareBesideExecutable(argv0.c_str(), "JWC_TEMP.TXT"));
  EXPECT_TRUE(removal.Remove());
  EXPECT_FALSE(fs::exists(dir_ / "JWC_TEMP.TXT"));

  const fs::path self = fs::read_symlink("/proc/self/exe");
  const fs::path beside = self.parent_path() / "k715_removal_probe.txt";
  for (const char* started : {"k715", "/dev/fd/3"}) {
    SCOPED_TRACE(started);
    WriteBytes(beside, "x");
    ASSERT_TRUE(removal.PrepareBesideExecutable(started, "k715_removal_probe.txt"));
    EXPECT_TRUE(removal.Remove());
    EXPECT_FALSE(fs::exists(beside));
  }
}
#endif

}  // namespace
