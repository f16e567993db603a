/*
 * Builds the new-contact screen: a full-screen root view holding one text-lines view that lists
 * the person. Cancel and Done replace the back button. Both buttons lead to complete, which hands
 * the delegate the person for Done or none for Cancel, if the delegate still exists. loadView has
 * to create lines_ before viewDidLoad fills it.
 */
#include "platform/services/NewContactViewController.h"

#include "platform/services/TextLinesView.h"
#include "platform/ui/Application.h"

namespace kestrova {
namespace {

void addField(std::vector<std::string>& out, const char* name, const std::string& value) {
  // Empty fields are left out.
  if (!value.empty()) out.push_back(std::string(name) + ": " + value);
}

void addLabeled(std::vector<std::string>& out, const char* name, const std::vector<LabeledValue<std::string>>& values) {
  // Labeled values are always listed, even when the value is empty.
  for (const auto& v : values) out.push_back(std::string(name) + " (" + v.label + "): " + v.value);
}

}  // namespace

NewContactViewController::NewContactViewController(ContactPerson person) : person_(std::move(person)) {
  setTitle("New Contact");
}

std::vector<std::string> NewContactViewController::describe(const ContactPerson& p) {
  std::vector<std::string> out;
  addField(out, "Prefix", p.prefix);
  addField(out, "First name", p.firstName);
  addField(out, "Last name", p.lastName);
  addField(out, "Suffix", p.suffix);
  addField(out, "Company", p.organization);
  addLabeled(out, "Phone", p.phones);
  addLabeled(out, "E-mail", p.emails);
  addLabeled(out, "URL", p.urls);
  for (const auto& a : p.addresses) {
    // The address is always one full line. Empty parts still leave their separators, as in
    // "Address (home): , , ".
    out.push_back("Address (" + a.label + "): " + a.value.street + ", " + a.value.city + ", " + a.value.state + " " +
                  a.value.postalCode + " " + a.value.isoCountryCode);
  }
  addLabeled(out, "Related name", p.relatedNames);
  addField(out, "Note", p.note);
  return out;
}

void NewContactViewController::loadView() {
  const Size screen = Application::shared().screenSize();
  auto root = std::make_shared<View>(Rect(0, 0, screen.width, screen.height));
  // A 10-point inset on each side, starting with zero height.
  lines_ = std::make_shared<TextLinesView>(Rect(10, 0, screen.width - 20, 0));
  root->addSubview(lines_);
  setView(root);
}

void NewContactViewController::viewDidLoad() {
  navigationItem().setHidesBackButton(true);
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The buttons capture only a weak pointer, so their closures never keep the screen alive, and a
  // press after it is gone does nothing.
  auto self = [weak] { return std::static_pointer_cast<NewContactViewController>(weak.lock()); };
  navigationItem().setLeftBarButtonItem(BarButtonItem::titled(kCancelTitle, [self](BarButtonItem&) {
    if (auto screen = self()) screen->cancel();
  }));
  navigationItem().setRightBarButtonItem(BarButtonItem::titled(kDoneTitle, [self](BarButtonItem&) {
    if (auto screen = self()) screen->done();
  }));
  lines_->setLines(describe(person_));
}

void NewContactViewController::done() { complete(person_); }
void NewContactViewController::cancel() { complete(std::nullopt); }

void NewContactViewController::complete(const std::optional<ContactPerson>& person) {
  // A strong reference keeps the screen alive if the delegate releases it during the call.
  auto keep = weak_from_this().lock();
  if (auto delegate = delegate_.lock()) delegate->newContactDidComplete(*this, person);
}

}  // namespace kestrova
