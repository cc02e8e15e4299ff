// The protocol surface an interface negotiates with: start-up line, exit
// statuses, command recognition, ping, protover, help.
#include <gtest/gtest.h>

#include "e2e/e2e.h"

namespace {

TEST(StartUp, HashSizeLineFromArgument) {
  struct Case {
    std::vector<std::string> args;
    const char* line;
  };
  const Case cases[] = {
      {{}, "talvo v1.2 QX 16 mb hash"},
      {{"3"}, "talvo v1.2 QX 4 mb hash"},
      {{"20"}, "talvo v1.2 QX 16 mb hash"},
      {{"1000"}, "talvo v1.2 QX 512 mb hash"},
      {{"lots"}, "talvo v1.2 QX 4 mb hash"},
      {{"-64"}, "talvo v1.2 QX 4 mb hash"},
      {{"99999999999999"}, "talvo v1.2 QX 2048 mb hash"},
      // Only the exact option words are options.
      {{"--helpme"}, "talvo v1.2 QX 4 mb hash"},
      {{"-H"}, "talvo v1.2 QX 4 mb hash"},
  };
  for (const Case& c : cases) {
    RunResult r = run_talvo("quit\n", c.args);
    ASSERT_EQ(r.status, 0) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(split_lines(r.out).at(0), c.line) << (c.args.empty() ? "" : c.args[0]);
  }
}

TEST(StartUp, HelpAndVersionPrintAndExitWithoutPlaying) {
  for (const char* option : {"--help", "-h"}) {
    RunResult r = run_talvo("e2e4\n", {option});
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.out.rfind("usage: talvo [HASH-MEGABYTES]\n", 0), 0u) << option;
    EXPECT_NE(r.out.find("talvo(6)"), std::string::npos) << option;
    EXPECT_EQ(r.out.find("mb hash"), std::string::npos) << option;
  }
  RunResult r = run_talvo("e2e4\n", {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "talvo v1.2 QX\n");
}

TEST(StartUp, ConsoleShowsBoardAndFirstPrompt) {
  const std::string& out = startup_output();
  EXPECT_EQ(out.rfind("talvo v1.2 QX 16 mb hash\n\n  +---+", 0), 0u);
  EXPECT_EQ(out.substr(out.size() - 36), "    a   b   c   d   e   f   g   h\n1 ");
}

TEST(ExitStatus, QuitGivesZeroEndOfInputGivesOne) {
  struct Case {
    const char* input;
    int status;
  };
  const Case cases[] = {
      {"quit\n", 0},         {"QUIT\n", 0},     {"QuIt\n", 0}, {"  \t quit\n", 0}, {"quit\r\n", 0},
      {"quit", 0},           {"quit now\n", 0}, {"", 1},       {"board\n", 1},     {"quitx\n", 1},
      {"quitquitquit\n", 1}, {"exit\n", 1},     {"\n\n\n", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(run_talvo(c.input).status, c.status) << '"' << c.input << '"';
}

TEST(Protocol, PingIsAnsweredWithItsArgumentAndTheLineEnd) {
  EXPECT_EQ(xboard_session("ping 7\n"), "pong 7\n\n");
  EXPECT_EQ(xboard_session("  PING 12\n"), "pong 12\n\n");
  // A CRLF line end answers exactly like a LF one.
  EXPECT_EQ(xboard_session("ping 7\r\n"), "pong 7\n\n");
  // The last line of input may lack its line end.
  EXPECT_EQ(run_talvo("xboard\nping 3").out.substr(startup_output().size()), "pong 3\n");
}

TEST(Protocol, OverlongLineKeepsItsFirst511CharactersAndDropsTheRest) {
  // Each line is followed by "ping 2", which must come through on its own.
  struct Case {
    std::string line, reply;
  };
  const Case cases[] = {
      // The tail of a long line never runs as a command.
      {"ping 1" + std::string(505, ' ') + "quit\n", "pong 1" + std::string(505, ' ') + "\n"},
      {"ping " + std::string(506, 'x') + std::string(1500, 'y') + "\n", "pong " + std::string(506, 'x') + "\n"},
      // 511 characters and the line end: the line end is the 512th.
      {"ping " + std::string(506, 'x') + "\n", "pong " + std::string(506, 'x') + "\n"},
      {"ping " + std::string(505, 'x') + "\n", "pong " + std::string(505, 'x') + "\n\n"},
      // The same line with CR LF reads as with LF.
      {"ping " + std::string(505, 'x') + "\r\n", "pong " + std::string(505, 'x') + "\n\n"},
  };
  for (const Case& c : cases) {
    RunResult r = run_talvo("xboard\n" + c.line + "ping 2\nquit\n");
    EXPECT_EQ(r.status, 0) << c.line.size();
    EXPECT_EQ(r.out.substr(startup_output().size()), c.reply + "pong 2\n\n") << c.line.size();
  }
  // A long last line without a line end still runs; then input ends.
  RunResult r = run_talvo("xboard\nping " + std::string(600, 'x'));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.substr(startup_output().size()), "pong " + std::string(506, 'x') + "\n");
}

TEST(Protocol, NulByteEndsTheLine) {
  std::string input = std::string("xboard\nping 5") + '\0' + "junk\nping 6\nquit\n";
  RunResult r = run_talvo(input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(startup_output().size()), "pong 5\npong 6\n\n");
}

TEST(Protocol, ProtoverTwoSendsFeaturesInOrder) {
  EXPECT_EQ(xboard_session("protover 1\n"), "");
  EXPECT_EQ(xboard_session("protover\n"), "");
  const std::string features =
      "feature done=0\n"
      "feature ping=1 setboard=1 time=1 variants=normal\n"
      "feature sigint=0 sigterm=0 colors=0 analyze=0\n"
      "feature myname=\"talvo v1.2 QX\"\n"
      "feature done=1\n";
  EXPECT_EQ(xboard_session("protover 2\n"), features);
  EXPECT_EQ(xboard_session("protover 3\nprotover 2\n"), features + features);
}

TEST(Protocol, HelpListsTheCommandsWithTheTakeBacksLast) {
  std::vector<std::string> lines = xboard_lines("help\n");
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines.front(), "dummy");
  EXPECT_EQ(lines[1], "quit");
  EXPECT_EQ(lines[7], "?");
  EXPECT_EQ(lines[17], "unmove");
  EXPECT_EQ(lines[29], "help");
  EXPECT_EQ(lines[30], "undo");
  EXPECT_EQ(lines[31], "remove");
}

TEST(Protocol, SilentCommandsAndUnknownTextSayNothing) {
  EXPECT_EQ(xboard_session("?\neasy\nhard\nrandom\naccepted\nwhite\nblack\ncomputer\nanalyze\nexit\n"
                           "otim 100\ntime 100\nsd 3\nst 5\nlevel 40 5 0\npost\nnopost\nforce\n"
                           "hello world\nquitquitquit\ne2e5\na9a1\n\n   \n"),
            "");
}

}  // namespace
