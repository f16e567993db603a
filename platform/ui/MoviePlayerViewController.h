#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace kestrova {

class Button;
class Label;

// The system's full-screen movie player, presented modally over a screen.
// Nothing is decoded or shown: the player keeps its address and state, and
// when playback ends (the film's end, an error, or a person's Done) it posts
// PlaybackDidFinishNotification with itself as the sender and "reason" in
// the details. The text presentation shows what plays and a [Done] button.
class MoviePlayerViewController : public ViewController {
 public:
  enum class FinishReason { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };
  enum class ScalingMode { None, AspectFit, AspectFill, Fill };
  static constexpr const char* PlaybackDidFinishNotification = "MoviePlayerPlaybackDidFinishNotification";
  static constexpr const char* ReasonKey = "reason";

  explicit MoviePlayerViewController(std::string url);
  static std::shared_ptr<MoviePlayerViewController> make(std::string url);

  const std::string& contentURL() const { return url_; }
  bool shouldAutoplay() const { return autoplay_; }
  void setShouldAutoplay(bool autoplay) { autoplay_ = autoplay; }
  ScalingMode scalingMode() const { return scaling_; }
  void setScalingMode(ScalingMode mode) { scaling_ = mode; }
  bool crossDissolves() const { return crossDissolve_; }
  void setCrossDissolves(bool dissolves) { crossDissolve_ = dissolves; }

  void prepareToPlay() { prepared_ = true; }
  bool isPrepared() const { return prepared_; }
  void play();
  void stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  // Playback ends for `reason`; posts the notice once.
  void finish(FinishReason reason);

  void loadView() override;
  void viewDidAppear(bool animated) override;

 private:
  std::string url_;
  bool autoplay_ = true;
  ScalingMode scaling_ = ScalingMode::AspectFit;
  bool crossDissolve_ = false;
  bool prepared_ = false;
  bool playing_ = false;
  bool finished_ = false;
  std::shared_ptr<Label> status_;
};

}  // namespace kestrova
