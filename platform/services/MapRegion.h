#pragma once

#include <cmath>

namespace kestrova {

// A point on the map in degrees.
struct MapCoordinate {
  double latitude = 0;
  double longitude = 0;
  bool operator==(const MapCoordinate&) const = default;
};

// The part of the map a map view or a snapshot shows: a centre and the
// distances it spans north to south and east to west, in metres.
struct MapRegion {
  static constexpr double kMetresPerDegree = 111320.0;

  MapCoordinate center;
  double latitudinalMeters = 0;
  double longitudinalMeters = 0;

  static MapRegion around(MapCoordinate center, double latitudinalMeters, double longitudinalMeters) {
    return MapRegion{center, latitudinalMeters, longitudinalMeters};
  }
  double latitudeDelta() const { return latitudinalMeters / kMetresPerDegree; }
  // Degrees of longitude shrink toward the poles; near them the span is capped at the whole globe.
  double longitudeDelta() const {
    const double metresPerDegree = kMetresPerDegree * std::cos(center.latitude * M_PI / 180.0);
    return metresPerDegree > 1e-6 ? std::fmin(longitudinalMeters / metresPerDegree, 360.0) : 360.0;
  }
  bool operator==(const MapRegion&) const = default;
};

}  // namespace kestrova
