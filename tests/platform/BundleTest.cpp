/*
 * Points Bundle at a resource folder under the test root and checks that a resource is a regular
 * file directly inside it, named by name and type. An empty type means a name without extension,
 * and no name or type can reach a file outside the folder. Setting an empty folder returns to the
 * default one.
 */
#include "platform/foundation/Bundle.h"

#include "testkit/PlatformTest.h"

#include <fstream>

namespace kestrova {
namespace {

class BundleTest : public test::PlatformTest {
 protected:
  // The folder is reset before the base teardown so later tests see the default folder again.
  void TearDown() override {
    Bundle::setResourceFolder({});
    PlatformTest::TearDown();
  }
};

TEST_F(BundleTest, FindsAndReadsResourcesByNameAndType) {
  std::filesystem::create_directories(root() / "Resources" / "sub");
  std::ofstream(root() / "Resources" / "banner.html") << "<p>PH_WIDTH</p>";
  std::ofstream(root() / "Resources" / "LICENSE") << "plain";
  // secret.txt sits one level above the resource folder, the target of the escaping names below.
  std::ofstream(root() / "secret.txt") << "outside";
  Bundle::setResourceFolder(root() / "Resources");

  EXPECT_EQ(Bundle::pathForResource("banner", "html"), root() / "Resources" / "banner.html");
  EXPECT_EQ(Bundle::readResource("banner", "html"), "<p>PH_WIDTH</p>");
  EXPECT_EQ(Bundle::readResource("LICENSE", ""), "plain");
  EXPECT_EQ(Bundle::readResource("banner", "txt"), std::nullopt);
  EXPECT_EQ(Bundle::pathForResource("sub", ""), std::nullopt);  // a folder is no resource
  // Names are file names only: nothing outside the folder is reachable.
  for (const char* name : {"../secret", "sub/../../secret", "", ".", ".."}) {
    EXPECT_EQ(Bundle::pathForResource(name, "txt"), std::nullopt) << name;
  }
  // A type carrying "../" is refused just like such a name.
  EXPECT_EQ(Bundle::pathForResource("secret", "../txt"), std::nullopt);
}

TEST_F(BundleTest, TheDefaultFolderIsTheShippedOne) {
  Bundle::setResourceFolder(root());
  Bundle::setResourceFolder({});
  EXPECT_NE(Bundle::resourceFolder(), root());
  // The default folder is expected to hold a banner.html of its own.
  EXPECT_TRUE(Bundle::pathForResource("banner", "html").has_value());
}

}  // namespace
}  // namespace kestrova
