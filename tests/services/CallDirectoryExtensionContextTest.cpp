/*
 * Tests a context that collects blocking and identification entries for a call directory
 * extension, and a shared manager that records reload requests. The context checks its entries
 * only when the request completes. Entries must rise strictly within each kind. An entry out of
 * order, a duplicate or one past the maximum leaves the state Open until completion. Completion
 * then fails the request, reports one error code to the delegate and drops the entries. The
 * manager answers each reload with the result last set.
 */
#include "platform/services/CallDirectoryExtensionContext.h"
#include "platform/services/CallDirectoryManager.h"
#include "testkit/PlatformTest.h"

namespace kestrova {
namespace {

using Context = CallDirectoryExtensionContext;

// Records the code of each failure the context reports to it.
struct RecordingDelegate : CallDirectoryExtensionContextDelegate {
  std::vector<int64_t> failures;
  void requestFailed(CallDirectoryExtensionContext&, const Error& error) override { failures.push_back(error.code); }
};

TEST(CallDirectoryExtensionContextTest, AcceptsAscendingEntriesOfEachKind) {
  Context context;
  context.addBlockingEntry(5);
  context.addBlockingEntry(9);
  context.addIdentificationEntry(1, "Ann");  // each kind has its own order
  context.addIdentificationEntry(7, "Bob");
  context.completeRequest();
  EXPECT_EQ(context.state(), Context::State::Completed);
  EXPECT_EQ(context.blockingEntries(), (std::vector<int64_t>{5, 9}));
  EXPECT_EQ(context.identificationEntries().size(), 2u);
  EXPECT_EQ(context.entryCount(), 4u);
}

TEST(CallDirectoryExtensionContextTest, ViolationsFailTheRequestOnCompletion) {
  struct Case {
    const char* name;
    std::vector<int64_t> numbers;
    size_t maximum;
    int64_t code;
  };
  const Case cases[] = {
      {"out of order", {3, 2}, 10, Context::kEntriesOutOfOrder},
      {"duplicate", {3, 3}, 10, Context::kDuplicateEntries},
      {"too many", {1, 2, 3}, 2, Context::kMaximumEntriesExceeded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The constructor argument is the most entries allowed, so three entries against a maximum of
    // 2 fail.
    Context context(c.maximum);
    auto delegate = std::make_shared<RecordingDelegate>();
    context.setDelegate(delegate);
    for (auto n : c.numbers) context.addIdentificationEntry(n, "x");
    EXPECT_EQ(context.state(), Context::State::Open);  // the system reports at completion
    context.completeRequest();
    EXPECT_EQ(context.state(), Context::State::Failed);
    EXPECT_EQ(delegate->failures, std::vector<int64_t>{c.code});
    EXPECT_TRUE(context.identificationEntries().empty());
  }
}

TEST(CallDirectoryExtensionContextTest, CancelKeepsTheErrorAndLoadsNothing) {
  Context context;
  context.addBlockingEntry(1);
  // A cancel outlasts a later completion: the state stays Cancelled, the error is kept and the
  // added entry is dropped.
  context.cancelRequest(Error(2, "", "CallDirectoryHandler"));
  context.completeRequest();
  EXPECT_EQ(context.state(), Context::State::Cancelled);
  EXPECT_EQ(context.error()->code, 2);
  EXPECT_TRUE(context.blockingEntries().empty());
}

TEST(CallDirectoryManagerTest, RecordsReloadsAndAnswersTheSetResult) {
  auto& manager = CallDirectoryManager::shared();
  manager.reset();
  std::vector<std::optional<Error>> answers;
  manager.reloadExtension("ext", [&](const std::optional<Error>& e) { answers.push_back(e); });
  // The result applies only to reloads made after it, so the first reload answers with no error.
  manager.setResult(Error(6, "disabled"));
  manager.reloadExtension("ext", [&](const std::optional<Error>& e) { answers.push_back(e); });
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[0]);
  EXPECT_EQ(answers[1]->code, 6);
  EXPECT_EQ(manager.reloadRequests(), (std::vector<std::string>{"ext", "ext"}));
  // The manager is shared by every test, so it is reset both before and after use.
  manager.reset();
}

}  // namespace
}  // namespace kestrova
