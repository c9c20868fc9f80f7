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

// What main received: the arguments this test program was started with, as GoogleTest kept them.
class MainArguments {
 public:
  MainArguments() : texts_(::testing::internal::GetArgvs()) {
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(texts_.size()); }
  char** argv() { return pointers_.data(); }
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

// On POSIX systems the parameters are main's own; on Windows the process's command line, split
// once, which for this program's ASCII arguments gives what the C runtime handed main.
TEST(ReadCommandLine, GivesTheParametersThisProgramWasStartedWith) {
  MainArguments main;
  ASSERT_GE(main.argc(), 1);
  const platform::CommandLine commandLine = platform::ReadCommandLine(main.argc(), main.argv());
  EXPECT_EQ(commandLine.programName, U16(main.texts()[0]));
  std::vector<std::u16string> expected;
  for (std::size_t i = 1; i < main.texts().size(); ++i) expected.push_back(U16(main.texts()[i]));
  EXPECT_EQ(commandLine.params, expected);
}

TEST(ExecutablePath, NamesThisTestProgramWhateverTheProgramName) {
  for (const std::u16string& programName : {std::u16string(), std::u16string(u"k715")}) {
    SCOPED_TRACE(test_support::U8(programName));
    const std::filesystem::path path(platform::ExecutablePath(programName));
    EXPECT_TRUE(path.is_absolute());
    EXPECT_EQ(path.stem(), "platform_test");
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
  }
}

TEST(ExecutableFolder, EndsInASeparator) {
  const std::u16string path = platform::ExecutablePath(u"");
  const std::u16string folder = platform::ExecutableFolder(u"");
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
  // Windows records the path the program was started by itself, whatever name is given.
  if (platform::detail::IsPathSeparator(u'\\')) {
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
  // The path this program was executed by, when absolute (as the test runner starts it), is its
  // path as it stands.
  const std::string executed = ::testing::internal::GetArgvs().front();
  if (!executed.empty() && executed.front() == '/' && executed.find("/./") == std::string::npos) {
    EXPECT_EQ(platform::detail::SystemExecutablePath(U16(executed)), U16(executed));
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
