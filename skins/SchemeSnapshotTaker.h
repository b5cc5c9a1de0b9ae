// The snapshot picture of a scheme: the scheme written to disk, loaded into
// a sample menu, generated as a preview page that signals when its menu is
// open, shown in a hidden 640 x 480 browser, and the part that the menu
// covers captured.
//
// The browser lives on the GUI thread (platform/browser/GuiThread.h). Called
// from another thread, construction, each snapshot and destruction are handed
// to the GUI thread, which must keep its main context running meanwhile; a
// true `cancelled` fails a snapshot that has not started yet at once.
#pragma once

#include <boost/signals2/signal.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/MenuModel.h"
#include "skins/SkinsError.h"
#include "skins/SnapshotRenderer.h"

namespace OutputCreator {
class OptimizerRunsReused;
}

class SchemeSnapshotTaker : public SnapshotRenderer {
 public:
  class Exception : public skins::Error {
   public:
    explicit Exception(const std::string& text) : Error("SchemeSnapshotTaker", text) {}
  };
  class TimedOutException : public Exception, public SnapshotRenderer::TimedOut {
   public:
    using Exception::Exception;
  };

  // How long a page may take, by default, to signal that its menu is open.
  static constexpr std::chrono::seconds kReadyTimeLimit{30};

  // Fired on every idle turn of the wait for a page.
  boost::signals2::signal<void()> Idle;

  // Creates the hidden browser and mutes the navigation sound; the
  // browser's "cannot create browser window" when there is no display.
  explicit SchemeSnapshotTaker(SchemeDiskMapper& mapper, std::function<bool()> cancelled = {});
  // Restores the navigation sound and removes the browser.
  ~SchemeSnapshotTaker() override;
  SchemeSnapshotTaker(const SchemeSnapshotTaker&) = delete;
  SchemeSnapshotTaker& operator=(const SchemeSnapshotTaker&) = delete;

  // Writes the scheme through the mapper (overwriting) and renders it.
  // Exception "unable to apply scheme \"<base folder>/<style file>\"" when
  // the sample menu cannot take it, and an Exception naming the scheme when
  // its page cannot be made or the snapshot is cancelled, TimedOutException
  // when the page does not get ready in time; the browser's own errors pass
  // unchanged.
  gfx::Image TakeSnapshot(const Scheme& scheme) override;
  // Up to kBatchSize pages load side by side, each in a hidden browser of
  // its own, half of them in each of two page processes that serve the
  // whole import: while one page waits, the others are made, loaded or
  // captured, and a process starts once rather than per browser. The errors
  // are those of TakeSnapshot, per scheme.
  static constexpr std::size_t kBatchSize = 8;
  std::size_t BatchSize() const override { return kBatchSize; }
  // Pages are rendered on the GUI thread, which must not be the one waiting.
  bool CanRenderAside() const override;
  std::vector<Result> TakeSnapshots(const std::vector<const Scheme*>& schemes) override;
  void SetReadyTimeLimit(std::chrono::milliseconds limit) { readyLimit_ = limit; }

  // True when a browser can be shown (GTK finds a display).
  static bool IsAvailable();

  // The page with its first "chgBg(...)" and "exM(...)" calls repeated on
  // load, followed by the ready signal, in place of every "</body>".
  static std::string InjectReadyScript(const std::string& page);

 private:
  class Browser;

  gfx::Image Render(const Scheme& scheme);
  std::vector<Result> RenderAll(const std::vector<const Scheme*>& schemes);
  // The picture of the page that `browser` shows.
  static gfx::Image Capture(Browser& browser);
  // Load, generate and inject, under the program-folder override; the page.
  std::string WritePage(const Scheme& scheme);

  SchemeDiskMapper& mapper_;
  std::function<bool()> cancelled_;
  // Opened and closed on the GUI thread, where the pages are made.
  std::unique_ptr<OutputCreator::OptimizerRunsReused> optimizerRuns_;
  std::unique_ptr<Browser> browser_;
  std::vector<std::unique_ptr<Browser>> more_;  // the other browsers of a batch, made on first use
  MenuModel sample_;
  std::chrono::milliseconds readyLimit_ = kReadyTimeLimit;
  bool rendering_ = false;
};
