/*
 * Runs schemes through the converter in both directions, against a real mapper and repository
 * whose folders lie in a sandbox. Some tests write files and load them through the mapper, while
 * others fill in a Scheme or Skin by hand to reach values that would be awkward to put on disk.
 * The fixture's converters have no renderer unless a test passes a factory, so snapshots stay at
 * the blank default. The last test needs no folders and checks the MIME table alone.
 */
#include "skins/SchemeConverter.h"

#include <gtest/gtest.h>

#include "platform/testing/Sandbox.h"
#include "skins/SchemeDiskMapper.h"
#include "skins/SkinRepository.h"
#include "skins/SkinsTesting.h"

namespace {

namespace fs = std::filesystem;
using namespace skins::testing;

// Draws every snapshot as a 2 x 1 picture and counts the renderers made.
class FakeRenderer : public SnapshotRenderer {
 public:
  // Counts through the caller's variable, which must outlive the constructor call only, since no
  // reference is kept.
  explicit FakeRenderer(int& made) { ++made; }
  // Ignores the scheme. A width of 2 is enough to tell this picture from the 16 x 16 default of a
  // skin without a renderer.
  gfx::Image TakeSnapshot(const Scheme&) override {
    gfx::Image image(2, 1);
    image.GetDC()->Set(1, 0, platform::graphics::MakeArgb(255, 1, 2, 3));
    return image;
  }
};

// The members depend on their order: base is built from sandbox, and repository and mapper from
// both, so sandbox must stay first. It is then also destroyed last, after everything that uses its
// folders.
class SchemeConverterTest : public ::testing::Test {
 protected:
  platform::testing::Sandbox sandbox;
  const fs::path base = sandbox.path() / "program";
  SkinRepository repository{(sandbox.path() / "skins").string(), {EmptyCatalogue(base).string()}};
  SchemeDiskMapper mapper{base.string()};
};

TEST_F(SchemeConverterTest, SchemesBecomeSkinsAndComeBackEqual) {
  // The two 1s are what the mapper reads as tree and vertical; the zeros for Bar.kvs below give
  // the other orientation, horizontal.
  WriteFile(base / "Schemes" / "Simple.kvs", KvsBytes({false, "", 1, 1, 0}), 100);
  WriteFile(base / "Schemes" / "Bar.kvs", KvsBytes({true, "Bar", 0, 0, 0}), 100);
  // The pictures are listed as c.gif, A.png, sub/b.jpeg, yet the skin is expected to hold A.png
  // first: the order comes from the scheme's image set, not from this file.
  WriteFile(base / "Schemes" / "Bar.sbs", "[BitmapPaths]\r\na=c.gif\r\nb=A.png\r\nc=sub/b.jpeg\r\n", 101);
  // Each picture's own name serves as its bytes, because a component without bytes would be left
  // out of the skin.
  for (const char* image : {"c.gif", "A.png", "sub/b.jpeg"}) WriteFile(base / "Graphics" / image, image, 102);
  SchemeConverter converter(repository, mapper);

  const Scheme simple = mapper.Load("Simple.kvs");
  const Skin simpleSkin = converter.ToSkin(simple);
  EXPECT_EQ(simpleSkin.name, "Simple");
  EXPECT_EQ(simpleSkin.GetGuid().size(), 32u);
  ASSERT_EQ(simpleSkin.components.size(), 1u);
  EXPECT_EQ(simpleSkin.components[0].mimeType, "application/x-kvs");
  // Compares the whole map, so an unexpected extra meta value fails as well.
  EXPECT_EQ(simpleSkin.meta, (std::map<std::string, std::string>{
                                 {"Orientation", "vertical"}, {"Style", "simple"}, {"Type", "tree"}}));
  EXPECT_EQ(simpleSkin.snapshot, gfx::Image(16, 16));  // no renderer: the blank default
  EXPECT_EQ(SchemeConverter::ToScheme(simpleSkin), simple);

  const Scheme bar = mapper.Load("Bar.kvs");
  const Skin barSkin = converter.ToSkin(bar);
  std::vector<std::pair<std::string, std::string>> components;
  for (const SkinComponent& c : barSkin.components) components.emplace_back(c.name, c.mimeType);
  EXPECT_EQ(components, (std::vector<std::pair<std::string, std::string>>{{"Bar.kvs", "application/x-kvs"},
                                                                           {"Bar.sbs", "application/x-sbs"},
                                                                           {"A.png", "image/png"},
                                                                           {"c.gif", "image/gif"},
                                                                           {"sub/b.jpeg", "image/jpeg"}}));
  EXPECT_EQ(barSkin.meta.at("Style"), "bitmap");
  EXPECT_EQ(barSkin.meta.at("Orientation"), "horizontal");
  EXPECT_EQ(SchemeConverter::ToScheme(barSkin), bar);
}

TEST_F(SchemeConverterTest, KnownSchemesKeepTheirGuidAndTagsAndEverySkinIsTaggedWithItsNamesWords) {
  WriteFile(base / "kvsguid.tsv", "Simple.kvs\tC0FFEE\n", 1);
  WriteFile(base / "kvstags.tsv", "Simple.kvs\tplain\n", 1);
  // Tagging goes in two steps: Simple.kvs gives "plain", and "plain" brings in "simple". The words
  // "forest" and "tab" come from the scheme's name, ForestTab.
  WriteFile(base / "kvstaggroups.tsv", "plain\tsimple\n", 1);
  SkinRepository known((sandbox.path() / "known").string(), {base.string()});
  SchemeConverter converter(known, mapper);
  Scheme scheme;
  scheme.name = "ForestTab";
  scheme.kvs = {"SIMPLE.KVS", "k", SchemeComponent::kKvs, 1};
  // A style the converter has no word for, so the skin must carry no Style value at all, as the
  // last check expects.
  scheme.style = 7;
  // Guid and catalogue tags go by the exact file name.
  const Skin skin = converter.ToSkin(scheme);
  EXPECT_NE(skin.GetGuid(), "C0FFEE");
  EXPECT_EQ(skin.tags, (std::set<std::string>{"forest", "tab"}));
  scheme.kvs.name = "Simple.kvs";
  const Skin catalogued = converter.ToSkin(scheme);
  EXPECT_EQ(catalogued.GetGuid(), "C0FFEE");
  EXPECT_EQ(catalogued.tags, (std::set<std::string>{"forest", "plain", "simple", "tab"}));
  EXPECT_EQ(skin.meta.count("Style"), 0u);
}

TEST_F(SchemeConverterTest, EmptyComponentsAreLeftOut) {
  // A bitmap scheme that lost its bitmap-scheme file would give a skin the
  // database refuses.
  Scheme scheme;
  scheme.name = "Bar";
  scheme.style = Scheme::kBitmap;
  scheme.kvs = {"Bar.kvs", "k", SchemeComponent::kKvs, 1};
  // The image has a name but no bytes, and the untouched sbs has no name; both must go, leaving
  // the .kvs alone.
  scheme.images.insert({"empty.gif", "", SchemeComponent::kImage, 1});
  SchemeConverter converter(repository, mapper);
  const Skin skin = converter.ToSkin(scheme);
  ASSERT_EQ(skin.components.size(), 1u);
  repository.PutSkin(skin);
  EXPECT_TRUE(repository.Has(skin.GetGuid()));
}

TEST_F(SchemeConverterTest, ToSchemeReadsTypesAndMetaIgnoringCase) {
  // Of five components, notes.txt is dropped for its unknown type and b.gif for its missing bytes.
  Skin skin = MakeSkin("G", "Bar", {{"Bar.kvs", "k", "application/x-kvs", 1},
                                    {"a.png", "p", "IMAGE/PNG", 2},
                                    {"notes.txt", "t", "text/plain", 3},
                                    {"Bar.sbs", "s", "application/x-sbs", 4},
                                    {"b.gif", "", "image/gif", 5}});
  skin.meta = {{"Style", "Bitmap"}, {"Type", "TREE"}, {"Orientation", "sideways"}};
  const Scheme scheme = SchemeConverter::ToScheme(skin);
  EXPECT_EQ(scheme.style, Scheme::kBitmap);
  EXPECT_EQ(scheme.type, Scheme::kTree);
  EXPECT_EQ(scheme.orientation, Scheme::kNoOrientation);
  EXPECT_EQ(scheme.sbs.name, "Bar.sbs");
  // Must stop the test on failure, since the next lines dereference begin().
  ASSERT_EQ(scheme.images.size(), 1u);
  EXPECT_EQ(scheme.images.begin()->name, "a.png");
  EXPECT_EQ(scheme.images.begin()->timestamp, 2);
}

TEST_F(SchemeConverterTest, TheRendererIsMadeOnceAndDrawsTheSnapshot) {
  int made = 0;
  SchemeConverter converter(repository, mapper, [&made](SchemeDiskMapper&) {
    return std::make_unique<FakeRenderer>(made);
  });
  Scheme scheme;
  scheme.name = "S";
  scheme.kvs = {"S.kvs", "k", SchemeComponent::kKvs, 1};
  // Building the converter must not call the factory; only the first conversion does.
  EXPECT_EQ(made, 0);
  EXPECT_EQ(converter.ToSkin(scheme).snapshot.GetWidth(), 2);
  converter.ToSkin(scheme);
  EXPECT_EQ(made, 1);
}

TEST(SchemeConverterMimeTest, TypesFollowKindAndExtension) {
  struct Case {
    std::int32_t kind;
    const char* name;
    const char* type;
  };
  // The kind decides before the extension does: kind 0 gives an empty type even for a.gif.
  for (const Case& c : {Case{1, "a.kvs", "application/x-kvs"}, Case{2, "a.sbs", "application/x-sbs"},
                        Case{3, "a.GIF", "image/gif"}, Case{3, "a.Jpeg", "image/jpeg"}, Case{3, "a.bmp", "application/x-unknown"},
                        Case{3, "noext", "application/x-unknown"}, Case{0, "a.gif", ""}}) {
    EXPECT_EQ(SchemeConverter::MimeTypeOf({c.name, "", c.kind, 0}), c.type) << c.name;
  }
}

}  // namespace
