/*
 * Appends one string per delegate report to events, naming the section or "(none)", and lets a
 * test react to file reads through onFileRead.
 */
#include "testkit/RecordingLumoPagesDelegate.h"

namespace kestrova::test {
namespace {

std::string nameOrNone(const std::optional<std::string>& name) { return name.value_or("(none)"); }

}  // namespace

void RecordingLumoPagesDelegate::lumoPagesHeaderDownloadComplete() { events.push_back("header"); }

void RecordingLumoPagesDelegate::lumoPagesDownloadComplete(const std::optional<std::string>& sectionName) {
  events.push_back("download:" + nameOrNone(sectionName));
}

void RecordingLumoPagesDelegate::lumoPagesFileRead(const std::optional<std::string>& sectionName) {
  events.push_back("read:" + nameOrNone(sectionName));
  // The read is recorded before the callback runs, so the callback already sees it in events.
  if (onFileRead) onFileRead(sectionName);
}

}  // namespace kestrova::test
