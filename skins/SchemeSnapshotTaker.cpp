#include "skins/SchemeSnapshotTaker.h"

#include <boost/format.hpp>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>

#include "document/MenuTree.h"
#include "document/MenuViewState.h"
#include "document/ProgramFolder.h"
#include "document/SchemeFile.h"
#include "generator/Generator.h"
#include "platform/browser/GuiThread.h"
#include "platform/browser/WebBrowserHost.h"
#include "platform/fs/Files.h"
#include "skins/Scheme.h"
#include "skins/SchemeDiskMapper.h"

namespace browser = platform::browser;

namespace {

const char kReadyAddress[] = "event:ready";
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// From the first `opening` up to and including the first ")" after it;
// empty when either is missing.
std::string FirstCall(const std::string& page, const char* opening) {
  const std::size_t start = page.find(opening);
  if (start == std::string::npos) return std::string();
  const std::size_t close = page.find(')', start + std::strlen(opening));
  if (close == std::string::npos) return std::string();
  return page.substr(start, close + 1 - start);
}

std::string Quoted(const char* format, const std::string& name) { return (boost::format(format) % name).str(); }

}  // namespace

// The hidden browser: a navigation to "event:ready" is the page saying that
// its menu is open; it sets the flag and goes nowhere.
class SchemeSnapshotTaker::Browser : public browser::WebBrowserHost {
 public:
  bool ready = false;

 protected:
  void OnBeforeNavigate(const std::string& url, bool& cancel) override {
    if (url != kReadyAddress) return;
    ready = true;
    cancel = true;
  }
};

SchemeSnapshotTaker::SchemeSnapshotTaker(SchemeDiskMapper& mapper, std::function<bool()> cancelled)
    : mapper_(mapper), cancelled_(std::move(cancelled)) {
  browser::RunOnGuiThread([this] {
    auto made = std::make_unique<Browser>();
    made->Create(kWidth, kHeight);
    browser_ = std::move(made);
    // The pages of the schemes use the same runtime scripts, mostly with the
    // same features: the optimiser need not run again for each.
    optimizerRuns_ = std::make_unique<OutputCreator::OptimizerRunsReused>();
    browser::WebBrowserHost::MuteNavigationSound();
  });
}

SchemeSnapshotTaker::~SchemeSnapshotTaker() {
  try {
    browser::RunOnGuiThread(
        [this] {
          browser::WebBrowserHost::RestoreNavigationSound();
          more_.clear();
          browser_.reset();
          optimizerRuns_.reset();
        },
        cancelled_);
  } catch (...) {
    // The GUI thread is gone or no longer serves us: a browser cannot be
    // taken down from here, so it is let go rather than touched.
    (void)browser_.release();
    for (std::unique_ptr<Browser>& more : more_) (void)more.release();
    (void)optimizerRuns_.release();
  }
}

bool SchemeSnapshotTaker::IsAvailable() { return browser::InitializeGui(); }

bool SchemeSnapshotTaker::CanRenderAside() const { return !browser::IsGuiThread(); }

std::string SchemeSnapshotTaker::InjectReadyScript(const std::string& page) {
  const std::string background = FirstCall(page, "chgBg(");
  const std::string expansion = FirstCall(page, "exM(");
  std::string calls;
  if (!background.empty()) calls += background + ";";
  calls += expansion + ";";
  const std::string script = "<script type='text/javascript'>function expand(){" + calls +
                             "window.navigate('event:ready');}addLoadHandler('expand');</script>";
  static const std::string kBodyEnd = "</body>";
  std::string out;
  out.reserve(page.size() + script.size());
  std::size_t from = 0;
  for (std::size_t at = page.find(kBodyEnd); at != std::string::npos; at = page.find(kBodyEnd, from)) {
    out.append(page, from, at - from);
    out += script;
    from = at + kBodyEnd.size();
  }
  out.append(page, from, std::string::npos);
  return out;
}

gfx::Image SchemeSnapshotTaker::TakeSnapshot(const Scheme& scheme) {
  if (browser::IsGuiThread()) return Render(scheme);
  std::optional<gfx::Image> image;
  try {
    browser::RunOnGuiThread([&] { image = Render(scheme); }, cancelled_);
  } catch (const browser::GuiJobCancelled&) {
    throw Exception(Quoted("snapshot of scheme \"%1%\" cancelled", scheme.name));
  }
  return std::move(*image);
}

std::string SchemeSnapshotTaker::WritePage(const Scheme& scheme) {
  // The sample menu and the generator read the scheme from the base folder
  // it was just written to, and no other generation runs meanwhile.
  ProgramPathOverride programFolder(mapper_.GetBaseFolder());

  sample_.Reset();
  MenuViewState view;
  sample_.AddSampleItems(false, nullptr, &view);
  MenuTree::EnsurePlaceholders(kRootId, sample_, nullptr);
  if (!SchemeFile::LoadByName(true, GetFileTitle(scheme.kvs.name), &sample_, nullptr)) {
    throw Exception(Quoted("unable to apply scheme \"%1%\"",
                           JoinPath(mapper_.GetBaseFolder(), scheme.kvs.name, PathSeparator::Slash)));
  }
  // No fade-in and no delay before a pop-up opens: the capture shows the
  // menu as soon as the page says it is open.
  sample_.settings.fadeTime = 0;
  sample_.settings.openDelay = 0;

  // The page goes into a folder of its own, named after the style file;
  // the preview folder name is the default again on every path.
  struct DefaultPreviewName {
    ~DefaultPreviewName() { ResetPreviewFolderName(); }
  } restoreName;
  if (!SetPreviewFolderName(scheme.kvs.name, true)) {
    throw Exception(Quoted("unable to make the page of scheme \"%1%\"", scheme.name));
  }
  const std::string folder = GetPreviewFolder();
  const std::string page = JoinPath(folder, GetPreviewPageName(), PathSeparator::Slash);
  std::error_code ec;
  std::filesystem::remove(platform::fs::ToNative(page), ec);
  std::string text;
  if (folder.empty() || !OutputCreator::GeneratePreview(sample_) || !ReadTextFile(page, text) ||
      !WriteTextFile(page, InjectReadyScript(text))) {
    throw Exception(Quoted("unable to make the page of scheme \"%1%\"", scheme.name));
  }
  return page;
}

gfx::Image SchemeSnapshotTaker::Render(const Scheme& scheme) {
  // A second snapshot started from inside the wait below would take the
  // browser away from the first.
  if (rendering_) throw Exception(Quoted("busy with another snapshot while \"%1%\" was asked for", scheme.name));
  rendering_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{rendering_};

  std::string page;
  {
    // The scheme's files and its page are made again for every snapshot.
    const platform::fs::GeneratedFiles generated;
    mapper_.Save(scheme, true);
    page = WritePage(scheme);
  }

  browser_->ready = false;
  browser_->Navigate(page, 0);
  const browser::WaitResult waited =
      browser::PumpUntil([this] { return browser_->ready; }, readyLimit_, [this] { Idle(); });
  if (waited == browser::WaitResult::kTimedOut) {
    throw TimedOutException((boost::format("the page of scheme \"%1%\" did not signal that it was ready within %2% ms") %
                     scheme.name % readyLimit_.count())
                        .str());
  }
  if (waited == browser::WaitResult::kQuit) {
    throw Exception(Quoted("snapshot of scheme \"%1%\" interrupted: the program is closing", scheme.name));
  }

  return Capture(*browser_);
}

gfx::Image SchemeSnapshotTaker::Capture(Browser& browser) {
  const platform::graphics::Surface shown = browser.GetContentBitmap();
  gfx::Image image(shown.width(), shown.height());
  gfx::Image::DeviceContext dc = image.GetDC();
  dc->Copy(shown, 0, 0, shown.width(), shown.height(), 0, 0);
  image.ReleaseDC(dc);
  return image;
}

std::vector<SnapshotRenderer::Result> SchemeSnapshotTaker::TakeSnapshots(const std::vector<const Scheme*>& schemes) {
  if (browser::IsGuiThread()) return RenderAll(schemes);
  std::vector<Result> results;
  try {
    browser::RunOnGuiThread([&] { results = RenderAll(schemes); }, cancelled_);
  } catch (const browser::GuiJobCancelled&) {
    results.assign(schemes.size(), Result{});
    for (std::size_t i = 0; i < schemes.size(); ++i) {
      results[i].error =
          std::make_exception_ptr(Exception(Quoted("snapshot of scheme \"%1%\" cancelled", schemes[i]->name)));
    }
  }
  return results;
}

std::vector<SnapshotRenderer::Result> SchemeSnapshotTaker::RenderAll(const std::vector<const Scheme*>& schemes) {
  std::vector<Result> results(schemes.size());
  for (std::size_t first = 0; first < schemes.size(); first += kBatchSize) {
    const std::size_t end = std::min(schemes.size(), first + kBatchSize);
    if (rendering_) {
      for (std::size_t i = first; i < end; ++i) {
        results[i].error = std::make_exception_ptr(
            Exception(Quoted("busy with another snapshot while \"%1%\" was asked for", schemes[i]->name)));
      }
      continue;
    }
    rendering_ = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{rendering_};

    // Each page is written and starts loading; the browsers then work while
    // the next pages are made, and a page is captured as soon as it is
    // ready, while the others still load.
    std::vector<Browser*> loading(end - first, nullptr);
    const auto captureReady = [&] {
      for (std::size_t i = first; i < end; ++i) {
        Browser*& shows = loading[i - first];
        if (shows == nullptr || !shows->ready) continue;
        Browser& captured = *shows;
        shows = nullptr;
        try {
          results[i].image = Capture(captured);
        } catch (...) {
          results[i].error = std::current_exception();
        }
      }
    };
    for (std::size_t i = first; i < end; ++i) {
      try {
        Browser* shows = browser_.get();
        if (i > first) {
          while (more_.size() < i - first) {
            // The first half of the browsers share the first browser's page
            // process, the second half a second one: one process alone is
            // the slowest part of an import.
            const std::size_t index = more_.size() + 1;
            const Browser* sharing = browser_.get();
            if (index == kBatchSize / 2) sharing = nullptr;
            if (index > kBatchSize / 2) sharing = more_[kBatchSize / 2 - 1].get();
            auto made = std::make_unique<Browser>();
            made->Create(kWidth, kHeight, sharing);
            more_.push_back(std::move(made));
          }
          shows = more_[i - first - 1].get();
        }
        const platform::fs::GeneratedFiles generated;
        mapper_.Save(*schemes[i], true);
        const std::string page = WritePage(*schemes[i]);
        shows->ready = false;
        shows->Navigate(page, 0);
        loading[i - first] = shows;
      } catch (...) {
        results[i].error = std::current_exception();
      }
      // What the person did meanwhile is handled before the next page is
      // made: the designer stays usable while a batch is prepared.
      int turns = 0;
      browser::WakeGuiThread();
      browser::PumpUntil([&turns] { return turns++ > 0; });
      captureReady();
    }
    const auto deadline = std::chrono::steady_clock::now() + readyLimit_;
    const auto anyReady = [&loading] {
      return std::all_of(loading.begin(), loading.end(), [](const Browser* b) { return b == nullptr; }) ||
             std::any_of(loading.begin(), loading.end(), [](const Browser* b) { return b != nullptr && b->ready; });
    };
    browser::WaitResult waited = browser::WaitResult::kDone;
    for (;;) {
      captureReady();
      using std::chrono::milliseconds;
      const milliseconds left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
      waited = left.count() > 0 ? browser::PumpUntil(anyReady, left, [this] { Idle(); })
                                : browser::WaitResult::kTimedOut;
      if (waited != browser::WaitResult::kDone) break;
      if (std::all_of(loading.begin(), loading.end(), [](const Browser* b) { return b == nullptr; })) break;
    }
    captureReady();
    for (std::size_t i = first; i < end; ++i) {
      if (loading[i - first] == nullptr) continue;
      const std::string& name = schemes[i]->name;
      try {
        if (waited == browser::WaitResult::kQuit) {
          throw Exception(Quoted("snapshot of scheme \"%1%\" interrupted: the program is closing", name));
        }
        throw TimedOutException(
            (boost::format("the page of scheme \"%1%\" did not signal that it was ready within %2% ms") % name %
             readyLimit_.count())
                .str());
      } catch (...) {
        results[i].error = std::current_exception();
      }
    }
  }
  return results;
}
