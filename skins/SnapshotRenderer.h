// Renders the snapshot picture of a scheme: the scheme written to disk,
// shown as a sample menu in a browser, captured. The renderer is made on
// first use by the scheme converter, on the mapper it converts with, and used
// by one thread at a time.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "skins/Image.h"

class Scheme;
class SchemeDiskMapper;

class SnapshotRenderer {
 public:
  // Carried by a renderer's exception when a page did not get ready in time:
  // that one skin keeps its blank snapshot, to be rendered again later.
  class TimedOut {};

  // One scheme's snapshot of a batch, or why it has none.
  struct Result {
    std::optional<gfx::Image> image;
    std::exception_ptr error;
  };

  virtual ~SnapshotRenderer() = default;
  virtual gfx::Image TakeSnapshot(const Scheme& scheme) = 0;
  // How many schemes TakeSnapshots renders side by side; a caller with many
  // schemes hands over that many at a time.
  virtual std::size_t BatchSize() const { return 1; }
  // Whether the thread asking may have another thread render for it while it
  // waits: not when the rendering needs the asking thread itself.
  virtual bool CanRenderAside() const { return true; }
  // The snapshots of several schemes, in their order: a failure of one
  // (a TimedOut included) is its result's error and leaves the others.
  virtual std::vector<Result> TakeSnapshots(const std::vector<const Scheme*>& schemes) {
    std::vector<Result> results(schemes.size());
    for (std::size_t i = 0; i < schemes.size(); ++i) {
      try {
        results[i].image = TakeSnapshot(*schemes[i]);
      } catch (...) {
        results[i].error = std::current_exception();
      }
    }
    return results;
  }
};

// Makes a renderer that writes schemes through `mapper`. An empty factory
// means no renderer: skins then keep their blank default snapshot.
using SnapshotRendererFactory = std::function<std::unique_ptr<SnapshotRenderer>(SchemeDiskMapper& mapper)>;
