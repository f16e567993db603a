#pragma once

#include "detail/ListingCorrection.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkForwardingScreen.h"
#include "shell/SafeAreaLayout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

struct Notification;
class RecordClass;

// The form in which a user proposes a correction of a listing (type 'c',
// over the listing shown) or a new listing (type 'a', over the open
// location): the listing's values in editable fields, another installed
// location to move it to, a comment and the user's own name, phone and
// e-mail. Submit checks the form and posts it to the product web host's
// corrections address over https; after a successful send, dismissing the
// alert closes the form. Submit is disabled while a request is out. The
// addition form also opens the business registration page. The form keeps
// the field being edited clear of the keyboard. Main thread only.
class DetailEditViewController : public ViewController,
                                 public TextFieldDelegate,
                                 public TextViewDelegate,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public AlertControllerDelegate,
                                 public LinkForwardingScreen {
 public:
  static constexpr char kCorrection = ListingCorrection::kCorrection;
  static constexpr char kAddition = ListingCorrection::kAddition;
  static constexpr const char* kBasePath = "/api/corrections";
  static constexpr const char* kRequestPath = "device";
  static constexpr const char* kRegistrationPath = "/register/yp/advert";
  static constexpr const char* kPickerCell = "databaseCell";

  // `listingRecordId`: the listing's record number in its location (-1 for
  // an addition); `listing`: the listing corrected (none for an addition);
  // the four facts of the location the listing is in, or the open one.
  DetailEditViewController(char type, int32_t listingRecordId, std::shared_ptr<RecordClass> listing,
                           std::string dbName, std::string dbDisplayName, std::string dbVersion,
                           std::string dbCountryCode);

  char getCorrectionOrAdditionIndicator() const { return correctionOrAddition_; }
  // What a submission would send now.
  ListingCorrection correction() const;
  const ListingCorrection::Location& givenLocation() const { return given_; }
  const ListingCorrection::Location& chosenLocation() const { return chosen_; }
  const ListingCorrection::ListingFields& oldValues() const { return old_; }
  bool stayInViewController() const { return stayInViewController_; }
  bool showAlerts() const { return showAlerts_; }
  bool isSending() const { return sending_; }
  const Font& rowInfoFont() const { return rowInfoFont_; }
  const Font& rowHeadingFont() const { return rowHeadingFont_; }

  // Actions.
  void selectDatabase();
  void registerBusiness();
  void submitListing();
  void hideKeyboard();

  // Outlets.
  const std::shared_ptr<Label>& headingLabel() const { return headingLabel_; }
  const std::shared_ptr<Label>& registerBusinessLabel() const { return registerBusinessLabel_; }
  const std::shared_ptr<Button>& registerBusinessButton() const { return registerBusinessButton_; }
  const std::shared_ptr<Label>& databaseLabel() const { return databaseLabel_; }
  const std::shared_ptr<View>& selectDatabaseSubview() const { return selectDatabaseSubview_; }
  const std::shared_ptr<Button>& selectDatabaseButton() const { return selectDatabaseButton_; }
  const std::shared_ptr<TableView>& databaseTableview() const { return databaseTableview_; }
  const std::shared_ptr<ScrollView>& listingScrollView() const { return listingScrollView_; }
  const std::shared_ptr<TextField>& lastName() const { return lastName_; }
  const std::shared_ptr<TextField>& firstName() const { return firstName_; }
  const std::shared_ptr<TextField>& spouseName() const { return spouseName_; }
  const std::shared_ptr<TextField>& companyName() const { return companyName_; }
  const std::shared_ptr<TextView>& address() const { return address_; }
  const std::shared_ptr<TextField>& city() const { return city_; }
  const std::shared_ptr<TextField>& state() const { return state_; }
  const std::shared_ptr<TextField>& zip() const { return zip_; }
  const std::shared_ptr<TextField>& neighborhood() const { return neighborhood_; }
  const std::shared_ptr<TextField>& phone() const { return phone_; }
  const std::shared_ptr<TextField>& phone2() const { return phone2_; }
  const std::shared_ptr<TextField>& userName() const { return userName_; }
  const std::shared_ptr<TextField>& userPhone() const { return userPhone_; }
  const std::shared_ptr<TextField>& userEmail() const { return userEmail_; }
  const std::shared_ptr<TextView>& comment() const { return comment_; }
  const std::shared_ptr<Label>& lastNameLabel() const { return lastNameLabel_; }
  const std::shared_ptr<Label>& lastNameAsteriskLabel() const { return lastNameAsteriskLabel_; }
  const std::shared_ptr<Label>& firstNameAsteriskLabel() const { return firstNameAsteriskLabel_; }
  const std::shared_ptr<Label>& phoneAsteriskLabel() const { return phoneAsteriskLabel_; }
  const std::shared_ptr<Label>& cityLabel() const { return cityLabel_; }
  const std::shared_ptr<Label>& stateLabel() const { return stateLabel_; }
  const std::shared_ptr<Label>& zipLabel() const { return zipLabel_; }
  const std::shared_ptr<Label>& provideUserInfoLabel() const { return provideUserInfoLabel_; }
  const std::shared_ptr<Label>& commentLabel() const { return commentLabel_; }
  const std::shared_ptr<Label>& requiredFieldLabel() const { return requiredFieldLabel_; }
  const std::shared_ptr<Label>& alternateSubmissionLabel() const { return alternateSubmissionLabel_; }
  const std::shared_ptr<Button>& submitButton() const { return submitButton_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }
  const std::shared_ptr<ActivityIndicator>& activityIndicator() const { return activityIndicator_; }

  // View controller.
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // Text editing.
  void textFieldDidBeginEditing(TextField& field) override;
  void textFieldDidEndEditing(TextField& field) override;
  bool textFieldShouldReturn(TextField& field) override;
  void textViewDidBeginEditing(TextView& view) override;
  void textViewDidEndEditing(TextView& view) override;

  // The location picker.
  int numberOfRows(TableView& table, int section) override;
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
  std::optional<float> heightForRow(TableView& table, IndexPath indexPath) override;
  void didSelectRow(TableView& table, IndexPath indexPath) override;

  // Alerts.
  void alertDidDismissWithButtonIndex(AlertController& alert, int index) override;

 private:
  // One labelled input of the scroll area; the asterisk marks a required field.
  struct Row {
    std::shared_ptr<Label> label;
    std::shared_ptr<Label> asterisk;
    std::shared_ptr<View> input;
  };

  void buildHeading(float width);
  void buildLocationBox(float width);
  void buildScrollArea(float width, float height);
  void buildBottomBar(float width, float height);
  Row addRow(float& y, const std::string& caption, std::shared_ptr<View> input, float height, bool asterisk);
  std::vector<Row> listingRows() const;
  std::vector<Row> submitterRows() const;
  std::vector<std::shared_ptr<View>> inputs() const;
  std::vector<std::shared_ptr<View>> bottomBar() const;
  void styleViews();
  void styleTextInput(View& input);
  void adjustFieldSizesForIpad();
  void layOutPadHeading();
  void layOutPadBottomBar();
  void layOutPadScrollArea();
  void initListingVariables();
  void setLocationButtonTitle();
  void setUpMode();

  void keyboardWasShown(const Notification& notification);
  void keyboardWillHide();

  void readPickerNames();
  void showAlert(const ListingCorrection::AlertText& text, bool stay);
  void sent(const ListingCorrection& correction, bool succeeded);
  std::string analyticsListingName() const;

  char correctionOrAddition_;
  int32_t listingDbId_;
  std::shared_ptr<RecordClass> currentListing_;
  ListingCorrection::Location given_;
  ListingCorrection::Location chosen_;
  ListingCorrection::ListingFields old_;
  View* activeTextField_ = nullptr;
  View* activeTextView_ = nullptr;
  bool stayInViewController_ = false;
  bool showAlerts_ = false;
  bool sending_ = false;
  // The picker's rows: the display names of the installed locations, read
  // from their headers each time the picker opens.
  std::vector<std::string> pickerNames_;
  // The view height the bottom bar was last placed for.
  float laidOutHeight_ = 0;

  FontsAndColors fontsAndColors_{true};
  Font rowInfoFont_;
  Font rowHeadingFont_;
  SafeAreaLayout safeArea_;

  std::shared_ptr<Label> headingLabel_, registerBusinessLabel_, databaseLabel_;
  std::shared_ptr<Button> registerBusinessButton_, selectDatabaseButton_;
  std::shared_ptr<View> selectDatabaseSubview_;
  std::shared_ptr<TableView> databaseTableview_;
  std::shared_ptr<ScrollView> listingScrollView_;
  std::shared_ptr<Label> lastNameLabel_, lastNameAsteriskLabel_, firstNameLabel_, firstNameAsteriskLabel_,
      spouseNameLabel_, companyNameLabel_, addressLabel_, cityLabel_, stateLabel_, zipLabel_, neighborhoodLabel_,
      phoneLabel_, phoneAsteriskLabel_, phone2Label_;
  std::shared_ptr<TextField> lastName_, firstName_, spouseName_, companyName_, city_, state_, zip_, neighborhood_,
      phone_, phone2_;
  std::shared_ptr<TextView> address_;
  std::shared_ptr<Label> provideUserInfoLabel_, userNameLabel_, userPhoneLabel_, userEmailLabel_;
  std::shared_ptr<TextField> userName_, userPhone_, userEmail_;
  std::shared_ptr<Label> commentLabel_;
  std::shared_ptr<TextView> comment_;
  std::shared_ptr<Label> requiredFieldLabel_, alternateSubmissionLabel_;
  std::shared_ptr<Button> submitButton_, menuButton_;
  std::shared_ptr<ActivityIndicator> activityIndicator_;
};

}  // namespace kestrova
