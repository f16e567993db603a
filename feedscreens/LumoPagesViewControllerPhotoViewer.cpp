#include "feedscreens/LumoPagesViewController.h"

#include "platform/foundation/Log.h"

namespace kestrova {

// A magazine item opens in the photo viewer, which pages through the list's
// current items (the controller's getLumoPagesCount and
// getLumoPagesInfoAtIndex, in the list's order) starting at `index`, with the
// list as its data source. The viewer is not in this build yet.
void LumoPagesViewController::openPhotoViewerAtIndex(int64_t index) {
  Log::info("The photo viewer is not in this build yet (item {} of the list)", index);
}

}  // namespace kestrova
