/*
 * Returns the named snapshot image at the view's bounds size and the screen's scale, undrawn.
 */
#include "platform/ui/ViewSnapshot.h"

#include "platform/ui/Application.h"
#include "platform/ui/View.h"

namespace kestrova {

Image ViewSnapshot::image(const View& view) {
  Image picture = Image::named(ImageName, view.bounds().size);
  picture.scale = Application::shared().screenScale();
  return picture;
}

}  // namespace kestrova
