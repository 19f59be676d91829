// The stream's section of the settings file and its password file.
#include "src/settings/stream_settings.h"

#include <gtest/gtest.h>

#include "src/settings/settings_store.h"
#include "tests/support/temp_folder_test.h"

namespace spindeck {
namespace {

namespace fs = std::filesystem;

class StreamSettingsTest : public testing::TempFolderTest {
 protected:
  std::optional<StreamSettings> read() { return ReadStreamSettings(config, path(""), problem); }
  void secret(const std::string& name, const std::string& bytes,
              fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
    put(path(name), bytes);
    fs::permissions(path(name), perms);
  }

  fs::path config = path("config.dll");
  std::string problem;
};

TEST_F(StreamSettingsTest, NoSectionOrNoUrlMeansNoStreamAndNoComplaint) {
  EXPECT_FALSE(read());
  EXPECT_EQ(problem, "");
  put(config, "[spin.deck]\r\nID=sam\r\n[stream]\r\nPASSWORDFILE=pw\r\n");
  EXPECT_FALSE(read());
  EXPECT_EQ(problem, "");
}

TEST_F(StreamSettingsTest, ReadsTheAddressAndThePasswordRelativeToTheProgramFolder) {
  secret("pw", "hack me\r\nsecond line\r\n");
  put(config, "[stream]\r\nurl=icecast://dj@radio.example:8010/live.mp3\r\npasswordfile=pw\r\n");
  auto settings = read();
  ASSERT_TRUE(settings) << problem;
  EXPECT_EQ(settings->url.user, "dj");
  EXPECT_EQ(settings->url.host, "radio.example");
  EXPECT_EQ(settings->url.port, 8010);
  EXPECT_EQ(settings->url.mount, "/live.mp3");
  EXPECT_EQ(settings->password, "hack me");
  EXPECT_EQ(settings->listenUrl, "http://radio.example:8010/live.mp3");

  // An absolute password file, and a listeners' address of its own.
  put(config, "[stream]\r\nURL=icecast://radio.example/live.mp3\r\nPASSWORDFILE=" +
                  path("pw").string() + "\r\nLISTENURL=http://relay.example/live.mp3?a=1&b=2\r\n");
  settings = read();
  ASSERT_TRUE(settings) << problem;
  EXPECT_EQ(settings->listenUrl, "http://relay.example/live.mp3?a=1&b=2");
}

TEST_F(StreamSettingsTest, UnusableSettingsAreRefusedWithTheirReason) {
  const auto refused = [&](const std::string& section, const std::string& reason) {
    put(config, "[stream]\r\n" + section);
    EXPECT_FALSE(read()) << section;
    EXPECT_NE(problem.find(reason), std::string::npos) << problem;
  };
  secret("pw", "hackme\n");
  refused("URL=http://host/live.mp3\r\nPASSWORDFILE=pw\r\n", "icecast://");
  refused("URL=icecast://source:hackme@host/live.mp3\r\nPASSWORDFILE=pw\r\n", "password");
  refused("URL=icecast://host/live.mp3\r\n", "no PASSWORDFILE");
  refused("URL=icecast://host/live.mp3\r\nPASSWORDFILE=absent\r\n", "does not exist");
  refused("URL=icecast://host/live.mp3\r\nPASSWORDFILE=.\r\n", "is not a file");
  secret("empty", "\r\nhackme\r\n");
  refused("URL=icecast://host/live.mp3\r\nPASSWORDFILE=empty\r\n", "holds no password");
  // Readable by the group or by everyone: refused, with the way to mend it.
  for (const auto perms : {fs::perms::group_read, fs::perms::others_read}) {
    secret("open", "hackme\n", fs::perms::owner_read | fs::perms::owner_write | perms);
    refused("URL=icecast://host/live.mp3\r\nPASSWORDFILE=open\r\n", "open to other users (mode 06");
    EXPECT_NE(problem.find("chmod 600 " + path("open").string()), std::string::npos) << problem;
  }
}

TEST_F(StreamSettingsTest, SavingTheProgramsOwnKeysKeepsTheStreamSection) {
  const std::string stream =
      "[stream]\r\nURL=icecast://source@host:8000/spindeck.mp3\r\nPASSWORDFILE=pw\r\n";
  put(config, stream + "[spin.deck]\r\nLOADS=4\r\n");
  WriteIni("spin.deck", "loads", "5", config);
  WriteIni("spin.deck", "id", "sam", config);
  WriteIni("spin.deck", "style", "default", config);
  EXPECT_EQ(get(config), stream + "[spin.deck]\r\nLOADS=5\r\nID=sam\r\nSTYLE=default\r\n");
}

}  // namespace
}  // namespace spindeck
