/*
 * Runs platform's file functions against real files: reading them whole or with several threads,
 * replacing them through a temporary file, deleting them, and asking whether they exist or are
 * read-only. The fixture gives a test its own folder, and the tests compare the result, the bytes
 * and the names left there. Failures come from denied permissions, from a hook that makes a chosen
 * write step fail, and from a fake file whose length differs from the one it was opened with. The
 * hook stays installed between calls, so it has to be removed before a write that should succeed.
 * Where the system lacks what a case needs, such as symbolic links or enforced permissions, the
 * test skips itself.
 */
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "platform/FileSystemDetail.h"
#include "tests/unit/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::WriteStep;
using test_support::ReadBytes;
using test_support::WriteBytes;

// A fresh folder for each test, removed afterwards; the fault hook is removed too.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = test_support::ScratchPath(std::string("fs_") + info->test_suite_name() + "_" +
                                     info->name());
    // A run that ended before TearDown may have left its folder here; old files in it would upset
    // the checks made through Names().
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Hooks in these tests capture locals of the test body by reference. Those are gone by now, so
    // the hook must not live on into the next test's writes.
    platform::SetWriteFaultHook({});
    std::error_code ignored;
    // Some tests take the write right from the folder; without giving it back, its entries could
    // not be removed. The error_code overloads keep a failing cleanup from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }

  std::u16string Path(const char* name) const { return (dir_ / name).u16string(); }

  // The names in the test's folder, to show that no temporary file was left behind.
  std::vector<std::string> Names() const {
    // The order in which a directory_iterator gives its entries is unspecified, so the names are
    // sorted to be comparable with a fixed list.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Whether a file can be created in folder despite its permissions (as root, or where the system
  // does not enforce them); permission-based cases are skipped then.
  static bool CanStillWrite(const fs::path& folder) {
    // Tries the real thing instead of looking at the permission bits, because root passes them by.
    // The stream is closed by its own block before the probe is removed, as Windows does not
    // remove an open file, and the probe must not show up in Names().
    const fs::path probe = folder / "probe";
    { std::ofstream out(probe, std::ios::binary); }
    std::error_code ignored;
    const bool written = fs::exists(probe, ignored);
    fs::remove(probe, ignored);
    return written;
  }

  // A symbolic link at link to target; false where the system does not allow it.
  static bool MakeSymlink(const fs::path& target, const fs::path& link) {
    std::error_code error;
    fs::create_symlink(target, link, error);
    return !error;
  }

  fs::path dir_;
};

TEST_F(FileSystemTest, ReadWholeFileGivesTheExactBytes) {
  // The length 6 is given because the text holds a NUL: built from the bare literal, the string
  // would end after the "a". The bytes are a, NUL, b, CR, LF and 0xFF, so a text-mode conversion
  // of line ends would show too.
  const std::string bytes = std::string("a\0b\r\n\xFF", 6);
  WriteBytes(dir_ / "f.bin", bytes);
  EXPECT_EQ(platform::ReadWholeFile(Path("f.bin")), bytes);
  WriteBytes(dir_ / "empty", "");
  // An empty file gives an empty string, which is a different result from the nullopt of a file
  // that cannot be read.
  EXPECT_EQ(platform::ReadWholeFile(Path("empty")), std::string());
}

TEST_F(FileSystemTest, ReadWholeFileRefusesWhatIsNoReadableFile) {
  EXPECT_EQ(platform::ReadWholeFile(Path("missing")), std::nullopt);
  EXPECT_EQ(platform::ReadWholeFile(dir_.u16string()), std::nullopt);
  EXPECT_EQ(platform::ReadWholeFile(u""), std::nullopt);
  EXPECT_EQ(platform::ReadWholeFile(Path("missing/f.txt")), std::nullopt);
}

TEST_F(FileSystemTest, ReadWholeFileRefusesAnUnreadableFile) {
  WriteBytes(dir_ / "secret", "x");
  fs::permissions(dir_ / "secret", fs::perms::none);
  // Opening the file is the test of whether the permissions count: root reads it in spite of them.
  // Then the right is given back before skipping, so that the folder can be cleaned up.
  if (std::ifstream(dir_ / "secret").is_open()) {
    fs::permissions(dir_ / "secret", fs::perms::owner_all);  // Windows: a read-only file stays
    GTEST_SKIP() << "permissions do not stop reading";
  }
  EXPECT_EQ(platform::ReadWholeFile(Path("secret")), std::nullopt);
}

TEST_F(FileSystemTest, ReadWholeFileReadsAFileOfMoreThan100MB) {
  // 101 * 1024 * 1024 is 105906176 bytes. Only the first and last four are written; resize_file
  // fills the rest with zeros, which is why the byte in the middle is expected to be NUL.
  const std::uintmax_t size = 101u * 1024 * 1024;
  {
    std::ofstream out(dir_ / "big", std::ios::binary);
    out << "head";
  }
  fs::resize_file(dir_ / "big", size);
  {
    // Opened for reading as well as writing, since an ofstream with its default modes would
    // truncate the file and lose its head and length.
    std::fstream out(dir_ / "big", std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(size - 4));
    out << "tail";
  }
  const std::optional<std::string> bytes = platform::ReadWholeFile(Path("big"));
  ASSERT_TRUE(bytes.has_value());
  ASSERT_EQ(bytes->size(), size);
  EXPECT_EQ(bytes->substr(0, 4), "head");
  EXPECT_EQ(bytes->substr(size - 4), "tail");
  EXPECT_EQ((*bytes)[size / 2], '\0');
}

TEST_F(FileSystemTest, ReadFileBytesGivesTheExactBytesWithAnyNumberOfThreads) {
  // Sizes around the least range that a thread of its own reads, and a file of several ranges
  // whose size no count of threads divides.
  std::mt19937 rng(715);
  // The sizes are 0, 1, 4194303, 4194304 and 13631495 bytes: nothing, one byte, one byte short of
  // 4 MiB, exactly 4 MiB, and a length that leaves a remainder for 2, 3 and 8 threads. The
  // generator has a fixed seed, so a failure can be repeated.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, (std::size_t{4} << 20) - 1,
                                 std::size_t{4} << 20, (std::size_t{13} << 20) + 7}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    {
      std::ofstream out(dir_ / "f.bin", std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // A count of 0 is accepted as well and must give the same bytes as the others.
    for (const unsigned threads : {0u, 1u, 2u, 3u, 8u}) {
      SCOPED_TRACE(testing::Message() << size << " bytes, " << threads << " threads");
      const std::optional<platform::FileBytes> read =
          platform::ReadFileBytes(Path("f.bin"), threads);
      ASSERT_TRUE(read.has_value());
      // Compared inside EXPECT_TRUE, because EXPECT_EQ would print megabytes of random bytes on a
      // failure.
      EXPECT_TRUE(read->view() == bytes);
    }
  }
  EXPECT_FALSE(platform::ReadFileBytes(Path("missing"), 4).has_value());
  EXPECT_FALSE(platform::ReadFileBytes(dir_.u16string(), 4).has_value());
}

// A file behind readAt that holds now bytes, although it held size when it was opened, and whose
// reads at failAt and beyond fail.
struct FakeFile {
  std::string now;
  // Converted to size_t, -1 is the largest value, which no offset in these tests reaches: by
  // default no read fails.
  std::size_t failAt = static_cast<std::size_t>(-1);
  // Answers as a positioned system read does: -1 for a failure, 0 at or beyond the end, otherwise
  // the number of bytes copied, which may be less than n. With 4 MiB asked for at offset 0 of a
  // long file it gives 3 MiB, so the caller has to ask again at 3 MiB for the rest.
  long long operator()(std::size_t offset, char* p, std::size_t n) const {
    // Only the start of a read counts here: one that starts below failAt succeeds even if it runs
    // past it.
    if (offset >= failAt) return -1;
    if (offset >= now.size()) return 0;
    // A short read now and then, as the system may give.
    const std::size_t got = std::min({n, now.size() - offset, std::size_t{3} << 20});
    std::copy_n(now.data() + offset, got, p);
    return static_cast<long long>(got);
  }
};

// A sparse file that claims a gigabyte of holes after a few bytes of text: read up to its first
// hole, it takes no memory for them; read whole, every byte.
TEST_F(FileSystemTest, ReadFileBytesUpToTheFirstHole) {
  const fs::path path = dir_ / "sparse";
  WriteBytes(path, "hp1 1 2\r\n");
  // Extends the file to 1 GiB without writing anything, which leaves a hole on file systems that
  // support them.
  fs::resize_file(path, std::uintmax_t{1} << 30);
  const auto upToHole = platform::ReadFileBytes(path.u16string(), 4, platform::Reach::UpToHole);
  ASSERT_TRUE(upToHole.has_value());
  // The whole gigabyte coming back means that the system reported no hole, so there is nothing to
  // test.
  if (upToHole->size() == std::size_t{1} << 30) GTEST_SKIP() << "no holes here";
  // A hole starts at a block boundary, not right after the text, so the result may carry some
  // zeros behind the 9 bytes. Hence an upper bound for the size and a comparison of the beginning
  // only.
  EXPECT_LT(upToHole->size(), std::size_t{1} << 20);
  EXPECT_EQ(upToHole->view().substr(0, 9), "hp1 1 2\r\n");
  // A file without holes is read whole all the same.
  WriteBytes(dir_ / "plain", "hp1 1 2\r\nhp2 3 4\r\n");
  const auto plain =
      platform::ReadFileBytes((dir_ / "plain").u16string(), 1, platform::Reach::UpToHole);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->view(), "hp1 1 2\r\nhp2 3 4\r\n");
}

TEST(ReadOpenFile, AFileThatGrowsShrinksOrFailsWhileRead) {
  constexpr std::size_t kSize = std::size_t{20} << 20;  // five ranges of 4 MiB
  // The 100000 bytes beyond kSize are what the grown file has gained since it was opened.
  std::string bytes(kSize + 100000, '\0');
  // i * 7 alone repeats every 256 bytes, so ranges of 4 MiB would all look alike. i / 4093 shifts
  // the pattern step by step and makes about three quarters of the bytes differ between one range
  // and the next, so that swapped ranges are noticed.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4093);
  struct Case {
    const char* name;
    std::size_t now;     // the file's length while it is read
    std::size_t failAt;  // the first offset whose read fails
    // The length expected to be read; nullopt where one failed read must make the whole result
    // fail instead of giving a shorter one.
    std::optional<std::size_t> read;
  };
  // ReadOpenFile is told kSize in each case, while the fake file holds now bytes. Shrunk to 6 MiB,
  // the second range (4 to 8 MiB) stops halfway and the later ones get nothing, so 6 MiB remain.
  // In the last case all kSize bytes can be read, and the failure comes from the read at offset
  // kSize that looks for growth; that too must give nullopt.
  const Case cases[] = {
      {"as opened", kSize, static_cast<std::size_t>(-1), kSize},
      {"grown: read on to the new end", kSize + 100000, static_cast<std::size_t>(-1),
       kSize + 100000},
      {"shrunk inside the second range: up to the new end", (std::size_t{6} << 20),
       static_cast<std::size_t>(-1), std::size_t{6} << 20},
      {"emptied", 0, static_cast<std::size_t>(-1), 0},
      {"a read of the last range fails", kSize, kSize - 10, std::nullopt},
      {"the read beyond the end fails", kSize, kSize, std::nullopt},
  };
  for (const Case& c : cases) {
    // One thread for all five ranges, one for each, and more threads than ranges.
    for (const unsigned threads : {1u, 5u, 8u}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << threads << " threads");
      const FakeFile file{bytes.substr(0, c.now), c.failAt};
      const std::optional<platform::FileBytes> read =
          platform::detail::ReadOpenFile(kSize, threads, file);
      // Checked first, so that the failing cases can leave the loop below and the others can
      // dereference read.
      ASSERT_EQ(read.has_value(), c.read.has_value());
      if (!read) continue;
      ASSERT_EQ(read->size(), *c.read);
      EXPECT_TRUE(read->view() == std::string_view(bytes).substr(0, *c.read));
    }
  }
}

TEST_F(FileSystemTest, WriteFileAtomicallyCreatesAndReplaces) {
  ASSERT_TRUE(platform::WriteFileAtomically(Path("JWC_TEMP.TXT"), "first\r\n"));
  EXPECT_EQ(ReadBytes(dir_ / "JWC_TEMP.TXT"), "first\r\n");
  // Shorter than the contents before it (4 bytes after 7), so a tail left over from the old file
  // would show.
  ASSERT_TRUE(platform::WriteFileAtomically(Path("JWC_TEMP.TXT"), "hq\r\n"));
  EXPECT_EQ(ReadBytes(dir_ / "JWC_TEMP.TXT"), "hq\r\n");
  ASSERT_TRUE(platform::WriteFileAtomically(Path("JWC_TEMP.TXT"), ""));
  EXPECT_EQ(ReadBytes(dir_ / "JWC_TEMP.TXT"), "");
  EXPECT_EQ(Names(), std::vector<std::string>{"JWC_TEMP.TXT"});
}

TEST_F(FileSystemTest, WriteFileAtomicallyTakesJapaneseNames) {
  const std::u16string name = test_support::U16("線色.dat");
  ASSERT_TRUE(platform::WriteFileAtomically(dir_.u16string() + u"/" + name, "x"));
  EXPECT_EQ(ReadBytes(dir_ / fs::path(name)), "x");
  EXPECT_TRUE(platform::FileExists(dir_.u16string() + u"/" + name));
}

TEST_F(FileSystemTest, WriteFileAtomicallyFailsWithoutLeavingAnything) {
  EXPECT_FALSE(platform::WriteFileAtomically(Path("missing/f.txt"), "x"));
  EXPECT_FALSE(platform::WriteFileAtomically(u"", "x"));
  fs::create_directory(dir_ / "folder");
  // The rename cannot put a file in the place of a folder. This failure comes late, when a
  // temporary file may already exist, and Names() below shows that none remains.
  EXPECT_FALSE(platform::WriteFileAtomically(Path("folder"), "x"));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_EQ(Names(), std::vector<std::string>{"folder"});
}

TEST_F(FileSystemTest, WriteFileAtomicallyFailsInAReadOnlyFolder) {
  WriteBytes(dir_ / "JWC_TEMP.TXT", "old");
  // Reading and entering stay allowed, so the old file can still be compared and the folder
  // listed, but no new entry can be made in it.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  if (CanStillWrite(dir_)) GTEST_SKIP() << "permissions do not stop writing";
  // No fallback is asked for, so the old file is not written in place, although its own
  // permissions would allow that.
  EXPECT_FALSE(platform::WriteFileAtomically(Path("JWC_TEMP.TXT"), "new"));
  EXPECT_EQ(ReadBytes(dir_ / "JWC_TEMP.TXT"), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"JWC_TEMP.TXT"});
}

class WriteFaultTest : public FileSystemTest, public ::testing::WithParamInterface<WriteStep> {};

// A failure at any step leaves the old contents in place and no temporary file behind.
TEST_P(WriteFaultTest, FaultKeepsTheOldFile) {
  const WriteStep failing = GetParam();
  WriteBytes(dir_ / "JWC_TEMP.TXT", "old\r\n");
  // Records each step that the writer asks the hook about, in order. Returning true makes that
  // step fail.
  std::vector<WriteStep> asked;
  platform::SetWriteFaultHook([&](WriteStep step) {
    asked.push_back(step);
    return step == failing;
  });
  EXPECT_FALSE(platform::WriteFileAtomically(Path("JWC_TEMP.TXT"), "new contents\r\n"));
  // The failing step was reached, and nothing was renamed after an earlier failure.
  EXPECT_NE(std::find(asked.begin(), asked.end(), failing), asked.end());
  // When Rename itself is the failing step it is asked, of course, so the check holds for the
  // earlier steps only.
  if (failing != WriteStep::Rename) {
    EXPECT_EQ(std::find(asked.begin(), asked.end(), WriteStep::Rename), asked.end());
  }
  EXPECT_EQ(ReadBytes(dir_ / "JWC_TEMP.TXT"), "old\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"JWC_TEMP.TXT"});

  // Without a fault the same write goes through.
  platform::SetWriteFaultHook({});
  // Works only with the hook removed: it would go on failing the same step in this write.
  EXPECT_TRUE(platform::WriteFileAtomically(Path("JWC_TEMP.TXT"), "new contents\r\n"));
  EXPECT_EQ(ReadBytes(dir_ / "JWC_TEMP.TXT"), "new contents\r\n");
}

// When the target did not exist before, a failure leaves no file at all.
TEST_P(WriteFaultTest, FaultCreatesNoFile) {
  const WriteStep failing = GetParam();
  platform::SetWriteFaultHook([&](WriteStep step) { return step == failing; });
  EXPECT_FALSE(platform::WriteFileAtomically(Path("JWC_TEMP.TXT"), "x"));
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

// Gives the test instances readable names. GoogleTest accepts only letters, digits and underscores
// there, and each name must be different.
const char* StepName(WriteStep step) {
  switch (step) {
    case WriteStep::Open:
      return "Open";
    case WriteStep::Write:
      return "Write";
    case WriteStep::Sync:
      return "Sync";
    case WriteStep::Close:
      return "Close";
    case WriteStep::Rename:
      return "Rename";
    case WriteStep::OpenInPlace:
      return "OpenInPlace";
  }
  return "Unknown";
}

// OpenInPlace is left out because it is asked only with Fallback::InPlace, which the tests of this
// suite do not pass: the fault would never happen, and the writes expected to fail would succeed.
INSTANTIATE_TEST_SUITE_P(EveryStep, WriteFaultTest,
                         ::testing::Values(WriteStep::Open, WriteStep::Write, WriteStep::Sync,
                                           WriteStep::Close, WriteStep::Rename),
                         [](const ::testing::TestParamInfo<WriteStep>& info) {
                           return std::string(StepName(info.param));
                         });

TEST_F(FileSystemTest, WriteFileAtomicallyAsksTheStepsInOrder) {
  struct Case {
    const char* name;
    std::optional<platform::Durability> durability;  // nullopt: the default
    std::vector<WriteStep> steps;
  };
  // The flush comes before the rename, so that after a power failure the target's name does not
  // stand for contents that never reached the disk.
  const std::vector<WriteStep> flushed{WriteStep::Open, WriteStep::Write, WriteStep::Sync,
                                       WriteStep::Close, WriteStep::Rename};
  const Case cases[] = {
      {"default", std::nullopt, flushed},
      {"flushed", platform::Durability::Flushed, flushed},
      {"process-safe (no flush)",
       platform::Durability::ProcessSafe,
       {WriteStep::Open, WriteStep::Write, WriteStep::Close, WriteStep::Rename}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<WriteStep> asked;
    // Returns false for every step, so it only records them and the write goes through.
    platform::SetWriteFaultHook([&](WriteStep step) {
      asked.push_back(step);
      return false;
    });
    // Without a durability the shorter call is made, which tests the default argument itself and
    // not a value repeated here.
    EXPECT_TRUE(c.durability ? platform::WriteFileAtomically(Path("f"), "x", *c.durability)
                             : platform::WriteFileAtomically(Path("f"), "x"));
    EXPECT_EQ(asked, c.steps);
    EXPECT_EQ(ReadBytes(dir_ / "f"), "x");
    EXPECT_EQ(Names(), std::vector<std::string>{"f"});
  }
}

// Without the flush, a failure at any step that is asked still keeps the old file and leaves no
// temporary one.
TEST_P(WriteFaultTest, ProcessSafeFaultKeepsTheOldFile) {
  const WriteStep failing = GetParam();
  WriteBytes(dir_ / "JWC_TEMP.TXT", "old\r\n");
  platform::SetWriteFaultHook([&](WriteStep step) { return step == failing; });
  const bool written = platform::WriteFileAtomically(Path("JWC_TEMP.TXT"), "new contents\r\n",
                                                     platform::Durability::ProcessSafe);
  // With Sync as the failing step the write must succeed, and the file holds the new contents;
  // with the other four the old ones stay.
  EXPECT_EQ(written, failing == WriteStep::Sync);  // the flush is never asked
  EXPECT_EQ(ReadBytes(dir_ / "JWC_TEMP.TXT"), written ? "new contents\r\n" : "old\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"JWC_TEMP.TXT"});
}

// No temporary file can be made (a folder that refuses new files): with Fallback::InPlace the
// file itself is written; should that fail too, it is removed (never left torn, never old).
TEST_F(FileSystemTest, WriteInPlaceWhenNoTemporaryFileCanBeMade) {
  using platform::Fallback;
  struct Case {
    const char* name;
    Fallback fallback;
    std::vector<WriteStep> failing;  // besides the temporary file's creation
    bool written;
    std::optional<std::string> left;  // nullopt: no file
    std::vector<WriteStep> asked;
  };
  // Sync is in this list although the calls below pass ProcessSafe: writing in place flushes even
  // then. There is no Rename, since the file is written under its own name.
  const std::vector<WriteStep> inPlace{WriteStep::Open, WriteStep::OpenInPlace, WriteStep::Write,
                                       WriteStep::Sync, WriteStep::Close};
  // What is left depends on how far the write came. Refused at OpenInPlace, the old contents have
  // not been touched and stay. Once the file is open for writing they are lost, so a failing
  // Write, Sync or Close ends with the file removed. A failed Write skips the flush, but the file
  // is still closed.
  const Case cases[] = {
      {"no fallback", Fallback::None, {}, false, "old\r\n", {WriteStep::Open}},
      {"in place", Fallback::InPlace, {}, true, "new contents\r\n", inPlace},
      {"in place, the file refused too",
       Fallback::InPlace,
       {WriteStep::OpenInPlace},
       false,
       "old\r\n",
       {WriteStep::Open, WriteStep::OpenInPlace}},
      {"in place, a write failing",
       Fallback::InPlace,
       {WriteStep::Write},
       false,
       std::nullopt,
       {WriteStep::Open, WriteStep::OpenInPlace, WriteStep::Write, WriteStep::Close}},
      {"in place, the flush failing",
       Fallback::InPlace,
       {WriteStep::Sync},
       false,
       std::nullopt,
       inPlace},
      {"in place, the close failing",
       Fallback::InPlace,
       {WriteStep::Close},
       false,
       std::nullopt,
       inPlace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Put back for each case, because the one before may have replaced or removed the file.
    WriteBytes(dir_ / "JWC_TEMP.TXT", "old\r\n");
    std::vector<WriteStep> asked;
    platform::SetWriteFaultHook([&](WriteStep step) {
      asked.push_back(step);
      // Open fails in every case, which is what forces the choice between giving up and writing in
      // place; the case adds its own failing steps.
      return step == WriteStep::Open ||
             std::find(c.failing.begin(), c.failing.end(), step) != c.failing.end();
    });
    EXPECT_EQ(platform::WriteFileAtomically(Path("JWC_TEMP.TXT"), "new contents\r\n",
                                            platform::Durability::ProcessSafe, c.fallback),
              c.written);
    platform::SetWriteFaultHook({});
    EXPECT_EQ(asked, c.asked);
    if (c.left) {
      EXPECT_EQ(ReadBytes(dir_ / "JWC_TEMP.TXT"), *c.left);
      EXPECT_EQ(Names(), std::vector<std::string>{"JWC_TEMP.TXT"});
    } else {
      EXPECT_EQ(Names(), std::vector<std::string>{});
    }
  }
  // A new file is written in place as well.
  fs::remove(dir_ / "JWC_TEMP.TXT");
  // Only making the temporary file fails. The target is absent here, so opening it in place has to
  // create it.
  platform::SetWriteFaultHook([](WriteStep step) { return step == WriteStep::Open; });
  EXPECT_TRUE(platform::WriteFileAtomically(Path("JWC_TEMP.TXT"), "new\r\n",
                                            platform::Durability::ProcessSafe, Fallback::InPlace));
  EXPECT_EQ(ReadBytes(dir_ / "JWC_TEMP.TXT"), "new\r\n");
}

// The same with the folder's write right really denied (as an unprivileged user only).
TEST_F(FileSystemTest, WriteInPlaceInAFolderThatRefusesNewFiles) {
  WriteBytes(dir_ / "JWC_TEMP.TXT", "old");
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  if (CanStillWrite(dir_)) GTEST_SKIP() << "permissions do not stop writing";
  // The folder's write right governs making and renaming entries, not writing to a file that is
  // already there, so the fallback can succeed where a temporary file cannot be made.
  EXPECT_TRUE(platform::WriteFileAtomically(
      Path("JWC_TEMP.TXT"), "new", platform::Durability::ProcessSafe, platform::Fallback::InPlace));
  EXPECT_EQ(ReadBytes(dir_ / "JWC_TEMP.TXT"), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"JWC_TEMP.TXT"});
}

// A file replaced keeps its permissions; a new one gets the default.
TEST_F(FileSystemTest, WriteFileAtomicallyKeepsThePermissions) {
  using P = fs::perms;
  // In octal 0600, 0640, 0754 and 0606. The last is one that a usual umask would not give a new
  // file, so it survives only if it is set on the replacement explicitly.
  const P kept[] = {P::owner_read | P::owner_write, P::owner_read | P::owner_write | P::group_read,
                    P::owner_all | P::group_read | P::group_exec | P::others_read,
                    P::owner_read | P::owner_write | P::others_read | P::others_write};
  for (const P perms : kept) {
    SCOPED_TRACE(static_cast<int>(perms));
    WriteBytes(dir_ / "f", "old");
    fs::permissions(dir_ / "f", perms);
    // Some systems keep only a part of these bits, Windows for one, and then there is nothing to
    // compare.
    if (fs::status(dir_ / "f").permissions() != perms) GTEST_SKIP() << "no such permissions here";
    EXPECT_TRUE(platform::WriteFileAtomically(Path("f"), "new"));
    EXPECT_EQ(ReadBytes(dir_ / "f"), "new");
    EXPECT_EQ(fs::status(dir_ / "f").permissions(), perms);
  }
  fs::remove(dir_ / "f");
  // The default depends on the umask of the process, so the new file is compared with another
  // freshly made one and not with a fixed value.
  WriteBytes(dir_ / "plain", "x");
  EXPECT_TRUE(platform::WriteFileAtomically(Path("f"), "new"));
  EXPECT_EQ(fs::status(dir_ / "f").permissions(), fs::status(dir_ / "plain").permissions());
}

TEST_F(FileSystemTest, IsReadOnly) {
  WriteBytes(dir_ / "file", "x");
  WriteBytes(dir_ / "read_only", "x");
  fs::create_directory(dir_ / "folder");
  fs::permissions(dir_ / "read_only",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_TRUE(platform::IsReadOnly(Path("read_only")));
  EXPECT_FALSE(platform::IsReadOnly(Path("file")));
  // False does not mean that the name can be written to: a missing file, a folder and an empty
  // name give false as well.
  EXPECT_FALSE(platform::IsReadOnly(Path("missing")));
  EXPECT_FALSE(platform::IsReadOnly(Path("folder")));
  EXPECT_FALSE(platform::IsReadOnly(u""));
  // Given back for TearDown, since Windows refuses to remove a read-only file.
  fs::permissions(dir_ / "read_only", fs::perms::owner_write, fs::perm_options::add);
}

// A name too long for a temporary name built from it: the temporary file takes a short name of
// its own in the same folder, and nothing is left behind.
TEST_F(FileSystemTest, WriteFileAtomicallyTakesAShortTemporaryNameBesideALongName) {
  // Many file systems allow 255 bytes for a name, so 250 leave room for only five more characters
  // behind it.
  const std::string name(250, 'k');
  WriteBytes(dir_ / name, "old");
  if (ReadBytes(dir_ / name) != "old") GTEST_SKIP() << "no names of 250 characters here";
  EXPECT_TRUE(platform::WriteFileAtomically((dir_ / name).u16string(), "new"));
  EXPECT_EQ(ReadBytes(dir_ / name), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{name});
}

TEST_F(FileSystemTest, FileExists) {
  WriteBytes(dir_ / "file", "x");
  fs::create_directory(dir_ / "folder");
  EXPECT_TRUE(platform::FileExists(Path("file")));
  EXPECT_FALSE(platform::FileExists(Path("missing")));
  EXPECT_FALSE(platform::FileExists(Path("folder")));
  EXPECT_FALSE(platform::FileExists(u""));
}

TEST_F(FileSystemTest, FileExistsFollowsSymbolicLinks) {
  WriteBytes(dir_ / "file", "x");
  fs::create_directory(dir_ / "folder");
  // Only the first link decides about skipping. Once it could be made, a failure of the next two
  // is an error.
  if (!MakeSymlink(dir_ / "file", dir_ / "to_file")) GTEST_SKIP() << "no symbolic links here";
  // A link can be made to a target that does not exist. FileExists answers for the target, so this
  // one counts as missing and the link to a folder as no file.
  ASSERT_TRUE(MakeSymlink(dir_ / "missing", dir_ / "dangling"));
  ASSERT_TRUE(MakeSymlink(dir_ / "folder", dir_ / "to_folder"));
  EXPECT_TRUE(platform::FileExists(Path("to_file")));
  EXPECT_FALSE(platform::FileExists(Path("dangling")));
  EXPECT_FALSE(platform::FileExists(Path("to_folder")));
}

TEST_F(FileSystemTest, DeleteFile) {
  WriteBytes(dir_ / "file", "x");
  fs::create_directory(dir_ / "folder");
  EXPECT_TRUE(platform::DeleteFile(Path("file")));
  EXPECT_FALSE(fs::exists(dir_ / "file"));
  EXPECT_FALSE(platform::DeleteFile(Path("file")));
  EXPECT_FALSE(platform::DeleteFile(Path("missing")));
  EXPECT_FALSE(platform::DeleteFile(Path("missing/file")));
  // The folder is empty, and the standard library's remove would delete it; DeleteFile has to
  // refuse it for being a folder.
  EXPECT_FALSE(platform::DeleteFile(Path("folder")));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_FALSE(platform::DeleteFile(u""));
}

// A name with a NUL inside names no file: the part before the NUL is never taken for it.
TEST_F(FileSystemTest, NameWithANulInsideNamesNoFile) {
  WriteBytes(dir_ / "file", "old");
  std::u16string withNul = Path("file");
  // Appended as a single character, because a literal u"\0" would be taken as an empty string and
  // add nothing.
  withNul += u'\0';
  withNul += u".txt";
  // Cut at the NUL, the name would be that of the existing file, and each of these four calls
  // would succeed. The contents checked at the end show that it was neither overwritten nor
  // deleted.
  EXPECT_FALSE(platform::FileExists(withNul));
  EXPECT_FALSE(platform::ReadWholeFile(withNul).has_value());
  EXPECT_FALSE(platform::WriteFileAtomically(withNul, "new"));
  EXPECT_FALSE(platform::DeleteFile(withNul));
  EXPECT_EQ(ReadBytes(dir_ / "file"), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"file"});
}

TEST_F(FileSystemTest, DeleteFileRemovesALinkNotItsTarget) {
  WriteBytes(dir_ / "file", "x");
  if (!MakeSymlink(dir_ / "file", dir_ / "link")) GTEST_SKIP() << "no symbolic links here";
  EXPECT_TRUE(platform::DeleteFile(Path("link")));
  // is_symlink looks at the link itself, whereas fs::exists would follow it to the target.
  EXPECT_FALSE(fs::is_symlink(dir_ / "link"));
  EXPECT_EQ(ReadBytes(dir_ / "file"), "x");
}

TEST_F(FileSystemTest, DeleteFileRefusedInAReadOnlyFolder) {
  WriteBytes(dir_ / "file", "x");
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  // Deleting needs the write right on the folder, as creating does, so the probe file answers for
  // both.
  if (CanStillWrite(dir_)) GTEST_SKIP() << "permissions do not stop deleting";
  EXPECT_FALSE(platform::DeleteFile(Path("file")));
  EXPECT_TRUE(fs::exists(dir_ / "file"));
}

}  // namespace
