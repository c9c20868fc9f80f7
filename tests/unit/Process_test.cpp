#include "platform/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ProcessDetail.h"
#include "tests/unit/TestSupport.h"

namespace {

using platform::ChangeFileExt;
using test_support::U16;

// Restores the process's own parameters after a test that recorded others.
class ProcessTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::SetCommandLine(0, nullptr); }
};

TEST_F(ProcessTest, ParametersComeFromTheRecordedCommandLine) {
  if (!platform::detail::ArgumentsComeFromMain()) {
    GTEST_SKIP() << "this system reads its own command line";
  }
  char program[] = "k715";
  char mode[] = "/R3";
  char japanese[] = "\xE7\xB7\x9A\xE8\x89\xB2";  // 線色
  char invalid[] =
      "a\xFF"
      "b";
  char empty[] = "";
  char* argv[] = {program, mode, japanese, invalid, empty, nullptr};
  platform::SetCommandLine(5, argv);
  EXPECT_EQ(platform::ParamCount(), 4);
  EXPECT_EQ(platform::ParamStr(1), u"/R3");
  EXPECT_EQ(platform::ParamStr(2), U16("線色"));
  EXPECT_EQ(platform::ParamStr(3), u"a\uFFFDb");
  EXPECT_EQ(platform::ParamStr(4), u"");
  EXPECT_EQ(platform::ParamStr(5), u"");
  EXPECT_EQ(platform::ParamStr(-1), u"");
  // Parameter 0 is the executable's path, not the name main received.
  EXPECT_EQ(platform::ParamStr(0), platform::ExecutablePath());
}

TEST_F(ProcessTest, NoParameters) {
  char program[] = "k715";
  char* argv[] = {program, nullptr};
  platform::SetCommandLine(1, argv);
  if (platform::detail::ArgumentsComeFromMain()) {
    EXPECT_EQ(platform::ParamCount(), 0);
  }
  EXPECT_EQ(platform::ParamStr(platform::ParamCount() + 1), u"");
  EXPECT_EQ(platform::ParamStr(-5), u"");
}

TEST_F(ProcessTest, WithoutARecordedCommandLineTheSystemsOwnIsUsed) {
  platform::SetCommandLine(0, nullptr);
  const std::vector<std::u16string> own = platform::detail::SystemArguments(0, nullptr);
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(platform::ParamCount(), static_cast<int>(own.size()) - 1);
  for (int i = 1; i <= platform::ParamCount(); ++i) {
    EXPECT_EQ(platform::ParamStr(i), own[static_cast<std::size_t>(i)]);
  }
}

TEST_F(ProcessTest, ExecutablePathNamesThisTestProgram) {
  const std::filesystem::path path(platform::ExecutablePath());
  EXPECT_TRUE(path.is_absolute());
  EXPECT_EQ(path.stem(), "platform_test");
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

TEST_F(ProcessTest, ExecutableFolderEndsInASeparator) {
  const std::u16string path = platform::ExecutablePath();
  const std::u16string folder = platform::ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(platform::detail::IsPathSeparator(folder.back()));
  ASSERT_EQ(path.compare(0, folder.size(), folder), 0);
  for (const char16_t c : path.substr(folder.size())) {
    EXPECT_FALSE(platform::detail::IsPathSeparator(c));
  }
  EXPECT_EQ(std::filesystem::path(folder), std::filesystem::path(path).parent_path() / "");
}

// Started through a symbolic link, the program's path is the link's, not its target's; a name
// that is not this program, or none, gives the executable the system resolved.
TEST(SystemExecutablePath, StartedThroughALinkIsTheLinksPath) {
  namespace fs = std::filesystem;
  if (!platform::detail::ArgumentsComeFromMain()) {
    GTEST_SKIP() << "this system records the path the program was started by";
  }
  const std::u16string resolved = platform::detail::SystemExecutablePath(u"");
  ASSERT_FALSE(resolved.empty());
  const fs::path dir = test_support::ScratchPath("process_links");
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  fs::create_directories(dir / "sub");
  std::error_code error;
  fs::create_symlink(fs::path(resolved), dir / "tool", error);
  if (error) GTEST_SKIP() << "no symbolic links here";
  fs::create_symlink(dir / "tool", dir / "sub" / "again");
  test_support::WriteBytes(dir / "other", "not this program");
  const struct {
    const char* name;
    std::u16string argv0;
    std::u16string expected;
  } cases[] = {
      {"a link", (dir / "tool").u16string(), (dir / "tool").u16string()},
      {"a link to a link", (dir / "sub" / "again").u16string(),
       (dir / "sub" / "again").u16string()},
      {"with a dot folder", (dir / "." / "tool").u16string(), (dir / "tool").u16string()},
      {"another file", (dir / "other").u16string(), resolved},
      {"no such file", (dir / "missing").u16string(), resolved},
      {"the resolved path itself", resolved, resolved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::detail::SystemExecutablePath(c.argv0), c.expected);
  }
  fs::remove_all(dir, ignored);
}

TEST(ChangeFileExt, Table) {
  const bool backslashSeparates = platform::detail::IsPathSeparator(u'\\');
  struct Case {
    std::u16string path;
    std::u16string ext;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"/opt/k715/k715", u".dat", u"/opt/k715/k715.dat"},
      {u"/opt/k715/k715.exe", u".dat", u"/opt/k715/k715.dat"},
      {u"/opt/k715.d/k715", u".dat", u"/opt/k715.d/k715.dat"},
      {u"/opt/k715.d/k715.tar.gz", u".dat", u"/opt/k715.d/k715.tar.dat"},
      {u"k715.exe", u".dat", u"k715.dat"},
      {u"k715", u".dat", u"k715.dat"},
      {u"k715.", u".dat", u"k715.dat"},
      {u"/opt/.hidden", u".dat", u"/opt/.dat"},
      {u"/opt/", u".dat", u"/opt/.dat"},
      {u"", u".dat", u".dat"},
      {u"k715.exe", u"", u"k715"},
      {U16("/図面/線色.txt"), u".dat", U16("/図面/線色.dat")},
      {u"C:\\k715.d\\k715", u".dat",
       backslashSeparates ? u"C:\\k715.d\\k715.dat" : u"C:\\k715.dat"},
      {u"C:\\tools\\k715.exe", u".dat", u"C:\\tools\\k715.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test_support::U8(c.path));
    EXPECT_EQ(ChangeFileExt(c.path, c.ext), c.expected);
  }
}

}  // namespace
