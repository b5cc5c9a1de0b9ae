#include "skins/SchemeImporter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/testing/Sandbox.h"
#include "skins/SkinRepository.h"
#include "skins/SkinsTesting.h"

namespace {

namespace fs = std::filesystem;
using namespace skins::testing;

// A 3 x 2 snapshot for every scheme.
class FakeImportRenderer : public SnapshotRenderer {
 public:
  gfx::Image TakeSnapshot(const Scheme&) override { return gfx::Image(3, 2); }
};

class SchemeImporterTest : public ::testing::Test {
 protected:
  SchemeImporterTest() {
    WriteFile(older / "Schemes" / "A.kvs", KvsBytes({false, "", 0, 0, 1}), 100);
    WriteFile(older / "Schemes" / "B.kvs", KvsBytes({true, "Bbar", 0, 0, 2}), 100);
    WriteFile(older / "Schemes" / "Bbar.sbs", "[BitmapPaths]\r\na=b.gif\r\n", 100);
    WriteFile(older / "Graphics" / "b.gif", "GIF-b", 100);
    importer.UpdatesFound.connect([this](int n, int u) { events.push_back("found " + std::to_string(n) + "," + std::to_string(u)); });
    importer.ImportProgress.connect([this](const std::string& name, int current, int total) {
      events.push_back("progress " + name + " " + std::to_string(current) + "/" + std::to_string(total));
    });
    importer.ImportFinished.connect([this] { events.push_back("finished"); });
    importer.ScanCancelled.connect([this] { events.push_back("cancelled"); });
  }

  Scheme Load(const std::string& name) { return SchemeDiskMapper(older.string()).Load(name); }
  void StartAfterImportingAThousandSchemes(bool byGallery);

  platform::testing::Sandbox sandbox;
  const fs::path older = sandbox.path() / "older";
  const fs::path base = sandbox.path() / "program";
  SkinRepository repository{(sandbox.path() / "skins").string(), {EmptyCatalogue(base).string()}};
  SchemeImporter importer{repository, older.string(), base.string(),
                          [](SchemeDiskMapper&) { return std::make_unique<FakeImportRenderer>(); }};
  std::vector<std::string> events;
};

TEST_F(SchemeImporterTest, ScanFindsNewAndChangedSchemesAndImportStoresThem) {
  importer.ImportSchemes({Load("A.kvs"), Load("B.kvs")});
  EXPECT_EQ(repository.Count(), 2);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(importer.FindUpdates());  // everything is stored already
  EXPECT_TRUE(events.empty());

  WriteFile(older / "Schemes" / "B.kvs", KvsBytes({true, "Bbar", 1, 0, 2}), 200);
  WriteFile(older / "Schemes" / "C.kvs", KvsBytes({false, "", 0, 1, 3}), 100);
  EXPECT_TRUE(importer.FindUpdates());
  EXPECT_EQ(events, std::vector<std::string>{"found 1,1"});
  events.clear();
  importer.Import();
  EXPECT_EQ(events, (std::vector<std::string>{"progress B 1/2", "progress C 2/2", "finished"}));

  EXPECT_EQ(repository.Count(), 3);
  const Skin b = repository.Get(repository.FindGuidByComponent("B.kvs"));
  // The newer style file replaced the stored one; the rest stayed.
  EXPECT_EQ(b.components.size(), 3u);
  EXPECT_EQ(SchemeConverter::ToScheme(b).kvs, Load("B.kvs").kvs);
  EXPECT_EQ(SchemeConverter::ToScheme(b).images, Load("B.kvs").images);
  EXPECT_EQ(b.snapshot, gfx::Image(3, 2));
  events.clear();
  EXPECT_FALSE(importer.FindUpdates());
  EXPECT_TRUE(events.empty());
}

TEST_F(SchemeImporterTest, LaterIsNotAskedAgainUntilTheFoldersChange) {
  ASSERT_TRUE(importer.FindUpdates());
  importer.Postpone();
  auto scan = [&] {
    SchemeImporter next(repository, older.string(), base.string(),
                        [](SchemeDiskMapper&) { return std::make_unique<FakeImportRenderer>(); });
    return next.FindUpdates();
  };
  EXPECT_FALSE(scan());  // the next start asks nothing
  EXPECT_FALSE(scan());
  EXPECT_EQ(repository.Count(), 0);
  // A scheme added, or one changed, is asked about again, with what is
  // still waiting.
  WriteFile(older / "Schemes" / "C.kvs", KvsBytes({false, "", 0, 1, 3}), 100);
  events.clear();
  EXPECT_TRUE(importer.FindUpdates());
  EXPECT_EQ(events, std::vector<std::string>{"found 3,0"});
  importer.Postpone();
  EXPECT_FALSE(scan());
  WriteFile(older / "Schemes" / "A.kvs", KvsBytes({false, "", 1, 1, 1}), 300);
  EXPECT_TRUE(scan());
}

TEST_F(SchemeImporterTest, CancelledImportStopsAfterTheCurrentScheme) {
  ASSERT_TRUE(importer.FindUpdates());
  events.clear();
  boost::signals2::scoped_connection cancel = importer.ImportProgress.connect([this](const std::string&, int, int) {
    importer.Cancel();
  });
  importer.Import();
  EXPECT_EQ(events, std::vector<std::string>{"progress A 1/2"});
  EXPECT_EQ(repository.Count(), 1);

  // Import clears the flag: the pending schemes can be imported after all.
  cancel.disconnect();
  events.clear();
  importer.Import();
  EXPECT_EQ(events.back(), "finished");
  EXPECT_EQ(repository.Count(), 2);
}

TEST_F(SchemeImporterTest, CancelledScanReportsNothingFound) {
  for (int i = 0; i < 200; ++i) {
    WriteFile(older / "Schemes" / ("s" + std::to_string(1000 + i) + ".kvs"), KvsBytes({}), 100);
  }
  // The scan clears the flag as it starts, so the cancel is repeated until
  // the scan has ended; it meets the flag at one of its schemes.
  std::atomic<bool> done{false};
  bool found = true;
  std::thread scan([&] {
    found = importer.FindUpdates();
    done = true;
  });
  while (!done) {
    importer.Cancel();
    std::this_thread::yield();
  }
  scan.join();
  EXPECT_FALSE(found);
  EXPECT_EQ(events, std::vector<std::string>{"cancelled"});
}

TEST_F(SchemeImporterTest, ADamagedSchemeIsNamedAndTheScanGoesOn) {
  // Sorted first, so the schemes behind it are only found when the scan goes on.
  WriteFile(older / "Schemes" / "0Broken.kvs", KvsBytes({true, "Gone", 0, 0, 0}), 100);
  std::vector<std::string> skipped;
  importer.SchemeSkipped.connect([&](const std::string& file, const std::string& reason) {
    skipped.push_back(file + ": " + reason);
  });
  EXPECT_TRUE(importer.FindUpdates());
  EXPECT_EQ(events, std::vector<std::string>{"found 2,0"});
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_EQ(skipped[0].substr(0, 13), "0Broken.kvs: ");
  EXPECT_NE(skipped[0].find("Gone.sbs"), std::string::npos) << skipped[0];
  importer.Import();
  EXPECT_EQ(repository.Count(), 2);
}

// After an import of many schemes, by a gallery run or by the update window,
// the next start offers nothing; it reads no scheme file that did not
// change, and the start after it looks only at the folders as a whole.
// (Each way is a test of its own: a thousand imports take a while on a busy
// machine.)
void SchemeImporterTest::StartAfterImportingAThousandSchemes(bool byGallery) {
  constexpr int kCount = 1000;
  std::vector<std::string> names = {"A.kvs", "B.kvs"};
  for (int i = 0; i < kCount - 2; ++i) {
    names.push_back("Many" + std::to_string(i) + ".kvs");
    WriteFile(older / "Schemes" / names.back(), KvsBytes({false, "", i % 7, i % 5, i}), 100);
  }
  SkinRepository skins((sandbox.path() / "many").string(), {EmptyCatalogue(base).string()});
  auto renderer = [](SchemeDiskMapper&) { return std::make_unique<FakeImportRenderer>(); };
  SchemeImporter importing(skins, older.string(), base.string(), renderer);
  if (byGallery) {
    EXPECT_EQ(importing.ImportFiles(names), kCount);
  } else {
    ASSERT_TRUE(importing.FindUpdates());
    importing.Import();
  }
  ASSERT_EQ(skins.Count(), kCount);

  // Other bytes of the same size and time: a file that is read again
  // would be offered as changed.
  const fs::path planted = older / "Schemes" / "Many7.kvs";
  const std::string before = ReadBytes(planted);
  WriteFile(planted, KvsBytes({false, "", 1, 1, 7}), 100);
  ASSERT_EQ(ReadBytes(planted).size(), before.size());
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start == 0 ? "the first start" : "the second start");
    SchemeImporter later(skins, older.string(), base.string(), renderer);
    int offers = 0;
    later.UpdatesFound.connect([&](int, int) { ++offers; });
    EXPECT_FALSE(later.FindUpdates());
    EXPECT_EQ(offers, 0);
    EXPECT_EQ(later.ImportFiles(names), 0);
  }
  WriteFile(planted, before, 100);

  // A file that changes is found again, and only that one.
  WriteFile(older / "Schemes" / "Many3.kvs", KvsBytes({false, "", 6, 4, 3}), 200);
  SchemeImporter changed(skins, older.string(), base.string(), renderer);
  std::vector<std::string> found;
  changed.UpdatesFound.connect([&](int n, int u) { found.push_back(std::to_string(n) + "," + std::to_string(u)); });
  EXPECT_TRUE(changed.FindUpdates());
  EXPECT_EQ(found, std::vector<std::string>{"0,1"});
  WriteFile(older / "Schemes" / "Many3.kvs", KvsBytes({false, "", 3, 3, 3}), 100);
}

TEST_F(SchemeImporterTest, AStartAfterAGalleryRunImportedAThousandSchemesAsksNothing) {
  StartAfterImportingAThousandSchemes(true);
}

TEST_F(SchemeImporterTest, AStartAfterTheUpdateWindowImportedAThousandSchemesAsksNothing) {
  StartAfterImportingAThousandSchemes(false);
}

// Throws the renderer's time-out for the schemes named, else draws 3 x 2.
class SlowPages : public SnapshotRenderer {
 public:
  struct TimedOutError : std::runtime_error, SnapshotRenderer::TimedOut {
    using std::runtime_error::runtime_error;
  };
  explicit SlowPages(std::set<std::string> slow) : slow_(std::move(slow)) {}
  gfx::Image TakeSnapshot(const Scheme& scheme) override {
    if (slow_.count(scheme.name)) throw TimedOutError("the page of scheme \"" + scheme.name + "\" timed out");
    return gfx::Image(3, 2);
  }

 private:
  std::set<std::string> slow_;
};

TEST_F(SchemeImporterTest, BlankSnapshotsAreRenderedOnceSnapshotsCanBe) {
  struct Case {
    const char* what;
    SnapshotRendererFactory first;  // the run that stores the skins
  };
  const Case cases[] = {
      {"no display", [](SchemeDiskMapper&) { return std::unique_ptr<SnapshotRenderer>(); }},
      {"a page timed out",
       [](SchemeDiskMapper&) { return std::make_unique<SlowPages>(std::set<std::string>{"A"}); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkinRepository skins((sandbox.path() / ("blank" + std::to_string(n++))).string(), {EmptyCatalogue(base).string()});
    SchemeImporter first(skins, older.string(), base.string(), c.first);
    EXPECT_TRUE(first.FindUpdates());
    first.Import();  // a time-out does not stop the import
    ASSERT_EQ(skins.Count(), 2);
    const std::string a = skins.FindGuidByComponent("A.kvs");
    EXPECT_TRUE(skins.Get(a).HasBlankSnapshot());
    // Without a renderer the blank skins are no news.
    EXPECT_FALSE(SchemeImporter(skins, older.string(), base.string()).FindUpdates());

    SchemeImporter later(skins, older.string(), base.string(),
                         [](SchemeDiskMapper&) { return std::make_unique<FakeImportRenderer>(); });
    EXPECT_TRUE(later.FindUpdates());
    later.Import();
    EXPECT_EQ(skins.Get(a).snapshot, gfx::Image(3, 2));
    EXPECT_FALSE(later.FindUpdates());
    EXPECT_EQ(skins.Count(), 2);
  }
}

// Two programs importing at the same pace: each snapshot waits until the
// other program's import has reached the same scheme, so both have looked
// the scheme up before either stores it.
class InStep : public SnapshotRenderer {
 public:
  struct Meeting {
    std::mutex lock;
    std::condition_variable met;
    int arrived = 0;
  };
  explicit InStep(Meeting& meeting) : meeting_(meeting) {}
  gfx::Image TakeSnapshot(const Scheme&) override {
    std::unique_lock<std::mutex> hold(meeting_.lock);
    const int round = meeting_.arrived++ / 2;
    meeting_.met.notify_all();
    meeting_.met.wait_for(hold, std::chrono::seconds(10), [&] { return meeting_.arrived >= 2 * (round + 1); });
    return gfx::Image(3, 2);
  }

 private:
  Meeting& meeting_;
};

TEST_F(SchemeImporterTest, TwoImportsOfTheSameSchemesAtOnceStoreEachOnce) {
  std::vector<Scheme> schemes;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "Same" + std::to_string(i) + ".kvs";
    WriteFile(older / "Schemes" / name, KvsBytes({false, "", 0, 0, i}), 100);
    schemes.push_back(Load(name));
  }
  InStep::Meeting meeting;
  auto import = [&] {
    // Each program has its own connection to the one gallery file.
    SkinRepository own((sandbox.path() / "skins").string(), {base.string()});
    SchemeImporter importer(own, older.string(), base.string(),
                            [&](SchemeDiskMapper&) { return std::make_unique<InStep>(meeting); });
    return importer.ImportSchemes(schemes);
  };
  std::thread other([&] { import(); });
  import();
  other.join();
  EXPECT_EQ(repository.Count(), 12);
  for (const Scheme& scheme : schemes) EXPECT_NE(repository.FindGuidByComponent(scheme.kvs.name), "");
}

// Renders the schemes it is given side by side, three at a time; each
// snapshot is as wide as its scheme's place in the alphabet. One scheme can
// be made to fail and one to time out.
class BatchRenderer : public SnapshotRenderer {
 public:
  struct SlowPage : std::runtime_error, SnapshotRenderer::TimedOut {
    SlowPage() : std::runtime_error("slow page") {}
  };
  explicit BatchRenderer(std::vector<std::size_t>& batches, std::string failOn = "", std::string slowOn = "")
      : batches_(batches), failOn_(std::move(failOn)), slowOn_(std::move(slowOn)) {}
  gfx::Image TakeSnapshot(const Scheme& scheme) override { return gfx::Image(1 + scheme.name[0] - 'A', 2); }
  std::size_t BatchSize() const override { return 3; }
  std::vector<Result> TakeSnapshots(const std::vector<const Scheme*>& schemes) override {
    batches_.push_back(schemes.size());
    std::vector<Result> results(schemes.size());
    for (std::size_t i = 0; i < schemes.size(); ++i) {
      if (schemes[i]->name == failOn_) {
        results[i].error = std::make_exception_ptr(std::runtime_error("unable to render " + failOn_));
      } else if (schemes[i]->name == slowOn_) {
        results[i].error = std::make_exception_ptr(SlowPage());
      } else {
        results[i].image = TakeSnapshot(*schemes[i]);
      }
    }
    return results;
  }

 private:
  std::vector<std::size_t>& batches_;
  std::string failOn_;
  std::string slowOn_;
};

// Imports as the designer does, on a thread of its own: there the next batch
// is rendered while one is stored. Its error is thrown here.
void ImportAside(SchemeImporter& importer) {
  std::exception_ptr error;
  std::thread([&] {
    try {
      importer.Import();
    } catch (...) {
      error = std::current_exception();
    }
  }).join();
  if (error) std::rethrow_exception(error);
}

// Snapshots rendered in batches: every scheme is told and stored in order,
// and the gallery ends as one rendered scheme by scheme leaves it.
TEST_F(SchemeImporterTest, AnImportInBatchesStoresWhatOneSchemeAtATimeStores) {
  for (const char* name : {"C", "D", "E", "F", "G"}) {
    WriteFile(older / "Schemes" / (std::string(name) + ".kvs"), KvsBytes({false, "", 0, 0, name[0]}), 100);
  }
  std::vector<std::size_t> batches;
  auto skins = [](SkinRepository& gallery) {
    std::map<std::string, std::pair<Scheme, gfx::Image>> found;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G"}) {
      const Skin skin = gallery.Get(gallery.FindGuidByComponent(std::string(name) + ".kvs"));
      found.emplace(name, std::make_pair(SchemeConverter::ToScheme(skin), skin.snapshot));
    }
    return found;
  };
  {
    SchemeImporter batched(repository, older.string(), base.string(),
                           [&](SchemeDiskMapper&) { return std::make_unique<BatchRenderer>(batches); });
    batched.ImportProgress.connect([this](const std::string& name, int current, int total) {
      events.push_back(name + " " + std::to_string(current) + "/" + std::to_string(total));
    });
    batched.ImportFinished.connect([this] { events.push_back("finished"); });
    ASSERT_TRUE(batched.FindUpdates());
    ImportAside(batched);
  }
  EXPECT_EQ(batches, (std::vector<std::size_t>{3, 3, 1}));
  EXPECT_EQ(events, (std::vector<std::string>{"A 1/7", "B 2/7", "C 3/7", "D 4/7", "E 5/7", "F 6/7", "G 7/7",
                                              "finished"}));
  ASSERT_EQ(repository.Count(), 7);
  EXPECT_EQ(repository.Get(repository.FindGuidByComponent("E.kvs")).snapshot, gfx::Image(5, 2));

  SkinRepository single((sandbox.path() / "single").string(), {base.string()});
  std::vector<std::size_t> unused;
  SchemeImporter oneAtATime(single, older.string(), base.string(), [&](SchemeDiskMapper&) {
    struct One : BatchRenderer {
      using BatchRenderer::BatchRenderer;
      std::size_t BatchSize() const override { return 1; }
    };
    return std::make_unique<One>(unused);
  });
  ASSERT_TRUE(oneAtATime.FindUpdates());
  oneAtATime.Import();
  EXPECT_EQ(skins(repository), skins(single));
}

// A cancel while a batch is stored ends the import after that batch: the
// batch rendered ahead meanwhile is not stored, and a second import stores it.
TEST_F(SchemeImporterTest, ACancelledImportInBatchesStoresNothingAfterTheCurrentBatch) {
  for (const char* name : {"C", "D", "E", "F", "G"}) {
    WriteFile(older / "Schemes" / (std::string(name) + ".kvs"), KvsBytes({false, "", 0, 0, name[0]}), 100);
  }
  std::vector<std::size_t> batches;
  SchemeImporter batched(repository, older.string(), base.string(),
                         [&](SchemeDiskMapper&) { return std::make_unique<BatchRenderer>(batches); });
  boost::signals2::scoped_connection cancel =
      batched.ImportProgress.connect([&](const std::string& name, int, int) {
        if (name == "B") batched.Cancel();
      });
  ASSERT_TRUE(batched.FindUpdates());
  ImportAside(batched);
  EXPECT_EQ(repository.Count(), 3);
  EXPECT_EQ(repository.FindGuidByComponent("D.kvs"), "");

  cancel.disconnect();
  ImportAside(batched);
  EXPECT_EQ(repository.Count(), 7);
  EXPECT_EQ(repository.Get(repository.FindGuidByComponent("D.kvs")).snapshot, gfx::Image(4, 2));
}

// A failure ends the import where it happens: the schemes before it stay
// stored, even those of its batch, and nothing after it is. A page that
// was too slow only leaves its skin's snapshot blank.
TEST_F(SchemeImporterTest, AFailureInABatchKeepsWhatCameBeforeIt) {
  for (const char* name : {"C", "D", "E", "F", "G"}) {
    WriteFile(older / "Schemes" / (std::string(name) + ".kvs"), KvsBytes({false, "", 0, 0, name[0]}), 100);
  }
  std::vector<std::size_t> batches;
  SchemeImporter batched(repository, older.string(), base.string(),
                         [&](SchemeDiskMapper&) { return std::make_unique<BatchRenderer>(batches, "E", "B"); });
  batched.ImportFinished.connect([this] { events.push_back("finished"); });
  ASSERT_TRUE(batched.FindUpdates());
  events.clear();
  EXPECT_EQ(ErrorOf([&] { ImportAside(batched); }), "unable to render E");
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(repository.Count(), 4);
  EXPECT_TRUE(repository.Get(repository.FindGuidByComponent("B.kvs")).HasBlankSnapshot());
  EXPECT_EQ(repository.Get(repository.FindGuidByComponent("D.kvs")).snapshot, gfx::Image(4, 2));
  EXPECT_EQ(repository.FindGuidByComponent("F.kvs"), "");
}

}  // namespace
