/*
 * Puts skins on a live menu document, turns the menu and reads the settings back from the
 * document. Each test begins with a new document and a gallery that holds just the default skin.
 * The fade time, the last field of a scheme, shows whose settings are in force: 111 means the
 * default skin.
 */
#include "skins/SkinApplier.h"

#include <gtest/gtest.h>

#include "document/MenuDocument.h"
#include "platform/testing/Sandbox.h"
#include "skins/SkinRepository.h"
#include "skins/SkinsTesting.h"

namespace {

namespace fs = std::filesystem;
using namespace skins::testing;

// A bitmap scheme needs its .sbs component under the very name its settings give, so that name is
// taken from the fields.
Skin KvsSkin(const std::string& guid, const std::string& name, const KvsFields& fields) {
  std::vector<SkinComponent> components = {{name + ".kvs", KvsBytes(fields), "application/x-kvs", 1}};
  if (fields.bitmap) components.push_back({fields.skinName + ".sbs", "[BitmapPaths]", "application/x-sbs", 1});
  return MakeSkin(guid, name, components);
}

class SkinApplierTest : public ::testing::Test {
 protected:
  SkinApplierTest() {
    repository.PutSkin(KvsSkin(SkinRepository::kDefaultGuid, "Default", {false, "", 0, 0, 111}));
    document.New();
  }
  const MenuSettings& Settings() { return document.GetModel().settings; }

  platform::testing::Sandbox sandbox;
  SkinRepository repository{(sandbox.path() / "skins").string(),
                            {EmptyCatalogue(sandbox.path() / "program").string()}};
  // The applier keeps references to the document and the repository, so both are declared before
  // it.
  Menu::Document document;
  SkinApplier applier{document, repository};
};

TEST_F(SkinApplierTest, ApplyingTakesTheSkinsSettingsAndKeepsTheItems) {
  const std::size_t items = document.GetModel().items.size();
  applier.Apply(KvsSkin("B", "Blue", {true, "BlueBar", 1, 0, 222}));
  EXPECT_EQ(Settings().fadeTime, 222);
  EXPECT_EQ(Settings().skinName, "BlueBar");
  EXPECT_EQ(document.GetSbsName(), "BlueBar.sbs");
  // The scheme's own field counts from 0 and GetOrientation from 1: a 1 in the scheme reads as 2,
  // vertical.
  EXPECT_EQ(document.GetOrientation(), 2);
  EXPECT_EQ(document.GetModel().items.size(), items);

  applier.ApplyDefault();
  EXPECT_EQ(Settings().fadeTime, 111);
  EXPECT_FALSE(document.HasSbs());

  struct Case {
    Skin skin;
    const char* error;
  };
  // The first two skins fail IsValid. The third has a guid, a name and a component, so it passes
  // and fails when its .kvs is fetched, still before the document is touched.
  const Case cases[] = {
      {Skin(), "SkinApplier: invalid skin"},
      {MakeSkin("G", "", {{"a.kvs", "k", "application/x-kvs", 1}}), "SkinApplier: invalid skin"},
      {MakeSkin("G", "Images only", {{"a.gif", "g", "image/gif", 1}}), "SchemeAdapter: unable to access kvs component"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    try {
      applier.Apply(c.skin);
      ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    EXPECT_EQ(Settings().fadeTime, 111);
  }
}

TEST_F(SkinApplierTest, RotatingASimpleMenuTogglesItsOrientation) {
  ASSERT_EQ(document.GetOrientation(), 1);
  EXPECT_TRUE(applier.Rotate());
  EXPECT_EQ(document.GetOrientation(), 2);
  EXPECT_TRUE(applier.Rotate());
  EXPECT_EQ(document.GetOrientation(), 1);
}

TEST_F(SkinApplierTest, RotatingABitmapMenuTakesItsRotatedSkin) {
  // The counterpart is looked up by the name of the .sbs file: HOR_bar.sbs has to lead to
  // vertical_bar.sbs.
  repository.PutSkin(KvsSkin("V", "Vertical bar", {true, "vertical_bar", 1, 0, 5}));
  applier.Apply(KvsSkin("H", "Horizontal bar", {true, "HOR_bar", 0, 0, 6}));
  EXPECT_TRUE(applier.Rotate());
  EXPECT_EQ(document.GetSbsName(), "vertical_bar.sbs");
  EXPECT_EQ(document.GetOrientation(), 2);
  EXPECT_EQ(Settings().fadeTime, 6);  // only the bitmap-scheme file changes
}

TEST_F(SkinApplierTest, RotatingWithoutCounterpartAsksForTheDefaultSkin) {
  applier.Apply(KvsSkin("L", "Lonely", {true, "lonely", 1, 0, 7}));
  // No comes first because it leaves the lonely skin in place for the pass that says yes.
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    // The scoped connection ends with each pass, so one slot answers at a time and none is left
    // for the last check.
    boost::signals2::scoped_connection answer = applier.ConfirmDefault.connect([yes] { return yes; });
    EXPECT_EQ(applier.Rotate(), yes);
    EXPECT_EQ(Settings().fadeTime, yes ? 111 : 7);
    EXPECT_EQ(document.HasSbs(), !yes);
    // The default skin is horizontal; the menu ends turned from vertical.
    EXPECT_EQ(document.GetOrientation(), yes ? 1 : 2);
  }
  // Nobody to ask: the skin stays.
  applier.Apply(KvsSkin("L", "Lonely", {true, "lonely", 0, 0, 7}));
  EXPECT_FALSE(applier.Rotate());
  EXPECT_EQ(document.GetSbsName(), "lonely.sbs");
}

}  // namespace
