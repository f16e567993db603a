#pragma once

#include "platform/services/ContactPerson.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>

namespace kestrova {

class NewContactViewController;
class TextLinesView;

class NewContactViewControllerDelegate {
 public:
  virtual ~NewContactViewControllerDelegate() = default;
  // The person when the user chose Done, none when they cancelled.
  virtual void newContactDidComplete(NewContactViewController& screen, const std::optional<ContactPerson>& person) {}
};

// Stand-in for the platform's new-contact screen, pushed on a navigation
// stack: it shows the person it was given with Cancel and Done. It never
// saves by itself: Done hands the person to the delegate, which saves it in
// the contacts store (or not).
class NewContactViewController : public ViewController {
 public:
  static constexpr const char* kDoneTitle = "Done";
  static constexpr const char* kCancelTitle = "Cancel";

  explicit NewContactViewController(ContactPerson person);

  const ContactPerson& person() const { return person_; }
  void setNewPersonViewDelegate(std::weak_ptr<NewContactViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // A person's press of Done or Cancel.
  void done();
  void cancel();

  // The person as the screen lists it.
  static std::vector<std::string> describe(const ContactPerson& person);

  void loadView() override;
  void viewDidLoad() override;

 private:
  void complete(const std::optional<ContactPerson>& person);

  ContactPerson person_;
  std::weak_ptr<NewContactViewControllerDelegate> delegate_;
  std::shared_ptr<TextLinesView> lines_;
};

}  // namespace kestrova
