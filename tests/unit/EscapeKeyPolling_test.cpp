// SetEscapeKeyPolling: the write-back's Esc polling, turned off and on through the library's own
// header, as a console tool does.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TJGdata/JwwGaibu.h"
#include "platform/Keyboard.h"

namespace {

using JwwGaibu::TJGdata;

class EscapeKeyPollingTest : public ::testing::Test {
 protected:
  ~EscapeKeyPollingTest() override { platform::SetEscapeKeyReader({}); }

  // Loads of lines (so that the write-back polls more than once), then writes them back.
  static bool LineWrittenBack(bool polling) {
    TJGdata g;
    for (int i = 1; i <= 250; ++i) g.A_Line(0, 0, i, 0);
    g.S_Init();
    platform::SetEscapeKeyReader([] { return true; });  // Esc held down all along
    JwwGaibu::SetEscapeKeyPolling(polling);
    g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    const auto end = g.t_Mem.begin() + g.t_MemN;
    return std::find(g.t_Mem.begin(), end, u"0 0 250 0") != end;
  }
};

TEST_F(EscapeKeyPollingTest, OffTheWriteBackIgnoresAHeldKey) {
  EXPECT_TRUE(LineWrittenBack(false));
}

TEST_F(EscapeKeyPollingTest, OnAgainTheSystemsKeyIsRead) {
  // On: the held key of the installed reader is gone, the system's reading of the key is back
  // (nobody holds Esc while the tests run).
  EXPECT_TRUE(LineWrittenBack(true));
  EXPECT_EQ(platform::EscapeKeyDown(), platform::SystemEscapeKeyDown());
}

TEST_F(EscapeKeyPollingTest, AReaderInstalledAfterwardsIsAskedAgain) {
  JwwGaibu::SetEscapeKeyPolling(false);
  platform::SetEscapeKeyReader([] { return true; });
  TJGdata g;
  g.A_Line(0, 0, 1, 0);
  g.S_Init();
  g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  // The abort emptied the buffer; only the final layer group and layer went out.
  EXPECT_EQ(g.t_MemN, 2);
}

}  // namespace
