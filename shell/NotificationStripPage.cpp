/*
 * Builds the HTML page for the notification strip. pageTemplate holds one fixed page, and html
 * fills it through HtmlTemplate::fill with the strip's height and the escaped title and text. The
 * page moves its text with a CSS animation only.
 */
#include "shell/NotificationStripPage.h"

#include "platform/ui/HtmlTemplate.h"

#include <fmt/core.h>

namespace kestrova {

const std::string& NotificationStripPage::pageTemplate() {
  // The container clips its paragraph, which slides from one strip height below to one above over
  // 5 s, linearly and without end, so each pass crosses the strip once. Both the container's
  // height and the paragraph's line-height read 50px, so both take the new height and the text
  // stays vertically centred.
  static const std::string page = R"(<html><head>
<meta name="viewport" content="width=100%%, initial-scale=1">
<style>
.scroll-up {
 height: 50px;
 overflow: hidden;
 position: relative;
 background: rgb(220,220,220);
 color: rgb(33,150,243);
 border: 1px solid rgb(33,150,243);
 border-radius: 8px;
}
.scroll-up p {
 position: absolute;
 width: 100%;
 height: 100%;
 margin: 0;
 line-height: 50px;
 text-align: center;
 -moz-transform: translateY(100%);
 -webkit-transform: translateY(100%);
 transform: translateY(100%);
 -moz-animation: scroll-up 5s linear infinite;
 -webkit-animation: scroll-up 5s linear infinite;
 animation: scroll-up 5s linear infinite;
}
@-moz-keyframes scroll-up {
 0% { -moz-transform: translateY(100%); }
 100% { -moz-transform: translateY(-100%); }
}
@-webkit-keyframes scroll-up {
 0% { -webkit-transform: translateY(100%); }
 100% { -webkit-transform: translateY(-100%); }
}
@keyframes scroll-up {
 0% { -moz-transform: translateY(100%); -webkit-transform: translateY(100%); transform: translateY(100%); }
 100% { -moz-transform: translateY(-100%); -webkit-transform: translateY(-100%); transform: translateY(-100%); }
}
</style></head>
<body><div class="scroll-up"><p>Line One<br>Line Two</p></div></body></html>
)";
  return page;
}

std::string NotificationStripPage::html(std::string_view title, std::string_view info, float stripHeight) {
  // With stripHeight 60, every "50px" becomes "50.000000px"; "{:f}" always writes six decimals.
  return HtmlTemplate::fill(pageTemplate(), {{"50px", fmt::format("{:f}px", stripHeight - 10)},
                                             {"Line One", HtmlTemplate::escape(title)},
                                             {"Line Two", HtmlTemplate::escape(info)}});
}

}  // namespace kestrova
