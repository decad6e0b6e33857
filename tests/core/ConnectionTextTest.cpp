/*
 * Checks the fixed "%%% " status lines a connection prints, and how a host string is classed as
 * numeric. It also covers how socket error codes map to text, how retry waits grow, and how a
 * world window is split into output, status and input strips.
 */
#include "connection/ConnectionText.h"
#include "connection/SocketErrors.h"
#include "display/WorldLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(ConnectionText, StatusLinesWordForWord) {
    // Punctuation matters: ConnectingResolved ends without the period that ConnectingNumeric has.
    EXPECT_EQ(StatusLine::Lookup("mud.example.org"),
              "%%% Performing Asynch DNS lookup on mud.example.org\n");
    EXPECT_EQ(StatusLine::ConnectingNumeric("127.0.0.1", 4000),
              "%%% Connecting to 127.0.0.1 on port 4000.\n");
    EXPECT_EQ(StatusLine::ConnectingResolved("10.1.2.3", 23),
              "%%% Connecting to 10.1.2.3 on port 23\n");
    EXPECT_EQ(StatusLine::LookupFailed(11001, "nowhere.invalid"),
              "%%% Error 11001 - Host not found -in DNS lookup of nowhere.invalid.\n");
    EXPECT_EQ(StatusLine::ConnectFailed(10061), "%%% Error Connecting: Connection refused\n");
    EXPECT_EQ(StatusLine::Retrying("127.0.0.1", 4000),
              "%%% Retrying connection to 127.0.0.1 on port 4000.\n");
    EXPECT_EQ(StatusLine::Connected("localhost", 4000),
              "%%% Connected to localhost on port 4000.\n");
    EXPECT_EQ(StatusLine::Closed(), "%%% Disconnected from server.\n");
}

TEST(ConnectionText, HostTextWithPercentSignsIsShownNotInterpreted) {
    // The host is inserted as plain text, so its percent signs are not read as format codes.
    EXPECT_EQ(StatusLine::Lookup("%s%n%d"), "%%% Performing Asynch DNS lookup on %s%n%d\n");
}

TEST(ConnectionText, NumericHostReadsLikeAtoi) {
    struct Case {
        const char* host;
        bool numeric;
    };
    const Case cases[] = {
        {"127.0.0.1", true}, {"12.34.56.78", true}, {" +5", true},   {"-1", true},
        {"0.0.0.1", false},  {"000", false},        {"", false},     {"mud.org", false},
        {"4mud", true},      {"0x10", false},       {"  007", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNumericHost(c.host), c.numeric) << c.host;
}

TEST(ConnectionText, ErrorTextTable) {
    EXPECT_STREQ(ErrorText(10061), "Connection refused");
    EXPECT_STREQ(ErrorText(10060), "Connection timed out");
    EXPECT_STREQ(ErrorText(10054), "Connection reset by peer");
    EXPECT_STREQ(ErrorText(10051), "ICMP network unreachable");
    EXPECT_STREQ(ErrorText(10065), "Host is unreachable");
    EXPECT_STREQ(ErrorText(11001), "Host not found");
    EXPECT_STREQ(ErrorText(11004), "Hostname lookup failure");
    EXPECT_STREQ(ErrorText(10004), "Interrupted system call");
    // Zero, SocketError::Other and unlisted codes such as 10072 all give "Unknown".
    EXPECT_STREQ(ErrorText(0), "Unknown");
    EXPECT_STREQ(ErrorText(SocketError::Other), "Unknown");
    EXPECT_STREQ(ErrorText(10072), "Unknown");
}

TEST(ConnectionText, RetryWaitsGrowAndLevelOff) {
    using std::chrono::milliseconds;
    // The wait is 1000 ms doubled per attempt, so attempt 6 waits 32000 ms. Attempt 7 would reach
    // 64000 ms and is capped at 60000.
    EXPECT_EQ(RetryDelay(1), milliseconds(1000));
    EXPECT_EQ(RetryDelay(2), milliseconds(2000));
    EXPECT_EQ(RetryDelay(3), milliseconds(4000));
    EXPECT_EQ(RetryDelay(6), milliseconds(32000));
    EXPECT_EQ(RetryDelay(7), milliseconds(60000));
    EXPECT_EQ(RetryDelay(1000), milliseconds(60000));
    for (int n = 1; n < 20; ++n)
        EXPECT_LE(RetryDelay(n), RetryDelay(n + 1));
}

TEST(WorldLayout, SplitsTheClientArea) {
    // The status strip is the line height divided by four (16/4 = 4) and the input strip is the
    // line height plus 2 (18). Output takes the rest: 400 - 4 - 18 = 378.
    WorldLayout l = LayOutWorldWindow(640, 400, 16);
    EXPECT_EQ(l.output, (LayoutRect{0, 0, 640, 378}));
    EXPECT_EQ(l.status, (LayoutRect{0, 378, 640, 4}));
    EXPECT_EQ(l.input, (LayoutRect{0, 382, 640, 18}));

    WorldLayout odd = LayOutWorldWindow(100, 201, 15); // h/4 truncates to 3
    // The same rule gives 201 - 3 - 17 = 181.
    EXPECT_EQ(odd.output.height, 181);
    EXPECT_EQ(odd.status, (LayoutRect{0, 181, 100, 3}));
    EXPECT_EQ(odd.input, (LayoutRect{0, 184, 100, 17}));

    // When the window is too short, the output height bottoms out at 0 and the input strip still
    // ends at the bottom edge.
    WorldLayout tiny = LayOutWorldWindow(50, 5, 16);
    EXPECT_EQ(tiny.output.height, 0);
    EXPECT_GE(tiny.status.height, 0);
    EXPECT_EQ(tiny.input.y + tiny.input.height, 5);
}

} // namespace
