/*
 * Checks that exporting a listing to contacts still reaches the new-contact screen when the access
 * answer comes from another thread. A location with one phoned listing is installed and its detail
 * screen shown. A background thread polls the store's authorization status throughout. The test
 * presses the allow button on the access prompt, then waits for a new-contact screen for that
 * listing. Confirming that screen must leave exactly one person stored.
 */
#include "detail/DbDetailViewData.h"
#include "detail/DetailViewController.h"
#include "platform/services/ContactsStore.h"
#include "platform/ui/NavigationController.h"
#include "testkit/DetailScreenTest.h"
#include "testkit/PresentedAlerts.h"

#include <atomic>
#include <thread>

namespace kestrova {
namespace {

class DetailContactsThreadsTest : public test::DetailScreenTest {};

// The access answer arrives on the platform's thread; the export goes on
// from the main loop, while other threads read the store's status.
TEST_F(DetailContactsThreadsTest, TheAccessAnswerFromAnotherThreadLeadsToTheNewContactScreen) {
  test::LocationBuilder builder;
  test::BuiltListing l = listing(310, "Tanner", "Tia");
  l.phones = {phone(12175550310, "Home")};
  builder.listing(l);
  installLocation("alpha", builder);
  auto reg = registry();
  ASSERT_FALSE(reg->openDatabase(0));
  auto screen = showDetail(DbDetailViewData::make());
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  // The reader counts each read that is not Restricted until stop is set, so reads above zero
  // proves it is polling while the answer is handled.
  std::thread reader([&] {
    while (!stop) {
      if (ContactsStore::authorizationStatus() != ContactsStore::AuthorizationStatus::Restricted) ++reads;
    }
  });
  ASSERT_TRUE(waitFor([&] { return reads.load() > 0; }));  // the reader runs through the answer
  screen->buttonExportAction();
  auto prompt = test::PresentedAlerts::shown();
  ASSERT_TRUE(prompt);
  ASSERT_TRUE(prompt->press(ContactsStore::kAllowTitle));
  const bool shown = waitFor([&] {
    return std::dynamic_pointer_cast<NewContactViewController>(frontStack()->topViewController()) != nullptr;
  });
  // Stop and join before asserting on shown, so a failed wait never leaves a joinable thread to be
  // destroyed.
  stop = true;
  reader.join();
  ASSERT_TRUE(shown);
  auto contact = std::dynamic_pointer_cast<NewContactViewController>(frontStack()->topViewController());
  EXPECT_EQ(contact->person().lastName, "Tanner");
  contact->done();
  drain();
  EXPECT_EQ(ContactsStore::people().size(), 1u);
}

}  // namespace
}  // namespace kestrova
