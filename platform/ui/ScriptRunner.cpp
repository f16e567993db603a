/*
 * Reads a script line by line, splits each line into a command word and its argument, and hands
 * the action to the ScreenDriver built on the window. Each step is echoed with "$ ", followed by
 * the drawn screen and any notice or failure on a "! " line. run counts lines and stops at the
 * first failing step; runLine checks for a requested end, echoes, calls perform, then draws.
 * perform tries the commands in a fixed order, which matters for arguments that match several
 * forms. Waits go through the Waiter and then drain the main run loop, and both waits and later
 * steps stop once the main loop is asked to end.
 */
#include "platform/ui/ScriptRunner.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/ControlCharacters.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/UserActivity.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <fstream>
#include <istream>
#include <ostream>

namespace kestrova {
namespace {

constexpr const char* kScriptRunnerDomain = "ScriptRunner";
// The longest `wait N` accepted, in seconds: a day, 86400.
constexpr double MaxWaitSeconds = 24 * 3600;
// Rows and buttons are counted in whole numbers up to this.
constexpr int MaxCount = 1'000'000;
// How long `wait "TEXT"` looks for the text, on the program's clock (the
// time a loaded machine spends drawing and draining counts too), and how often.
constexpr double MaxTextWaitSeconds = 60;
// With the 60-second limit this gives steps of a tenth of a second; waitFor allows twice the step
// count as a guard.
constexpr double TextWaitStepSeconds = 0.1;

// Strips spaces, tabs and carriage returns from both ends, so a script saved with CRLF endings
// parses the same way; an all-blank line gives the empty string.
std::string trim(const std::string& s) {
  const size_t start = s.find_first_not_of(" \t\r");
  if (start == std::string::npos) return {};
  const size_t end = s.find_last_not_of(" \t\r");
  return s.substr(start, end - start + 1);
}

// A quoted text with \" \\ and \n escapes, or a bare word.
bool unquote(const std::string& argument, std::string& out) {
  // Returns false only for a quoted text whose closing quote is missing or is not the last
  // character: "a\"b" gives a"b, while "ab"c fails. Any escaped character other than n is kept as
  // itself, and a lone trailing backslash leaves the text unclosed.
  out.clear();
  if (argument.empty() || argument.front() != '"') {
    out = argument;
    return true;
  }
  for (size_t i = 1; i < argument.size(); ++i) {
    const char c = argument[i];
    if (c == '"') return i + 1 == argument.size();
    if (c == '\\' && i + 1 < argument.size()) {
      const char next = argument[++i];
      out += next == 'n' ? '\n' : next;
      continue;
    }
    out += c;
  }
  return false;  // no closing quote
}

// The whole text must be a finite decimal number: "2.5" passes, while " 2", "2s", "+2", "nan" and
// the out-of-range "1e999" all fail.
bool parseNumber(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

// A count written in decimal digits, from `least` to MaxCount.
std::optional<int> parseCount(const std::string& text, int least) {
  // Digits only, across the whole text: "3" and "007" give 3 and 7, and "3.5" or "x" give nothing.
  // "-1" parses but falls below any least of 0 or more.
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < least || value > MaxCount) return std::nullopt;
  return value;
}

// An end asked of the main loop (a signal) stops the script where it is, so
// that the program's normal end runs at once.
bool endAsked(Error* error) {
  // Error code 8 marks a run cut short this way, as opposed to a step that failed.
  if (!RunLoop::main().isEndRequested()) return false;
  setError(error, Error(8, "The run was asked to end", kScriptRunnerDomain));
  return true;
}

bool isWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

ScriptRunner::ScriptRunner(std::shared_ptr<Window> window, std::ostream& out, Waiter waiter)
    : driver_(std::move(window)), out_(out), waiter_(std::move(waiter)) {
  // Without a supplied waiter, waiting runs the main loop for the given seconds but returns as
  // soon as an end is requested, so a signal cuts a `wait` short.
  if (!waiter_) {
    waiter_ = [](double seconds) {
      RunLoop::main().runUntil([] { return RunLoop::main().isEndRequested(); }, seconds);
    };
  }
}

bool ScriptRunner::runFile(const std::string& path, Error* error) {
  std::ifstream in(path);
  if (!in) {
    // Code 2 when the file cannot be opened; no line runs.
    setError(error, Error(2, "Cannot open the script " + path, kScriptRunnerDomain));
    return false;
  }
  return run(in, error);
}

bool ScriptRunner::run(std::istream& script, Error* error) {
  std::string line;
  // Counts every line read, blank and comment lines included, so reported numbers match the file.
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    const std::string step = trim(line);
    if (step.empty() || step.front() == '#') continue;
    Error stepError;
    // A fresh Error per step lets the message be printed and then rewrapped with its line number,
    // keeping the step's own code.
    if (!runLine(step, &stepError)) {
      out_ << "! line " << number << ": " << ControlCharacters::escaped(stepError.message) << '\n';
      setError(error, Error(stepError.code, "line " + std::to_string(number) + ": " + stepError.message, kScriptRunnerDomain));
      return false;
    }
  }
  return true;
}

bool ScriptRunner::runLine(const std::string& line, Error* error) {
  // The argument starts after the first space and is trimmed, so extra spaces before it change
  // nothing; with no space the argument is empty.
  const std::string step = trim(line);
  const size_t space = step.find(' ');
  const std::string command = step.substr(0, space);
  const std::string argument = space == std::string::npos ? std::string() : trim(step.substr(space + 1));
  // Checked before echoing, so a step after a requested end prints nothing.
  if (endAsked(error)) return false;
  out_ << "$ " << ControlCharacters::escaped(step) << '\n';
  if (!perform(command, argument, error)) return false;
  // The screen is drawn only after a step that worked.
  out_ << driver_.draw();
  // What the step said though it worked, as the terminal's last row says it.
  if (const std::string notice = driver_.takeNotice(); !notice.empty()) {
    out_ << "! " << ControlCharacters::escaped(notice) << '\n';
  }
  return true;
}

bool ScriptRunner::waitFor(const std::string& text, bool shown, Error* error) {
  // True once the text's presence on the drawn screen matches `shown`: present for wait "TEXT",
  // absent for wait gone.
  const auto done = [&] { return (driver_.draw().find(text) != std::string::npos) == shown; };
  // The minute on the clock ends it; so do twice the steps that make a
  // minute, should the clock not move (as a test's may not).
  const TimeInterval giveUpAt = Clock::current() + MaxTextWaitSeconds;
  // 2 × ceil(60 / 0.1), some 1200 steps.
  const auto steps = 2 * static_cast<int>(std::ceil(MaxTextWaitSeconds / TextWaitStepSeconds));
  for (int step = 0; step < steps; ++step) {
    // Tested before any wait, so text already shown ends the step at once.
    if (done()) return true;
    const TimeInterval left = giveUpAt - Clock::current();
    if (left <= 0) break;
    // The last wait is cut to the time left, so the clock limit is not overrun by a whole step.
    waiter_(std::min(TextWaitStepSeconds, left));
    RunLoop::main().drain();
    if (endAsked(error)) return false;
  }
  // One more test after the loop catches a change made during the final wait.
  if (done()) return true;
  setError(error, Error(7, "\"" + text + (shown ? "\" did not appear" : "\" did not go"), kScriptRunnerDomain));
  return false;
}

// slide "Name" VALUE (a slider), slide "Name" LOWER UPPER (a range slider)
bool ScriptRunner::slide(const std::string& argument, Error* error) {
  // The name ends at the first quote after the opening one and must hold at least one character;
  // the numbers are whatever remains after it.
  const size_t close = argument.size() > 1 && argument.front() == '"' ? argument.find('"', 1) : std::string::npos;
  std::string name;
  double lower = 0, upper = 0;
  if (close != std::string::npos && unquote(argument.substr(0, close + 1), name) && !name.empty()) {
    const std::string numbers = trim(argument.substr(close + 1));
    const size_t space = numbers.find(' ');
    // One number with no space means a plain slider; two numbers split at the first space mean the
    // range slider's lower and upper handles, both narrowed to float.
    if (space == std::string::npos && parseNumber(numbers, lower)) {
      return driver_.slide(name, static_cast<float>(lower), error);
    }
    if (space != std::string::npos && parseNumber(numbers.substr(0, space), lower) &&
        parseNumber(trim(numbers.substr(space + 1)), upper)) {
      return driver_.slide(name, static_cast<float>(lower), static_cast<float>(upper), error);
    }
  }
  setError(error, Error(4, "Cannot understand \"slide " + argument + "\" (slide \"Name\" VALUE or LOWER UPPER)",
                        kScriptRunnerDomain));
  return false;
}

bool ScriptRunner::perform(const std::string& command, const std::string& argument, Error* error) {
  // Slide comes first because its argument, a quoted name followed by numbers, would fail the
  // closing-quote check below.
  if (command == "slide") return slide(argument, error);
  // A wait gone whose text is unreadable or empty falls through and ends as a "Cannot understand"
  // error.
  if (command == "wait" && argument.rfind("gone ", 0) == 0) {
    std::string gone;
    if (unquote(trim(argument.substr(5)), gone) && !gone.empty()) return waitFor(gone, false, error);
  }
  std::string text;
  // Any argument starting with a quote must close it as its last character, whatever the command.
  if (!unquote(argument, text)) {
    setError(error, Error(3, "The text has no closing quote", kScriptRunnerDomain));
    return false;
  }
  double number = 0;
  // Parsed from the raw argument, so a quoted number is not numeric.
  const bool numeric = parseNumber(argument, number);
  if (command == "tap" && !text.empty()) return driver_.tap(text, error);
  if (command == "row") {
    // row accepts counts from 0, press from 1; a count that fails to parse falls through to the
    // error at the end.
    if (auto row = parseCount(argument, 0)) return driver_.row(*row, error);
  }
  if (command == "swipe") {
    // A count is tried before the direction words, so `swipe 3` swipes row 3.
    if (auto row = parseCount(argument, 0)) return driver_.swipe(*row, error);
  }
  // type passes even an empty text on to the driver.
  if (command == "type") return driver_.type(text, error);
  if (command == "press") {
    if (auto button = parseCount(argument, 1)) return driver_.pressAlertButton(*button, error);
  }
  if (command == "return" && argument.empty()) return driver_.returnKey(error);
  if (command == "delete" && argument.empty()) return driver_.deleteBackward(error);
  if (command == "clear" && argument.empty()) return driver_.clearField(error);
  if (command == "back" && argument.empty()) return driver_.back(error);
  if (command == "menu" && argument.empty()) return driver_.toggleMenu(error);
  // screen does nothing itself; runLine still draws the screen after it.
  if (command == "screen" && argument.empty()) return true;
  if (command == "scroll" && (argument == "down" || argument == "up")) {
    // Down is +1 and up is -1; code 6 when the driver reports the list cannot move that way.
    if (driver_.scroll(argument == "down" ? 1 : -1)) return true;
    setError(error, Error(6, "The list cannot scroll " + argument, kScriptRunnerDomain));
    return false;
  }
  if (command == "swipe") {
    using Direction = SwipeGestureRecognizer::Direction;
    static const std::pair<const char*, Direction> directions[] = {
        {"left", Direction::Left}, {"right", Direction::Right}, {"up", Direction::Up}, {"down", Direction::Down}};
    for (const auto& [name, direction] : directions) {
      if (argument == name) return driver_.swipe(direction, error);
    }
  }
  if (command == "link" && !text.empty()) {
    // A web address is a universal link; any other (the application's own
    // scheme) is opened as another application would open it.
    auto& application = Application::shared();
    const bool opened = isWebAddress(text)
                            ? application.continueUserActivity(UserActivity{UserActivity::kBrowsingWebType, text})
                            : application.handleURL(text);
    if (!opened) {
      setError(error, Error(5, "The application does not open \"" + text + "\"", kScriptRunnerDomain));
      return false;
    }
    // Drains the main loop so that anything the opening queued on it runs before the screen is
    // drawn.
    RunLoop::main().drain();
    return true;
  }
  const bool quoted = !argument.empty() && argument.front() == '"';
  // Only a quoted, non-empty text waits for text; a bare word after wait is never treated as text.
  if (command == "wait" && quoted && !text.empty()) return waitFor(text, true, error);
  // Accepts 0 to 86400 seconds; after the wait the loop is drained, and a requested end turns the
  // step into a failure.
  if (command == "wait" && numeric && number >= 0 && number <= MaxWaitSeconds) {
    waiter_(number);
    RunLoop::main().drain();
    return !endAsked(error);
  }
  // Code 4 for anything no branch took, including a known command with the wrong argument.
  setError(error, Error(4, "Cannot understand \"" + command + (argument.empty() ? "" : " " + argument) + "\"", kScriptRunnerDomain));
  return false;
}

}  // namespace kestrova
