#pragma once

#include "platform/services/MapRegion.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// A pin on a map with a title.
struct PointAnnotation {
  MapCoordinate coordinate;
  std::string title;
  bool operator==(const PointAnnotation&) const = default;
};

// Stand-in for the platform's map view: the region it shows and its pins.
// Nothing is drawn; screens and tests read what it would show.
class MapView : public View {
 public:
  using View::View;

  // None until a region is set (the map then shows its initial region).
  const std::optional<MapRegion>& region() const { return region_; }
  void setRegion(const MapRegion& region, bool animated = false) { region_ = region; }
  const std::vector<PointAnnotation>& annotations() const { return annotations_; }
  void addAnnotation(PointAnnotation annotation) { annotations_.push_back(std::move(annotation)); }
  void removeAllAnnotations() { annotations_.clear(); }

 private:
  std::optional<MapRegion> region_;
  std::vector<PointAnnotation> annotations_;
};

}  // namespace kestrova
