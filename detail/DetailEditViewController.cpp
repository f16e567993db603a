/*
 * Builds the correction or addition form in code and prepares it for use. loadView places every
 * view from fixed phone-sized constants in four steps: the heading, the location box with its
 * hidden picker, a scroll area of captioned inputs, and the bottom bar. viewDidLoad then styles
 * those views, captions city, state and zip for the listing's country, fills the inputs from the
 * listing, sets the mode and wires delegates and button targets, so it depends on loadView having
 * run. viewWillAppear and viewWillDisappear add and remove the keyboard observers and switch
 * showAlerts_ on and off. viewWillLayoutSubviews keeps the bottom bar and the scroll area's end in
 * step with the view's height.
 */
#include "detail/DetailEditViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "browse/SearchText.h"
#include "detail/AddressFormatter.h"
#include "detail/DetailDisplayTexts.h"
#include "engine/RecordClass.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "shell/MenuButton.h"

#include <fmt/core.h>

namespace kestrova {
namespace {

// The phone-sized layout resource: captions left of their inputs, rows 8
// points apart, the location box below the heading and the bottom bar
// along the bottom edge.
constexpr float kEditMargin = 8;
// Every row is sized against this fixed width, whatever the screen width, so rows keep their phone
// layout on wider screens until the iPad adjustment changes them.
constexpr float kEditPhoneWidth = 375;
constexpr float kEditHeadingHeight = 30;
constexpr float kEditLocationBoxTop = 70;
constexpr float kEditLocationBoxHeight = 36;
constexpr float kEditPickerHeight = 250;
constexpr float kEditRowHeight = 30;
constexpr float kEditCaptionWidth = 110;
constexpr float kEditAsteriskWidth = 12;
// Inputs start at 8 + 110 + 12 = 130 points. That leaves each one 375 - 130 - 8 = 237 points wide.
constexpr float kEditInputX = kEditMargin + kEditCaptionWidth + kEditAsteriskWidth;
constexpr float kEditAddressHeight = 60;
constexpr float kEditCommentHeight = 90;
constexpr float kEditSubmitWidth = 120;
constexpr float kEditSubmitHeight = 34;
constexpr float kEditBottomTextHeight = 40;
constexpr float kEditMenuSize = 32;
constexpr int32_t kEditSectionNameProperty = 1;
const Color kEditSystemGray2 = Color::rgb(174.0f / 255, 174.0f / 255, 178.0f / 255);

// Zero lines lets the label wrap onto as many lines as its text needs.
std::shared_ptr<Label> multiLineLabel(Rect frame, std::string text) {
  auto label = std::make_shared<Label>(frame, std::move(text));
  label->setNumberOfLines(0);
  return label;
}

}  // namespace

// chosen_ starts as a copy of given_, so until another location is picked the form targets the
// listing's own location. The screen name handed to LinkForwardingScreen follows the type, the
// same way the title does.
DetailEditViewController::DetailEditViewController(char type, int32_t listingRecordId,
                                                   std::shared_ptr<RecordClass> listing, std::string dbName,
                                                   std::string dbDisplayName, std::string dbVersion,
                                                   std::string dbCountryCode)
    : ViewController("DetailEditViewController"),
      LinkForwardingScreen(type == kCorrection ? "Correction" : "Add Listing"),
      correctionOrAddition_(type),
      listingDbId_(listingRecordId),
      currentListing_(std::move(listing)),
      given_{std::move(dbName), std::move(dbDisplayName), std::move(dbVersion), std::move(dbCountryCode)},
      chosen_(given_) {}

// The layout resource. Inputs are named by their captions, which is how a
// person reaches them in the text presentation.
void DetailEditViewController::loadView() {
  ViewController::loadView();
  const Size screen = Application::shared().screenSize();
  view()->setFrame(Rect(0, 0, screen.width, screen.height));
  // Records the height the bottom bar is placed for here. viewWillLayoutSubviews later moves the
  // bar by the difference from this value.
  laidOutHeight_ = screen.height;
  buildHeading(screen.width);
  buildLocationBox(screen.width);
  buildScrollArea(screen.width, screen.height);
  buildBottomBar(screen.width, screen.height);
}

void DetailEditViewController::buildHeading(float width) {
  headingLabel_ = std::make_shared<Label>(Rect(0, 0, width, kEditHeadingHeight));
  const float top = kEditHeadingHeight + 4;
  // The button is pinned 8 points from the right edge. On a 375-point screen it starts at x = 267,
  // and the text beside it is 267 - 16 = 251 points wide.
  registerBusinessButton_ = Button::make(Button::Type::System, Rect(width - kEditMargin - 100, top, 100, 32));
  registerBusinessButton_->setTitle("Register Your Business");
  registerBusinessLabel_ = multiLineLabel(
      Rect(kEditMargin, top, registerBusinessButton_->frame().minX() - 2 * kEditMargin, 32),
      "Businesses are listed through the business registration page:");
  // This label shares the register-business row's position. setUpMode shows only one of them: this
  // label for a correction, the register text and button for an addition.
  databaseLabel_ = std::make_shared<Label>(Rect(kEditMargin, top + 2, kEditPhoneWidth - 2 * kEditMargin, 24));
  for (const auto& v : std::initializer_list<std::shared_ptr<View>>{headingLabel_, registerBusinessLabel_,
                                                                    registerBusinessButton_, databaseLabel_}) {
    view()->addSubview(v);
  }
}

void DetailEditViewController::buildLocationBox(float width) {
  // The box sits at y = 70 and is 36 points high. Its picker table starts at y = 106, the same top
  // as the scroll area, and stays hidden until it is opened.
  selectDatabaseSubview_ = std::make_shared<View>(Rect(0, kEditLocationBoxTop, width, kEditLocationBoxHeight));
  selectDatabaseButton_ =
      Button::make(Button::Type::Custom, Rect(kEditMargin, 3, kEditPhoneWidth - 2 * kEditMargin, kEditRowHeight));
  selectDatabaseSubview_->addSubview(selectDatabaseButton_);
  const float below = kEditLocationBoxTop + kEditLocationBoxHeight;
  databaseTableview_ = std::make_shared<TableView>(Rect(0, below, width, kEditPickerHeight));
  view()->addSubview(selectDatabaseSubview_);
  view()->addSubview(databaseTableview_);
}

// y is taken by reference and advanced past the row, so successive calls stack rows down the
// scroll area.
DetailEditViewController::Row DetailEditViewController::addRow(float& y, const std::string& caption,
                                                               std::shared_ptr<View> input, float height,
                                                               bool asterisk) {
  // The asterisk slot starts empty. It is only filled for required rows, which listingRows mirrors
  // with its three non-null asterisks.
  Row row{std::make_shared<Label>(Rect(kEditMargin, y, kEditCaptionWidth, kEditRowHeight), caption), nullptr,
          std::move(input)};
  if (asterisk) {
    row.asterisk = std::make_shared<Label>(Rect(kEditMargin + kEditCaptionWidth, y, kEditAsteriskWidth, kEditRowHeight), "*");
  }
  row.input->setFrame(Rect(kEditInputX, y, kEditPhoneWidth - kEditInputX - kEditMargin, height));
  // Each input's accessibility label is its caption. viewDidLoad may later replace this for city,
  // state and zip.
  row.input->setAccessibilityLabel(caption);
  // Casting a null asterisk pointer yields null, so the check below skips it for rows that are not
  // required.
  for (const auto& v : {std::static_pointer_cast<View>(row.label), std::static_pointer_cast<View>(row.asterisk), row.input}) {
    if (v) listingScrollView_->addSubview(v);
  }
  // A 30-point row moves y by 38 points, and the 60-point address row moves it by 68.
  y += height + kEditMargin;
  return row;
}

void DetailEditViewController::buildScrollArea(float width, float height) {
  const float top = kEditLocationBoxTop + kEditLocationBoxHeight;
  listingScrollView_ = std::make_shared<ScrollView>(Rect(0, top, width, height - top));
  view()->addSubview(listingScrollView_);
  const auto field = [] { return std::make_shared<TextField>(); };
  float y = kEditMargin;
  // The assignment stores the new field in its member first, then passes a copy of the pointer on
  // to addRow.
  Row row = addRow(y, "Last Name", lastName_ = field(), kEditRowHeight, true);
  lastNameLabel_ = row.label;
  lastNameAsteriskLabel_ = row.asterisk;
  row = addRow(y, "First Name", firstName_ = field(), kEditRowHeight, true);
  firstNameLabel_ = row.label;
  firstNameAsteriskLabel_ = row.asterisk;
  // Only the caption label is kept from the returned Row. The input is already held by its member
  // and the asterisk is null.
  spouseNameLabel_ = addRow(y, "Spouse Name", spouseName_ = field(), kEditRowHeight, false).label;
  companyNameLabel_ = addRow(y, "Company Name", companyName_ = field(), kEditRowHeight, false).label;
  addressLabel_ = addRow(y, "Address", address_ = std::make_shared<TextView>(), kEditAddressHeight, false).label;
  address_->setPlaceholder("Street and number");
  // City, state and zip are captioned for the location's country when the view loads.
  cityLabel_ = addRow(y, "City", city_ = field(), kEditRowHeight, false).label;
  stateLabel_ = addRow(y, "State", state_ = field(), kEditRowHeight, false).label;
  zipLabel_ = addRow(y, "Zip", zip_ = field(), kEditRowHeight, false).label;
  neighborhoodLabel_ = addRow(y, "Neighborhood", neighborhood_ = field(), kEditRowHeight, false).label;
  row = addRow(y, "Phone", phone_ = field(), kEditRowHeight, true);
  phoneLabel_ = row.label;
  phoneAsteriskLabel_ = row.asterisk;
  phone2Label_ = addRow(y, "Phone 2", phone2_ = field(), kEditRowHeight, false).label;
  phone_->setKeyboardType(TextField::KeyboardType::Phone);
  phone2_->setKeyboardType(TextField::KeyboardType::Phone);

  // The explanation is placed at the running y below the second phone, and y then skips its
  // 40-point height plus a margin.
  provideUserInfoLabel_ = multiLineLabel(Rect(kEditMargin, y, kEditPhoneWidth - 2 * kEditMargin, kEditBottomTextHeight),
                                         "Your name, phone and e-mail, in case we need to ask about your proposal:");
  listingScrollView_->addSubview(provideUserInfoLabel_);
  y += kEditBottomTextHeight + kEditMargin;
  userNameLabel_ = addRow(y, "Your Name", userName_ = field(), kEditRowHeight, false).label;
  userPhoneLabel_ = addRow(y, "Your Phone", userPhone_ = field(), kEditRowHeight, false).label;
  userEmailLabel_ = addRow(y, "Your Email", userEmail_ = field(), kEditRowHeight, false).label;
  userPhone_->setKeyboardType(TextField::KeyboardType::Phone);
  userEmail_->setKeyboardType(TextField::KeyboardType::Email);

  // The comment caption spans the full row, so the comment box starts 32 points lower, below it,
  // instead of to its right.
  commentLabel_ = std::make_shared<Label>(Rect(kEditMargin, y, kEditPhoneWidth - 2 * kEditMargin, 24), "Comment");
  y += 24 + kEditMargin;
  comment_ = std::make_shared<TextView>(Rect(kEditMargin, y, kEditPhoneWidth - 2 * kEditMargin, kEditCommentHeight));
  comment_->setAccessibilityLabel("Comment");
  comment_->setPlaceholder("What should change?");
  listingScrollView_->addSubview(commentLabel_);
  listingScrollView_->addSubview(comment_);
}

void DetailEditViewController::buildBottomBar(float width, float height) {
  // On a 667-point screen the note starts at 667 - 44 = 623. The submit row starts 38 points
  // higher, at 585.
  const float textTop = height - kEditBottomTextHeight - 4;
  const float submitTop = textTop - kEditSubmitHeight - 4;
  menuButton_ = MenuButton::make(Rect(kEditMargin, height - kEditMenuSize - 6, kEditMenuSize, kEditMenuSize));
  alternateSubmissionLabel_ = multiLineLabel(
      Rect(kEditMenuSize + 2 * kEditMargin, textTop, width - kEditMenuSize - 3 * kEditMargin, kEditBottomTextHeight),
      "Corrections can also be sent through Feedback in the menu.");
  submitButton_ = Button::make(
      Button::Type::System, Rect(width - kEditMargin - kEditSubmitWidth, submitTop, kEditSubmitWidth, kEditSubmitHeight));
  submitButton_->setTitle("Submit");
  requiredFieldLabel_ = std::make_shared<Label>(
      Rect(kEditMargin, submitTop, kEditPhoneWidth - kEditSubmitWidth - 3 * kEditMargin, kEditSubmitHeight),
      "* Required field");
  // The indicator is added outside bottomBar(), so viewWillLayoutSubviews never moves it.
  activityIndicator_ = std::make_shared<ActivityIndicator>(Rect(0, 0, 20, 20));
  for (const auto& v : bottomBar()) view()->addSubview(v);
  view()->addSubview(activityIndicator_);
  const Rect scroll = listingScrollView_->frame();
  // The scroll area is cut to end where the submit row starts. On a 667-point screen it runs from
  // 106 to 585, a height of 479.
  listingScrollView_->setFrame(Rect(scroll.minX(), scroll.minY(), scroll.width(), submitTop - scroll.minY()));
}

// These four views move together when the view's height changes.
std::vector<std::shared_ptr<View>> DetailEditViewController::bottomBar() const {
  return {requiredFieldLabel_, submitButton_, menuButton_, alternateSubmissionLabel_};
}

std::vector<DetailEditViewController::Row> DetailEditViewController::listingRows() const {
  // The rows are rebuilt from the members on every call, in form order, so they are only valid
  // after buildScrollArea has run.
  return {{lastNameLabel_, lastNameAsteriskLabel_, lastName_},   {firstNameLabel_, firstNameAsteriskLabel_, firstName_},
          {spouseNameLabel_, nullptr, spouseName_},              {companyNameLabel_, nullptr, companyName_},
          {addressLabel_, nullptr, address_},                    {cityLabel_, nullptr, city_},
          {stateLabel_, nullptr, state_},                        {zipLabel_, nullptr, zip_},
          {neighborhoodLabel_, nullptr, neighborhood_},          {phoneLabel_, phoneAsteriskLabel_, phone_},
          {phone2Label_, nullptr, phone2_}};
}

std::vector<DetailEditViewController::Row> DetailEditViewController::submitterRows() const {
  return {{userNameLabel_, nullptr, userName_}, {userPhoneLabel_, nullptr, userPhone_}, {userEmailLabel_, nullptr, userEmail_}};
}

// Gathers the 15 inputs in form order: the 11 listing inputs, then the 3 submitter inputs, then
// the comment.
std::vector<std::shared_ptr<View>> DetailEditViewController::inputs() const {
  std::vector<std::shared_ptr<View>> all;
  for (const auto& row : listingRows()) all.push_back(row.input);
  for (const auto& row : submitterRows()) all.push_back(row.input);
  all.push_back(comment_);
  return all;
}

void DetailEditViewController::viewDidLoad() {
  const bool correction = correctionOrAddition_ == kCorrection;
  // A correction's title uses the chosen location's name. At load time that is still the given
  // location, copied in the constructor.
  setTitle(correction ? "Correct Listing - " + SearchText::capitalized(chosen_.displayName) : "Add Listing");
  styleViews();
  databaseLabel_->setText("Original Location: " + given_.displayName);
  setLocationButtonTitle();
  databaseTableview_->setHidden(true);
  databaseTableview_->setBackgroundColor(fontsAndColors_.lightBlueColor());
  databaseTableview_->setSeparatorStyle(TableView::SeparatorStyle::None);
  activeTextField_ = nullptr;
  activeTextView_ = nullptr;
  stayInViewController_ = false;
  // A listing's own non-empty country code wins. Otherwise, as for an addition, the given
  // location's country is used.
  const std::string country =
      currentListing_ && !currentListing_->countryCode().empty() ? currentListing_->countryCode() : given_.countryCode;
  const auto captions = AddressFormatter::getCityStateZipDescsForCountry(country);
  const std::shared_ptr<Label> captionLabels[] = {cityLabel_, stateLabel_, zipLabel_};
  const std::shared_ptr<TextField> captionFields[] = {city_, state_, zip_};
  // At most three captions are applied. If the formatter returns fewer, the remaining labels keep
  // "State" or "Zip". An empty caption blanks the label but leaves the field's earlier
  // accessibility label in place.
  for (size_t i = 0; i < 3 && i < captions.size(); ++i) {
    captionLabels[i]->setText(captions[i]);
    if (!captions[i].empty()) captionFields[i]->setAccessibilityLabel(captions[i]);
  }
  // The iPad adjustment runs after styling and captioning, so it works on views that already have
  // their fonts and texts.
  if (Application::shared().isPad()) adjustFieldSizesForIpad();
  initListingVariables();
  setUpMode();
  activityIndicator_->setScale(2, 2);

  // Address and comment are text views and the rest are text fields. Each input gets the delegate
  // that matches its kind.
  for (const auto& input : inputs()) {
    if (auto* field = dynamic_cast<TextField*>(input.get())) field->setDelegate(sharedAs<TextFieldDelegate>());
    if (auto* text = dynamic_cast<TextView*>(input.get())) text->setDelegate(sharedAs<TextViewDelegate>());
  }
  databaseTableview_->setDataSource(sharedAs<TableViewDataSource>());
  databaseTableview_->setDelegate(sharedAs<TableViewDelegate>());
  // The handlers capture this directly. They live on buttons owned by this controller.
  selectDatabaseButton_->addTarget(Control::Event::TouchUpInside, [this](Control&) { selectDatabase(); });
  registerBusinessButton_->addTarget(Control::Event::TouchUpInside, [this](Control&) { registerBusiness(); });
  submitButton_->addTarget(Control::Event::TouchUpInside, [this](Control&) { submitListing(); });
  menuButton_->addTarget(Control::Event::TouchUpInside, [this](Control&) { revealSideMenu(); });
  // A tap anywhere in the scroll area that no input handles dismisses the keyboard.
  listingScrollView_->addGestureRecognizer(
      std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { hideKeyboard(); }));
}

// The heading, the register-business row and the asterisks of each mode.
void DetailEditViewController::setUpMode() {
  const bool addition = correctionOrAddition_ != kCorrection;
  if (addition) {
    headingLabel_->setText("NON-COMMERCIAL LISTING *");
  } else {
    // A correction's heading is the listing's whole personal name in upper case. It is empty when
    // there is no listing.
    headingLabel_->setText(DetailDisplayTexts::upperCased(currentListing_ ? currentListing_->getListingDisplayName(
                                                                                RecordClass::kPerson, RecordClass::kAllTitles,
                                                                                false, false, RecordClass::kWholeName)
                                                                          : std::string()));
  }
  registerBusinessLabel_->setHidden(!addition);
  registerBusinessButton_->setHidden(!addition);
  // The first-name asterisk shows only for an addition. The last-name and phone asterisks are
  // never hidden here.
  firstNameAsteriskLabel_->setHidden(!addition);
  databaseLabel_->setHidden(addition);
}

void DetailEditViewController::setLocationButtonTitle() {
  const bool addition = correctionOrAddition_ != kCorrection;
  // The title is rebuilt from chosen_ each time it is called, so it must run again after the
  // chosen location changes.
  selectDatabaseButton_->setTitle((addition ? "Location: " : "New Location:        ") + chosen_.displayName);
}

// One input may be both kinds; each cast below applies its own styling independently.
void DetailEditViewController::styleTextInput(View& input) {
  if (auto* field = dynamic_cast<TextField*>(&input)) {
    field->setFont(rowInfoFont_);
    field->setTextColor(fontsAndColors_.grayTextColor());
  }
  if (auto* text = dynamic_cast<TextView*>(&input)) {
    text->setFont(rowInfoFont_);
    text->setTextColor(fontsAndColors_.grayTextColor());
    text->setBackgroundColor(Color::white());
    text->setBorderWidth(0.5f);
    text->setCornerRadius(6);
  }
}

void DetailEditViewController::styleViews() {
  const bool pad = Application::shared().isPad();
  const FontsAndColors& theme = fontsAndColors_;
  const Color gray = theme.grayTextColor();
  // Point sizes double on iPad, so 14 becomes 28 and 17 becomes 34.
  const auto size = [pad](float phone) { return pad ? phone * 2 : phone; };
  rowInfoFont_ = FontsAndColors::font(theme.fontName(), size(14));
  rowHeadingFont_ = FontsAndColors::font(theme.fontName(), size(17));
  for (const auto& v : std::initializer_list<std::shared_ptr<View>>{view(), listingScrollView_, databaseLabel_,
                                                                    selectDatabaseSubview_, selectDatabaseButton_}) {
    v->setBackgroundColor(theme.lightGrayBackgroundColor());
  }
  const Font semiBold = FontsAndColors::font(theme.semiBoldFontName(), size(17));
  databaseLabel_->setFont(semiBold);
  databaseLabel_->setTextColor(theme.mediumBlueColor());
  selectDatabaseButton_->setTitleFont(semiBold);
  selectDatabaseButton_->setTitleColor(theme.mediumBlueColor());
  registerBusinessLabel_->setFont(FontsAndColors::font(theme.fontName(), size(12)));
  registerBusinessLabel_->setTextColor(gray);
  registerBusinessLabel_->setAlignment(Label::Alignment::Center);
  registerBusinessButton_->setTitleFont(FontsAndColors::font(theme.boldFontName(), size(12)));
  registerBusinessButton_->setTitleColor(gray);
  headingLabel_->setFont(semiBold);
  headingLabel_->setTextColor(Color::white());
  headingLabel_->setBackgroundColor(theme.mediumBlueColor());
  headingLabel_->setAlignment(Label::Alignment::Center);
  submitButton_->setTitleFont(FontsAndColors::font(theme.semiBoldFontName(), size(15)));
  submitButton_->setTitleColor(gray);
  // Asterisks are styled like the captions here. Only the bottom "* Required field" note is red.
  for (const auto& rows : {listingRows(), submitterRows()}) {
    for (const auto& row : rows) {
      for (const auto& label : {row.label, row.asterisk}) {
        if (!label) continue;
        label->setFont(rowHeadingFont_);
        label->setTextColor(gray);
      }
    }
  }
  commentLabel_->setFont(rowHeadingFont_);
  commentLabel_->setTextColor(gray);
  for (const auto& input : inputs()) styleTextInput(*input);
  const Color systemGray = FontsAndColors::systemGray();
  // The address border uses the fixed gray constant at half opacity, while the comment border uses
  // the platform's system gray at half opacity.
  address_->setBorderColor(Color::rgb(kEditSystemGray2.red, kEditSystemGray2.green, kEditSystemGray2.blue, 0.5f));
  comment_->setBorderColor(Color::rgb(systemGray.red, systemGray.green, systemGray.blue, 0.5f));
  for (const auto& label : {provideUserInfoLabel_, alternateSubmissionLabel_}) {
    label->setFont(rowInfoFont_);
    label->setTextColor(theme.mediumBlueColor());
  }
  requiredFieldLabel_->setFont(rowInfoFont_);
  requiredFieldLabel_->setTextColor(Color::rgb(1, 0, 0));
}

void DetailEditViewController::initListingVariables() {
  // An addition passes no listing, so the starting values come from fieldsOf(nullptr). old_ keeps
  // these starting values, and oldValues() returns them.
  old_ = ListingCorrection::fieldsOf(correctionOrAddition_ == kCorrection ? currentListing_.get() : nullptr);
  lastName_->setText(old_.lastName);
  firstName_->setText(old_.firstName);
  spouseName_->setText(old_.spouseName);
  companyName_->setText(old_.companyName);
  address_->setText(old_.address);
  city_->setText(old_.city);
  state_->setText(old_.state);
  zip_->setText(old_.zip);
  neighborhood_->setText(old_.neighborhood);
  phone_->setText(old_.phone);
  phone2_->setText(old_.phone2);
}

void DetailEditViewController::viewWillAppear(bool) {
  NotificationCenter& center = NotificationCenter::defaultCenter();
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The show notification is taken only from this view's window, while the hide notification is
  // taken from any sender. The weak check skips the call once the controller has gone.
  center.addObserver(this, Keyboard::DidShowNotification, view()->window(), [this, weak](const Notification& notice) {
    if (weak.lock()) keyboardWasShown(notice);
  });
  center.addObserver(this, Keyboard::WillHideNotification, nullptr, [this, weak](const Notification&) {
    if (weak.lock()) keyboardWillHide();
  });
  // When the screen sits in a slide-out container, the container's pan gesture is added here so it
  // also works on this form.
  if (auto* container = slideOutContainer()) view()->addGestureRecognizer(container->panGestureRecognizer());
  // showAlerts_ is true only between appearing and disappearing.
  showAlerts_ = true;
}

void DetailEditViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(sourceScreenName(), "DetailEditViewController");
  FirebaseAnalyticsTracker::updateUserProperty(kEditSectionNameProperty, "Quillary");
  float height = 0;
  // The content height is the sum of every scroll subview's own height, not the lowest subview's
  // bottom edge.
  for (const auto& subview : listingScrollView_->subviews()) height += subview->frame().height();
  listingScrollView_->setContentSize(Size{listingScrollView_->frame().width(), height});
}

void DetailEditViewController::viewWillDisappear(bool) {
  // These remove the two observers added in viewWillAppear, so no keyboard callback reaches the
  // form while it is off screen.
  NotificationCenter::defaultCenter().removeObserver(this, Keyboard::DidShowNotification);
  NotificationCenter::defaultCenter().removeObserver(this, Keyboard::WillHideNotification);
  showAlerts_ = false;
}

// The bottom bar keeps its distance from the bottom edge and the scroll
// area ends at the submit button, whatever height the screen is given.
void DetailEditViewController::viewWillLayoutSubviews() {
  safeArea_.apply(*view());
  const float height = view()->frame().height();
  // If the view was laid out for 667 points and is now 647, the shift is -20 and the bar moves up
  // 20. A zero shift returns early, so repeated layouts do not move the bar again.
  const float shift = height - laidOutHeight_;
  if (shift == 0) return;
  laidOutHeight_ = height;
  for (const auto& v : bottomBar()) v->setFrame(v->frame().offsetBy(0, shift));
  const Rect scroll = listingScrollView_->frame();
  // The height is clamped at zero so a short view never gives the scroll area a negative height.
  listingScrollView_->setFrame(
      Rect(scroll.minX(), scroll.minY(), scroll.width(), std::max(0.0f, submitButton_->frame().minY() - scroll.minY())));
}

}  // namespace kestrova
