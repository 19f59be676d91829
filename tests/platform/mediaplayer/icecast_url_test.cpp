#include "platform/mediaplayer/icecast_url.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(IcecastUrl, ReadsTheAddressAndGivesTheListenersOne) {
  std::string error;
  auto url = ParseIcecastUrl("icecast://dj@radio.example:8010/spindeck.mp3", error);
  ASSERT_TRUE(url) << error;
  EXPECT_EQ(url->user, "dj");
  EXPECT_EQ(url->host, "radio.example");
  EXPECT_EQ(url->port, 8010);
  EXPECT_EQ(url->mount, "/spindeck.mp3");
  EXPECT_EQ(ListenUrlOf(*url), "http://radio.example:8010/spindeck.mp3");

  url = ParseIcecastUrl("icecast://[::1]/a/b.mp3", error);
  ASSERT_TRUE(url) << error;
  EXPECT_EQ(url->user, "source");
  EXPECT_EQ(url->host, "::1");
  EXPECT_EQ(url->port, 8000);
  EXPECT_EQ(ListenUrlOf(*url), "http://[::1]:8000/a/b.mp3");
  EXPECT_FALSE(url->tls);

  url = ParseIcecastUrl("icecasts://radio.example:8443/live.opus", error);
  ASSERT_TRUE(url) << error;
  EXPECT_TRUE(url->tls);
  EXPECT_EQ(url->port, 8443);
  EXPECT_EQ(ListenUrlOf(*url), "https://radio.example:8443/live.opus");
}

TEST(IcecastUrl, RefusesWhatCannotBeAStreamWithAReason) {
  for (const char* bad :
       {"http://host/live.mp3", "icecast://host", "icecast://host/", "icecast://:8000/x.mp3",
        "icecast://source:secret@host/x.mp3", "icecast://host:0/x.mp3",
        "icecast://host:99999/x.mp3", "icecast://host:80a/x.mp3", "icecast://host:/x.mp3",
        "icecast://ho st/x.mp3", "icecast://host/x.mp3\r\nGET", "icecast://[::1/x.mp3",
        "icecast://::1:8000/x.mp3"}) {
    std::string error;
    EXPECT_FALSE(ParseIcecastUrl(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
}  // namespace platform
