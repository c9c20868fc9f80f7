// File-system faults met by a whole mode run of the line tool, driven in this process through
// platform's write-fault seam: every step of both saves (the host's file, then the settings file)
// failing in turn, as a full disk or a read-only folder makes it fail, and the process ending
// abruptly at every step, as when it is killed. Also the host's file and the settings file being
// folders. The rules hold in every case: the run ends normally, the host's file is either absent
// or complete (a failed save leaves none), the settings file is either the old one, intact, or
// the complete new one, and no temporary file is left behind by a failure.
//
// The same faults against the built executable (a read-only mount, a full disk, an unreadable
// settings file, system calls failing or the process killed at each of them) are
// tests/e2e/faults.sh.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <system_error>

#include "platform/FileSystem.h"
#include "tests/unit/TestSupport.h"
#include "tool/Unit1.h"

namespace {

namespace fs = std::filesystem;
using platform::WriteStep;
using test_support::ReadBytes;
using test_support::WriteBytes;

constexpr char kOldTemp[] =
    "hp1 1 2\r\nhp2 3 4\r\n";  // the host's file: a line from (1,2) to (3,4)
constexpr char kOldDat[] =
    "\xEF\xBB\xBF"
    "10\r\n20\r\n7.5\r\n-8.5\r\n3\r\n4\r\n25\r\n1\r\nC=3 L=4 W=25\r\n";

// The write steps of a mode run: the host's file is opened, written, closed and renamed (it is not
// flushed to the disk), then the settings file is opened, written, flushed, closed and renamed.
constexpr int kTempFileSteps = 4;
constexpr int kRunSteps = kTempFileSteps + 5;

// The write steps of one run in their order, counted by the seam.
class StepCounter {
 public:
  StepCounter() {
    platform::SetWriteFaultHook([this](WriteStep) {
      ++steps_;
      return false;
    });
  }
  ~StepCounter() { platform::SetWriteFaultHook({}); }
  int steps() const { return steps_; }

 private:
  int steps_ = 0;
};

class FaultsTest : public ::testing::Test {
 protected:
  // The folder is named after the test and the working folder, not at random: a death test's
  // child may run the test again from its start in a process of its own, and must meet the same
  // folder.
  FaultsTest() {
    const std::string where = fs::current_path().string();
    dir_ = fs::temp_directory_path() /
           ("k715_faults_" + std::to_string(std::hash<std::string>{}(where)) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    fs::create_directories(dir_);
  }
  ~FaultsTest() override {
    platform::SetWriteFaultHook({});
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path Temp() const { return dir_ / "JWC_TEMP.TXT"; }
  fs::path Dat() const { return dir_ / "k715.dat"; }

  // Empties the folder and puts the old host's file and the old settings file in it.
  void Prepare() {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path(), ignored);
    WriteBytes(Temp(), kOldTemp);
    WriteBytes(Dat(), kOldDat);
  }

  // A mode run of the tool in this folder: shown, drawn, closed, saved.
  void RunMode() {
    RunContext context;
    context.executableFolder = dir_.u16string() + u"/";
    context.executablePath = context.executableFolder + u"k715";
    context.params = {u"/R0"};
    TForm1 form(std::move(context));
    form.Show();
  }

  // The names in the folder.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  fs::path dir_;
};

// The files a fault-free run writes, for comparing.
struct Outcome {
  std::string temp;
  std::string dat;
};

TEST_F(FaultsTest, EveryFailingWriteStepKeepsTheRules) {
  Prepare();
  int steps = 0;
  {
    StepCounter counter;
    RunMode();
    steps = counter.steps();
  }
  const Outcome good{ReadBytes(Temp()), ReadBytes(Dat())};
  ASSERT_NE(good.temp, kOldTemp);
  ASSERT_NE(good.dat, kOldDat);
  ASSERT_EQ(steps, kRunSteps);

  for (int failing = 1; failing <= steps; ++failing) {
    SCOPED_TRACE("failing step " + std::to_string(failing));
    Prepare();
    int step = 0;
    platform::SetWriteFaultHook([&](WriteStep) { return ++step == failing; });
    RunMode();
    platform::SetWriteFaultHook({});
    // A temporary file that cannot be made leaves writing the host's file in place, which goes
    // through; any later failure leaves no host's file.
    const bool inPlace = failing == 1;
    const bool tempFailed = failing <= kTempFileSteps && !inPlace;
    if (tempFailed) {
      EXPECT_FALSE(fs::exists(Temp())) << "a failed save leaves no host's file";
    } else {
      EXPECT_EQ(ReadBytes(Temp()), good.temp);
    }
    // The settings file: intact when its own save failed, the new one otherwise; and intact when
    // the host's file failed, for the host was handed no line whose end it could record.
    EXPECT_EQ(ReadBytes(Dat()),
              tempFailed || failing > kTempFileSteps ? std::string(kOldDat) : good.dat);
    const std::set<std::string> expected = tempFailed
                                               ? std::set<std::string>{"k715.dat"}
                                               : std::set<std::string>{"JWC_TEMP.TXT", "k715.dat"};
    EXPECT_EQ(Names(), expected) << "no temporary file is left behind";
  }
}

TEST_F(FaultsTest, EveryWriteStepFailingAtOnceKeepsTheRules) {
  // A read-only folder or a full disk: nothing can be written at all.
  Prepare();
  platform::SetWriteFaultHook([](WriteStep) { return true; });
  RunMode();
  platform::SetWriteFaultHook({});
  EXPECT_FALSE(fs::exists(Temp()));
  EXPECT_EQ(ReadBytes(Dat()), kOldDat);
  EXPECT_EQ(Names(), std::set<std::string>{"k715.dat"});
}

TEST_F(FaultsTest, DyingAtEveryWriteStepLeavesOldOrNewFilesWhole) {
  Prepare();
  RunMode();
  const Outcome good{ReadBytes(Temp()), ReadBytes(Dat())};

  for (int dying = 1; dying <= kRunSteps; ++dying) {
    SCOPED_TRACE("dying at step " + std::to_string(dying));
    Prepare();
    EXPECT_EXIT(
        {
          int step = 0;
          platform::SetWriteFaultHook([&](WriteStep) {
            if (++step == dying) std::_Exit(9);
            return false;
          });
          RunMode();
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(9), "");
    // Before the rename of each file its old contents stand, after it the new ones, whole.
    EXPECT_EQ(ReadBytes(Temp()), dying <= kTempFileSteps ? std::string(kOldTemp) : good.temp);
    EXPECT_EQ(ReadBytes(Dat()), std::string(kOldDat));
    // What an abrupt end leaves besides: its lock file, and at most the temporary file of the
    // interrupted write, beside its target and never under its name.
    std::set<std::string> others = Names();
    others.erase("JWC_TEMP.TXT");
    others.erase("k715.dat");
    others.erase("k715.lck");  // the lock file, which the system lets go of as the process ends
    EXPECT_LE(others.size(), 1u);
    for (const std::string& name : others) {
      EXPECT_EQ(name.rfind(dying <= kTempFileSteps ? "JWC_TEMP.TXT.tmp" : "k715.dat.tmp", 0), 0u)
          << name;
    }
  }
}

TEST_F(FaultsTest, HostFileThatIsAFolder) {
  // Nothing to read, and the save cannot replace a folder: the folder and what it holds stay.
  fs::create_directories(Temp());
  WriteBytes(Temp() / "inside.txt", "kept");
  WriteBytes(Dat(), kOldDat);
  RunMode();
  EXPECT_TRUE(fs::is_directory(Temp()));
  EXPECT_EQ(ReadBytes(Temp() / "inside.txt"), "kept");
  // The host was handed nothing, so the settings keep the end point they had: the file stays.
  EXPECT_EQ(ReadBytes(Dat()), kOldDat);
  EXPECT_EQ(Names(), (std::set<std::string>{"JWC_TEMP.TXT", "k715.dat"}));
}

TEST_F(FaultsTest, SettingsFileThatIsAFolder) {
  // The settings are the values before reading, and saving them cannot replace the folder.
  WriteBytes(Temp(), kOldTemp);
  fs::create_directories(Dat());
  WriteBytes(Dat() / "inside.txt", "kept");
  RunMode();
  EXPECT_TRUE(fs::is_directory(Dat()));
  EXPECT_EQ(ReadBytes(Dat() / "inside.txt"), "kept");
  EXPECT_NE(ReadBytes(Temp()).find("1 2 3 4\r\n"), std::string::npos);
  EXPECT_EQ(Names(), (std::set<std::string>{"JWC_TEMP.TXT", "k715.dat"}));
}

TEST_F(FaultsTest, ReadOnlySettingsFileIsLeftAsItIs) {
  // Made read-only by its user: the run draws with its settings and leaves it as it is.
  Prepare();
  fs::permissions(Dat(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const fs::perms perms = fs::status(Dat()).permissions();
  RunMode();
  EXPECT_EQ(ReadBytes(Dat()), kOldDat);
  EXPECT_EQ(fs::status(Dat()).permissions(), perms);
  EXPECT_NE(ReadBytes(Temp()).find("1 2 3 4\r\n"), std::string::npos);
  EXPECT_EQ(Names(), (std::set<std::string>{"JWC_TEMP.TXT", "k715.dat"}));
  fs::permissions(Dat(), fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
