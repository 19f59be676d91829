// The stream's section of the settings file and its password file.
#include "src/settings/stream_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
  EXPECT_TRUE(settings->url.caFile.empty());

  // Over TLS, with authorities of its own beside the system's, found beside the program.
  put(config,
      "[stream]\r\nURL=icecasts://radio.example/live.mp3\r\nPASSWORDFILE=pw\r\n"
      "CAFILE=ca.pem\r\n");
  settings = read();
  ASSERT_TRUE(settings) << problem;
  EXPECT_TRUE(settings->url.tls);
  EXPECT_EQ(settings->url.caFile, path("ca.pem").string());
  EXPECT_EQ(settings->listenUrl, "https://radio.example:8000/live.mp3");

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
  // A password in the address is refused without showing any of it.
  refused("URL=icecast://source:SECRET@host/live.mp3\r\nPASSWORDFILE=pw\r\n", "password");
  EXPECT_EQ(problem.find("SECRET"), std::string::npos) << problem;
  EXPECT_NE(problem.find("icecast://host/live.mp3"), std::string::npos) << problem;
  refused("URL=icecast://source:Xq7@Zw/9k@host/live.mp3\r\nPASSWORDFILE=pw\r\n", "password");
  EXPECT_EQ(problem.find("Xq7"), std::string::npos) << problem;
  EXPECT_EQ(problem.find("Zw"), std::string::npos) << problem;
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
  // Owned by another user: refused, with the reason, even when private.
  std::string others = "/etc/passwd";
  if (geteuid() == 0) {
    secret("theirs", "hackme\n");
    ASSERT_EQ(chown(path("theirs").c_str(), 65534, 65534), 0);
    others = path("theirs").string();
  }
  refused("URL=icecast://host/live.mp3\r\nPASSWORDFILE=" + others + "\r\n",
          "belongs to another user");
  // A named pipe is no file, and is refused without waiting for a writer.
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  refused("URL=icecast://host/live.mp3\r\nPASSWORDFILE=pipe\r\n", "is not a file");
}

TEST_F(StreamSettingsTest, TheStationsKeysHaveDefaultsAndAreCheckedForRange) {
  secret("pw", "hackme\n");
  const std::string base = "[stream]\r\nURL=icecast://host/live.mp3\r\nPASSWORDFILE=pw\r\n";
  put(config, base);
  auto settings = read();
  ASSERT_TRUE(settings) << problem;
  EXPECT_EQ(settings->options.format, platform::StreamFormat::kMp3);
  EXPECT_EQ(platform::KilobitsPerSecondOf(settings->options), 128);
  EXPECT_EQ(settings->options.quality, 2);
  EXPECT_EQ(settings->options.gainDb, 0.0);
  EXPECT_EQ(settings->options.name, "spin.deck");
  EXPECT_FALSE(settings->options.listed);

  put(config, base +
                  "BITRATE=192\r\nQUALITY=0\r\nSTREAMGAIN=-3.5\r\nFORMAT=mp3\r\n"
                  "NAME=caf\xE1 radio\r\nGENRE=chip\r\nDESCRIPTION=all night\r\n"
                  "STATIONURL=http://radio.example/\r\nPUBLIC=1\r\n");
  settings = read();
  ASSERT_TRUE(settings) << problem;
  EXPECT_EQ(settings->options.kilobitsPerSecond, 192);
  EXPECT_EQ(settings->options.quality, 0);
  EXPECT_EQ(settings->options.gainDb, -3.5);
  EXPECT_EQ(settings->options.name, "caf\xC3\xA1 radio");  // UTF-8 for the server
  EXPECT_EQ(settings->options.genre, "chip");
  EXPECT_EQ(settings->options.description, "all night");
  EXPECT_EQ(settings->options.url, "http://radio.example/");
  EXPECT_TRUE(settings->options.listed);

  // Opus has its own default bit rate, and takes any in its range.
  put(config, base + "FORMAT=Opus\r\n");
  settings = read();
  ASSERT_TRUE(settings) << problem;
  EXPECT_EQ(settings->options.format, platform::StreamFormat::kOpus);
  EXPECT_EQ(platform::KilobitsPerSecondOf(settings->options), 96);
  put(config, base + "FORMAT=opus\r\nBITRATE=100\r\n");
  settings = read();
  ASSERT_TRUE(settings) << problem;
  EXPECT_EQ(platform::KilobitsPerSecondOf(settings->options), 100);

  for (const std::string bad :
       {"BITRATE=100", "BITRATE=128k", "QUALITY=10", "QUALITY=-1", "STREAMGAIN=loud",
        "STREAMGAIN=30", "FORMAT=wav", "FORMAT=ogg", "FORMAT=opus\r\nBITRATE=600", "PUBLIC=yes"}) {
    put(config, base + bad + "\r\n");
    EXPECT_FALSE(read()) << bad;
    const std::string last = bad.substr(bad.find_last_of('\n') + 1);  // the faulty key
    EXPECT_NE(problem.find(last.substr(0, last.find('='))), std::string::npos) << problem;
  }
  put(config, base + "FORMAT=ogg\r\n");
  read();
  EXPECT_NE(problem.find("mp3 or opus"), std::string::npos) << problem;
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
