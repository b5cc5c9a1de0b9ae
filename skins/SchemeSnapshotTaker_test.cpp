// Runs on a virtual display: one snapshot taker, and so one browser, serves
// every test of this file.
#include "skins/SchemeSnapshotTaker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "generator/OutputCreator.h"
#include "platform/browser/GuiThread.h"
#include "platform/testing/LoopbackServer.h"
#include "platform/testing/Sandbox.h"
#include "skins/SchemeConverter.h"
#include "skins/SchemeDiskMapper.h"
#include "skins/SkinRepository.h"
#include "skins/SkinsTesting.h"

namespace {

namespace fs = std::filesystem;
using namespace skins::testing;

const std::string kScript = "<script type='text/javascript'>function expand(){";
const std::string kReady = "window.navigate('event:ready');}addLoadHandler('expand');</script>";

TEST(SchemeSnapshotTakerScriptTest, PagesGetTheReadyScriptInPlaceOfEveryBodyEnd) {
  struct Case {
    const char* page;
    std::string want;
  };
  const Case cases[] = {
      {"<body onload=\"exM(m1,'m1mn1','m1tlm0',event)\">x</body>",
       "<body onload=\"exM(m1,'m1mn1','m1tlm0',event)\">x" + kScript + "exM(m1,'m1mn1','m1tlm0',event);" + kReady},
      {"chgBg(m1,'m1tlm0',3) exM(a) chgBg(b) exM(c)</body></html>",
       "chgBg(m1,'m1tlm0',3) exM(a) chgBg(b) exM(c)" + kScript + "chgBg(m1,'m1tlm0',3);exM(a);" + kReady + "</html>"},
      // A call without its closing parenthesis is left out.
      {"exM(a) chgBg(never closed</body>", "exM(a) chgBg(never closed" + kScript + "exM(a);" + kReady},
      {"chgBg(x) exM(</body>", "chgBg(x) exM(" + kScript + "chgBg(x);;" + kReady},
      {"<p>no calls</p></body>a</body>", "<p>no calls</p>" + kScript + ";" + kReady + "a" + kScript + ";" + kReady},
      {"no body end", "no body end"},
      // The ending is matched in its own letter case only.
      {"</BODY>", "</BODY>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(SchemeSnapshotTaker::InjectReadyScript(c.page), c.want);
  }
}

std::atomic<bool> g_cancelled{false};

class SchemeSnapshotTakerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sandbox_ = new platform::testing::Sandbox;
    // Preview pages go below the system temporary folder: the sandbox's.
    const char* tmp = std::getenv("TMPDIR");
    if (tmp) oldTmp_ = tmp;
    fs::create_directories(sandbox_->path() / "tmp");
    ::setenv("TMPDIR", (sandbox_->path() / "tmp").c_str(), 1);
    // The program folder: the runtime scripts and pictures the pages use,
    // and the script optimiser.
    const fs::path runtime = fs::path(VELLIARD_SOURCE_DIR) / "runtime";
    fs::create_directories(Base() / "extensions");
    for (const char* folder : {"scripts", "Graphics"}) {
      fs::copy(runtime / folder, Base() / folder, fs::copy_options::recursive);
    }
    fs::create_symlink(fs::path(VELLIARD_BIN_DIR) / "extensions" / "Quellix", Base() / "extensions" / "Quellix");
    mapper_ = new SchemeDiskMapper(Base().string());
    taker_ = new SchemeSnapshotTaker(*mapper_, [] { return g_cancelled.load(); });
  }
  static void TearDownTestSuite() {
    delete taker_;
    delete mapper_;
    if (oldTmp_) {
      ::setenv("TMPDIR", oldTmp_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    delete sandbox_;
  }

  static fs::path Base() { return sandbox_->path() / "program"; }
  static SchemeSnapshotTaker& Taker() { return *taker_; }
  static SchemeDiskMapper& Mapper() { return *mapper_; }

  static Scheme SimpleScheme(const std::string& name, std::string kvsBytes) {
    Scheme scheme;
    scheme.name = name;
    scheme.type = Scheme::kDropDown;
    scheme.orientation = Scheme::kHorizontal;
    scheme.kvs = {name + ".kvs", std::move(kvsBytes), SchemeComponent::kKvs, 100};
    return scheme;
  }

 private:
  static platform::testing::Sandbox* sandbox_;
  static std::optional<std::string> oldTmp_;
  static SchemeDiskMapper* mapper_;
  static SchemeSnapshotTaker* taker_;
};

platform::testing::Sandbox* SchemeSnapshotTakerTest::sandbox_ = nullptr;
std::optional<std::string> SchemeSnapshotTakerTest::oldTmp_;
SchemeDiskMapper* SchemeSnapshotTakerTest::mapper_ = nullptr;
SchemeSnapshotTaker* SchemeSnapshotTakerTest::taker_ = nullptr;

// The browser's page processes that this process started and that still run.
int PageProcesses() {
  std::error_code ec;
  const std::string self = fs::read_symlink("/proc/self", ec).string();
  int count = 0;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    std::ifstream in(it->path() / "stat");
    std::string stat;
    std::getline(in, stat);
    // "pid (name) state parent ..."
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state, parent;
    rest >> state >> parent;
    if (stat.substr(open + 1, close - open - 1) == "WebKitWebProces" && parent == self && state != "Z") ++count;
  }
  return count;
}

// Lends the suite's taker to a converter.
class Borrowed : public SnapshotRenderer {
 public:
  explicit Borrowed(SchemeSnapshotTaker& taker) : taker_(taker) {}
  gfx::Image TakeSnapshot(const Scheme& scheme) override { return taker_.TakeSnapshot(scheme); }

 private:
  SchemeSnapshotTaker& taker_;
};

// The import converts on a worker thread; the GUI thread renders meanwhile.
TEST_F(SchemeSnapshotTakerTest, ConvertedSchemeGetsTheRenderedMenuAsSnapshot) {
  SkinRepository repository((Base() / "skins").string(), {EmptyCatalogue(Base() / "catalogue").string()});
  SchemeConverter converter(repository, Mapper(), [](SchemeDiskMapper&) { return std::make_unique<Borrowed>(Taker()); });
  const Scheme scheme = SimpleScheme("Sample", KvsBytes({}));
  std::optional<Skin> skin;
  std::string error;
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    try {
      skin = converter.ToSkin(scheme);
    } catch (const std::exception& e) {
      error = e.what();
    }
    finished = true;
    platform::browser::WakeGuiThread();
  });
  platform::browser::PumpUntil([&] { return finished.load(); }, std::chrono::seconds(60));
  worker.join();
  ASSERT_EQ(error, "");
  ASSERT_TRUE(skin);

  const gfx::Image& shot = skin->snapshot;
  EXPECT_GT(shot.GetWidth(), 16);
  EXPECT_GT(shot.GetHeight(), 16);
  EXPECT_LE(shot.GetWidth(), 640);
  EXPECT_LE(shot.GetHeight(), 480);
  std::set<platform::graphics::Argb> colours;
  for (int y = 0; y < shot.GetHeight(); ++y) {
    for (int x = 0; x < shot.GetWidth(); ++x) colours.insert(shot.Pixels().At(x, y));
  }
  EXPECT_GT(colours.size(), 2u) << "a blank snapshot";
  // The scheme was written where the sample menu read it.
  EXPECT_EQ(ReadBytes(Base() / "Schemes" / "Sample.kvs"), scheme.kvs.data);
}

// A skin from a stranger whose script calls a server while its sample is
// shown: the snapshot is taken, and nothing reaches the server.
TEST_F(SchemeSnapshotTakerTest, SkinScriptsReachNoServerDuringTheSnapshot) {
  platform::testing::LoopbackServer server;
  const std::string beacon = "new Image().src='" + server.url() + "image';fetch('" + server.url() +
                             "fetch');navigator.sendBeacon('" + server.url() + "beacon','x');";
  MenuSettings s;
  s.schemeBlockKind = 2;
  for (auto& colours : s.colors) colours[0] = "red</style><script>" + beacon + "</script><style>";
  s.popupBorderColor = "red;background:url(" + server.url() + "border)";
  platform::archive::ArchiveWriter w;
  SchemeFile::WriteBlock1(w, s);
  SchemeFile::WriteBlock2(w, s);
  const gfx::Image shot = Taker().TakeSnapshot(SimpleScheme("Beacon", w.Take()));
  EXPECT_GT(shot.GetWidth(), 16);
  // A request would have arrived while the page was shown and captured;
  // the browser is given a moment more all the same.
  platform::browser::PumpUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_EQ(server.connections(), 0);
}

// Pages of a batch load side by side in browsers of their own; each
// snapshot is the one its scheme gets alone, and a scheme that fails has its
// error without spoiling the others.
TEST_F(SchemeSnapshotTakerTest, SchemesOfABatchGetTheSnapshotsTheyGetAlone) {
  // A whole batch: its second half is rendered in a page process of its own.
  std::vector<Scheme> schemes = {SimpleScheme("Across", KvsBytes({})), SimpleScheme("Down", KvsBytes({false, "", 1})),
                                 SimpleScheme("Broken", "not a scheme"), SimpleScheme("AcrossAgain", KvsBytes({})),
                                 SimpleScheme("Down2", KvsBytes({false, "", 1})), SimpleScheme("Across2", KvsBytes({})),
                                 SimpleScheme("Down3", KvsBytes({false, "", 1})), SimpleScheme("Across3", KvsBytes({}))};
  ASSERT_EQ(schemes.size(), SchemeSnapshotTaker::kBatchSize);
  std::vector<const Scheme*> batch;
  for (const Scheme& scheme : schemes) batch.push_back(&scheme);
  std::vector<SnapshotRenderer::Result> results;
  std::atomic<bool> finished{false};
  const int toolRuns = OutputCreator::OptimizerRunsReused::ToolRuns();
  std::thread worker([&] {
    results = Taker().TakeSnapshots(batch);
    finished = true;
    platform::browser::WakeGuiThread();
  });
  platform::browser::PumpUntil([&] { return finished.load(); }, std::chrono::seconds(120));
  worker.join();
  // The runtime script is optimised once per set of features, not once per
  // page, and a menu's own script has nothing to optimise.
  EXPECT_LE(OutputCreator::OptimizerRunsReused::ToolRuns() - toolRuns, 2);
  // The browsers of a batch share two page processes.
  EXPECT_EQ(PageProcesses(), 2);
  ASSERT_EQ(results.size(), schemes.size());
  for (std::size_t i : {0u, 1u, 3u, 4u, 5u, 6u, 7u}) {
    SCOPED_TRACE(schemes[i].name);
    ASSERT_TRUE(results[i].image);
    EXPECT_FALSE(results[i].error);
    EXPECT_EQ(*results[i].image, Taker().TakeSnapshot(schemes[i]));
  }
  EXPECT_FALSE(results[2].image);
  EXPECT_EQ(ErrorOf([&] { std::rethrow_exception(results[2].error); }),
            "SchemeSnapshotTaker: unable to apply scheme \"" + (Base() / "Broken.kvs").string() + "\"");
  EXPECT_EQ(*results[0].image, *results[3].image);
  EXPECT_NE(*results[0].image, *results[1].image);
}

TEST_F(SchemeSnapshotTakerTest, FailuresNameTheScheme) {
  EXPECT_EQ(ErrorOf([] { Taker().TakeSnapshot(SimpleScheme("Broken", "not a scheme")); }),
            "SchemeSnapshotTaker: unable to apply scheme \"" + (Base() / "Broken.kvs").string() + "\"");

  Taker().SetReadyTimeLimit(std::chrono::milliseconds(1));
  EXPECT_EQ(ErrorOf([] { Taker().TakeSnapshot(SimpleScheme("Slow", KvsBytes({}))); }),
            "SchemeSnapshotTaker: the page of scheme \"Slow\" did not signal that it was ready within 1 ms");
  // The converter keeps a blank picture for a time-out and goes on.
  EXPECT_THROW(Taker().TakeSnapshot(SimpleScheme("Slow", KvsBytes({}))), SnapshotRenderer::TimedOut);
  Taker().SetReadyTimeLimit(SchemeSnapshotTaker::kReadyTimeLimit);

  // A worker whose snapshot waits for a GUI thread that does not serve it
  // gives up once cancelled.
  g_cancelled = true;
  std::string cancelled;
  std::thread worker([&] { cancelled = ErrorOf([] { Taker().TakeSnapshot(SimpleScheme("Late", KvsBytes({}))); }); });
  worker.join();
  g_cancelled = false;
  EXPECT_EQ(cancelled, "SchemeSnapshotTaker: snapshot of scheme \"Late\" cancelled");
  EXPECT_FALSE(fs::exists(Base() / "Schemes" / "Late.kvs"));
}

}  // namespace
