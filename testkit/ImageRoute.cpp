/*
 * Serves generated pictures under kPrefix. attach registers a wildcard route whose handler calls
 * reply on its own copy of the route. reply then parses the size and the name from the path to
 * choose the answer.
 */
#include "testkit/ImageRoute.h"

#include "testkit/PngWriter.h"

#include <cstdio>

namespace kestrova::test {

void ImageRoute::attach(LoopbackServer& server) const {
  // The handler holds a copy, so this route may be destroyed after attach.
  const ImageRoute route = *this;
  server.route(std::string(kPrefix) + "*", [route](const LoopbackServer::Request& request) {
    return route.reply(request.path);
  });
}

std::string ImageRoute::urlTemplate(const LoopbackServer& server) {
  return server.url(std::string(kPrefix) + "[WIDTH]x[HEIGHT]/[FILENAME].[TYPE]");
}

std::string ImageRoute::url(const LoopbackServer& server, int width, int height, const std::string& fileName) {
  return server.url(std::string(kPrefix) + std::to_string(width) + "x" + std::to_string(height) + "/" + fileName);
}

LoopbackServer::Reply ImageRoute::reply(const std::string& path) const {
  const std::string rest = path.substr(std::string(kPrefix).size());
  int width = 0, height = 0, used = 0;
  // %n records how far the size pattern matched: for "12x8/a.png" it is 5, which leaves "a.png" as
  // the name. A path without the slash leaves used at 0 and gets 404.
  if (std::sscanf(rest.c_str(), "%dx%d/%n", &width, &height, &used) != 2 || used == 0 || width < 1 || height < 1 ||
      width > kMaxSide || height > kMaxSide) {
    return LoopbackServer::Reply::with(404);
  }
  const std::string name = rest.substr(static_cast<size_t>(used));
  // rfind at position 0 tests only for the prefix, so "missing-cat.png" matches.
  if (name.rfind("missing", 0) == 0) return LoopbackServer::Reply::with(404);
  if (name.rfind("broken", 0) == 0) return LoopbackServer::Reply::with(200, "<html>not a picture</html>").type("text/html");
  auto picture = LoopbackServer::Reply::with(200, PngWriter::png(static_cast<uint32_t>(width),
                                                                 static_cast<uint32_t>(height)))
                     .type("image/png");
  // A slow picture is still a full PNG; only its delivery waits slowSeconds_.
  if (name.rfind("slow", 0) == 0) picture.delayed(slowSeconds_);
  return picture;
}

}  // namespace kestrova::test
