#pragma once

#include "engine/ContactsDBController.h"
#include "platform/ui/AlertController.h"
#include "testkit/LocationBuilder.h"
#include "testkit/RecordingAdClient.h"
#include "testkit/ShellScreenTest.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrova::test {

// Fixture for the browse screens: the shell's screen fixture with a
// recording ad client, a fresh tracker store, and installed locations built
// from LocationBuilder under the test's root, read by a fresh registry.
class BrowseScreenTest : public ShellScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a location into the databases folder as `name` (the builder's
  // name too), replacing one of that name. The next registry() reads it.
  void install(LocationBuilder builder, const std::string& name);
  // A fresh registry over the installed locations, installed.
  std::shared_ptr<ContactsDBController> registry();
  std::shared_ptr<RecordingAdClient> adClient() const { return RecordingAdClient::shared(); }

  // Shows a home stand-in with `screen` pushed on the front stack, appeared.
  std::shared_ptr<NavigationController> showPushed(std::shared_ptr<ViewController> screen);

  // The alert or sheet shown last; none when none is shown.
  std::shared_ptr<AlertController> shownAlert() const;
  std::vector<std::string> buttonTitles(const AlertController& alert) const;

 private:
  std::shared_ptr<ContactsDBController> registry_;
};

}  // namespace kestrova::test
