// Keys typed into the real application in a pseudo-terminal: keys that come
// in pieces, that the Linux console sends, or Alt and a key type nothing,
// keys that come in one burst act as if typed one by one, Home and End
// reach the ends of a long list, and a paste is text.
#include "testkit/PseudoTerminalChild.h"
#include "tests/app/ProgramHomeTest.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

class TerminalInputTest : public test::ProgramHomeTest {
 protected:
  void SetUp() override {
    ProgramHomeTest::SetUp();
    ASSERT_TRUE(launchPreferences()->synchronize());
  }
  // A location of that many listings, released today (the program reads the real time).
  void install(size_t listings) {
    const auto today = static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::days>(std::chrono::system_clock::now().time_since_epoch()).count());
    demoLocation(listings).validDays(today, today + 365).build(demoFolder());
  }

  // Writes `keys` in one write to the program on its home screen (with
  // `environment` besides its home) and sees a listing of "harbor" open.
  void expectOneReadOpensAHarborListing(const std::string& keys, std::vector<std::string> environment) {
    environment.push_back("KESTROVA_HOME=" + home.string());
    test::PseudoTerminalChild program(KESTROVA_APP_BINARY, {"--terminal"}, environment);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForScreen("== Home - Demo Town ==")) << program.output();
    ASSERT_TRUE(program.type(keys));
    ASSERT_TRUE(program.waitForScreen("== Detail ==")) << program.screen();
    EXPECT_NE(program.screen().find("HARBOR"), std::string::npos) << program.screen();
    ASSERT_TRUE(program.type("q"));
    EXPECT_TRUE(program.wait().has_value());
  }
};

// While the search bar is typed into: the Linux console's F1 to F5 type
// nothing, nor does Ctrl-Down whose bytes come in two reads (a key with
// modifiers does nothing in a field: typing goes on).
TEST_F(TerminalInputTest, KeysInPiecesAndTheConsolesFunctionKeysTypeNothing) {
  install(120);
  test::PseudoTerminalChild program(KESTROVA_APP_BINARY, {"--terminal"}, {"KESTROVA_HOME=" + home.string()});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.waitForScreen("== Home - Demo Town ==")) << program.output();
  ASSERT_TRUE(program.type("/ab"));
  ASSERT_TRUE(program.waitForScreen("/ ab_")) << program.screen();

  // F1 to F5, then "z" and Ctrl-Down cut in its parameters: what was read
  // is acted on (z is drawn) before the rest of Ctrl-Down is typed, however
  // long that takes. (A sequence cut right after its introducer is
  // Alt and a letter once the Escape's short wait ends.)
  ASSERT_TRUE(program.type("\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[Ez\x1b[1"));
  ASSERT_TRUE(program.waitForScreen("z_")) << program.screen();
  EXPECT_NE(program.screen().find("/ abz_"), std::string::npos) << program.screen();
  ASSERT_TRUE(program.type(";5By"));
  ASSERT_TRUE(program.waitForScreen("y_")) << program.screen();
  EXPECT_NE(program.screen().find("/ abzy_"), std::string::npos) << program.screen();

  // Alt-q (Escape and q in one read) neither quits nor stops typing: what
  // comes after it still types. Escape alone stops typing, then q quits.
  ASSERT_TRUE(program.type("\x1bqx"));
  ASSERT_TRUE(program.waitForScreen("x_")) << program.screen();
  EXPECT_NE(program.screen().find("/ abzyx_"), std::string::npos) << program.screen();
  // Nor do Alt-Backspace (a shell's delete-word), Alt-Tab and Alt-Enter: the
  // "q" of "quick" after them types.
  ASSERT_TRUE(program.type("\x1b\x7f\x1b\t\x1b\rquick"));
  ASSERT_TRUE(program.waitForScreen("quick_")) << program.screen();
  EXPECT_NE(program.screen().find("/ abzyxquick_"), std::string::npos) << program.screen();
  ASSERT_TRUE(program.type("\x1b"));
  ASSERT_TRUE(program.waitForScreen("q quit")) << program.screen();
  ASSERT_TRUE(program.type("q"));
  EXPECT_TRUE(program.wait().has_value());
}

// The program asks the terminal for bracketed paste; a paste into the
// search field is text there: its line break is a space, and neither ends
// typing, nor does its "q" quit.
TEST_F(TerminalInputTest, APasteIsTextForTheSearchField) {
  install(120);
  test::PseudoTerminalChild program(KESTROVA_APP_BINARY, {"--terminal"}, {"KESTROVA_HOME=" + home.string()});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.waitForScreen("== Home - Demo Town ==")) << program.output();
  EXPECT_NE(program.output().find("\x1b[?2004h"), std::string::npos);
  ASSERT_TRUE(program.type("/"));
  ASSERT_TRUE(program.waitForScreen("== White Pages - Demo Town ==")) << program.screen();
  ASSERT_TRUE(program.type("\x1b[200~harbor\nquick\x1b[201~"));
  ASSERT_TRUE(program.waitForScreen("/ harbor quick_")) << program.screen();
  ASSERT_TRUE(program.type("\x1b"));
  ASSERT_TRUE(program.waitForScreen("q quit")) << program.screen();
  ASSERT_TRUE(program.type("q"));
  const auto status = program.wait();
  ASSERT_TRUE(status.has_value()) << program.screen();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

// On the White Pages of 20,000 listings, End reaches the sort tabs under
// the list in one key, the list at its last listing; Home comes back to the
// first control, the list at its first; Page Down goes down the list.
TEST_F(TerminalInputTest, EndAndHomeReachTheEndsOfALongList) {
  install(20'000);
  test::PseudoTerminalChild program(KESTROVA_APP_BINARY, {"--terminal"}, {"KESTROVA_HOME=" + home.string()});
  ASSERT_TRUE(program.started());
  // The frame that shows `text`, drawn whole (its last row, the keys, has come).
  const auto frameShows = [&program](const std::string& text) {
    return program.waitForScreen(text) && program.waitForScreen("q quit");
  };
  ASSERT_TRUE(program.waitForScreen("== Home - Demo Town ==")) << program.output();
  ASSERT_TRUE(program.type("/"));
  ASSERT_TRUE(program.waitForScreen("== White Pages - Demo Town ==")) << program.screen();
  ASSERT_TRUE(program.type("\x1b"));  // typing stops: the keys offered are the screen's
  ASSERT_TRUE(program.waitForScreen("q quit")) << program.screen();
  ASSERT_TRUE(program.type("\x1b[F"));
  ASSERT_TRUE(frameShows("|>Popup Ad >")) << program.screen();
  EXPECT_NE(program.screen().find("#19999 "), std::string::npos) << program.screen();
  ASSERT_TRUE(program.type("\x1b[H"));
  ASSERT_TRUE(frameShows("> [< Home - Demo Town]")) << program.screen();
  EXPECT_NE(program.screen().find("  #0 "), std::string::npos) << program.screen();
  ASSERT_TRUE(program.type("\x1b[6~"));
  ASSERT_TRUE(frameShows("> #")) << program.screen();
  ASSERT_TRUE(program.type("\x1b[6~"));
  ASSERT_TRUE(frameShows("more above")) << program.screen();
  EXPECT_NE(program.screen().find("> #"), std::string::npos) << program.screen();
  ASSERT_TRUE(program.type("q"));
  EXPECT_TRUE(program.wait().has_value());
}

// "/harbor", Down three times (the first leaves the field) and Enter in one
// burst over a location of 100,000 listings open the listing the search put
// first, as typed one by one: the Downs and the Enter act on the search's
// results.
TEST_F(TerminalInputTest, ABurstOfKeysActsOnTheResultsOfTheSearchItTyped) {
  install(100'000);
  expectOneReadOpensAHarborListing("/harbor\x1b[B\x1b[B\x1b[B\r", {});
}

// In one read from an xterm: "/harbor", Escape, Down three times and Enter
// are those keys, one after another, and open a listing the search found.
TEST_F(TerminalInputTest, EscapeAndTheArrowsAfterItInOneReadAreTheKeysPressed) {
  install(120);
  expectOneReadOpensAHarborListing("/harbor\x1b\x1b[B\x1b[B\x1b[B\r", {"TERM=xterm-256color"});
}

// From rxvt the same Escape and Down are its Alt-Down, which does nothing in
// the field: what is typed after it still types.
TEST_F(TerminalInputTest, FromRxvtAnEscapeBeforeAnArrowIsAlt) {
  install(120);
  test::PseudoTerminalChild program(KESTROVA_APP_BINARY, {"--terminal"},
                                    {"KESTROVA_HOME=" + home.string(), "TERM=rxvt-unicode-256color"});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.waitForScreen("== Home - Demo Town ==")) << program.output();
  ASSERT_TRUE(program.type("/harbor\x1b\x1b[Bx"));
  ASSERT_TRUE(program.waitForScreen("x_")) << program.screen();
  EXPECT_NE(program.screen().find("/ harborx_"), std::string::npos) << program.screen();
  ASSERT_TRUE(program.type("\x1b"));
  ASSERT_TRUE(program.waitForScreen("q quit")) << program.screen();
  ASSERT_TRUE(program.type("q"));
  EXPECT_TRUE(program.wait().has_value());
}

}  // namespace
}  // namespace kestrova
