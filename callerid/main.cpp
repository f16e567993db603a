// kestrova-callerid: the call-directory extension. The system runs it to
// reload the call directory from the caller-ID list; `--list` serves one
// request against a context that prints what the system would load, one
// entry a line, labels as JSON strings.

#include "callerid/CallDirectoryHandler.h"
#include "callerid/DirectoryEntryLine.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

using namespace kestrova;

namespace {

int listEntries(const char* path) {
  using Kind = CallDirectoryExtensionContext::EntryKind;
  CallDirectoryExtensionContext context(20'000'000, [](Kind kind, int64_t number, const std::string& label) {
    const std::string line = DirectoryEntryLine::format(kind, number, label) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  });
  auto handler = std::make_shared<CallDirectoryHandler>();
  if (path) handler->setListPath(path);
  handler->beginRequest(context);
  switch (context.state()) {
    case CallDirectoryExtensionContext::State::Completed:
      std::fprintf(stderr, "request completed: %zu entries\n", context.entryCount());
      return 0;
    default:
      std::fprintf(stderr, "request failed: %s code %" PRId64 "\n", context.error()->domain.c_str(),
                   context.error()->code);
      return 1;
  }
}

void printUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: kestrova-callerid --list [FILE]\n"
               "Serves one call-directory request from the caller-ID list (by default the one in the\n"
               "app-group folder under $KESTROVA_HOME) and prints the entries the system would load.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    printUsage(stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--list") == 0 && argc <= 3) return listEntries(argc == 3 ? argv[2] : nullptr);
  if (argc >= 2 && argv[1][0] == '-' && std::strcmp(argv[1], "--list") != 0) {
    std::fprintf(stderr, "kestrova-callerid: unknown option %s\n", argv[1]);
  }
  printUsage(stderr);
  return 2;
}
