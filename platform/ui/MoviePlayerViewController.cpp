/*
 * Keeps a movie player's state as flags and shows it as text. loadView builds a black full-screen
 * root with a Done button and a centred status label. play and finish update that label, and
 * finish posts the end notice once. viewDidAppear starts playback only when autoplay is on,
 * prepareToPlay has been called and playback has not finished.
 */
#include "platform/ui/MoviePlayerViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NotificationCenter.h"

#include <nlohmann/json.hpp>

namespace kestrova {

MoviePlayerViewController::MoviePlayerViewController(std::string url) : url_(std::move(url)) {}

std::shared_ptr<MoviePlayerViewController> MoviePlayerViewController::make(std::string url) {
  return std::make_shared<MoviePlayerViewController>(std::move(url));
}

void MoviePlayerViewController::loadView() {
  const Size screen = Application::shared().screenSize();
  auto root = std::make_shared<View>(Rect(0, 0, screen.width, screen.height));
  root->setBackgroundColor(Color::black());
  auto done = Button::make(Button::Type::System, Rect(8, 28, 60, 32));
  done->setTitle("Done");
  // The button's action holds the controller weakly, so the view tree does not keep it alive; a
  // tap after it is gone does nothing.
  std::weak_ptr<ViewController> owner = weak_from_this();
  done->addTarget(Control::Event::TouchUpInside, [owner](Control&) {
    if (auto self = std::static_pointer_cast<MoviePlayerViewController>(owner.lock())) self->finish(FinishReason::UserExited);
  });
  root->addSubview(done);
  status_ = std::make_shared<Label>(Rect(0, screen.height / 2 - 20, screen.width, 40));
  status_->setAlignment(Label::Alignment::Center);
  status_->setTextColor(Color::white());
  root->addSubview(status_);
  // The label reads "Video <url>" until playback starts and "Playing <url>" while playing.
  status_->setText((playing_ ? "Playing " : "Video ") + url_);
  setView(root);
}

void MoviePlayerViewController::viewDidAppear(bool animated) {
  if (autoplay_ && prepared_ && !finished_) play();
}

void MoviePlayerViewController::play() {
  // Once finished, a player cannot be restarted.
  if (finished_) return;
  playing_ = true;
  if (status_) status_->setText((playing_ ? "Playing " : "Video ") + url_);
}

void MoviePlayerViewController::finish(FinishReason reason) {
  // The finished flag makes the notice go out at most once, whatever the reason given later.
  if (finished_) return;
  finished_ = true;
  playing_ = false;
  if (status_) status_->setText("Video " + url_);
  // A strong reference held for the post keeps the player alive while observers run, even if one
  // drops the last outside reference.
  auto keep = weak_from_this().lock();
  NotificationCenter::defaultCenter().post(PlaybackDidFinishNotification, this,
                                           nlohmann::json{{ReasonKey, static_cast<int>(reason)}});
}

}  // namespace kestrova
