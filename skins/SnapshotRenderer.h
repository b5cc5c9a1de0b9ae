// Renders the snapshot picture of a scheme: the scheme written to disk,
// shown as a sample menu in a browser, captured. The renderer is made on
// first use by the scheme converter, on the mapper it converts with, and used
// on that one thread only.
#pragma once

#include <functional>
#include <memory>

#include "skins/Image.h"

class Scheme;
class SchemeDiskMapper;

class SnapshotRenderer {
 public:
  // Carried by a renderer's exception when a page did not get ready in time:
  // that one skin keeps its blank snapshot, to be rendered again later.
  class TimedOut {};

  virtual ~SnapshotRenderer() = default;
  virtual gfx::Image TakeSnapshot(const Scheme& scheme) = 0;
};

// Makes a renderer that writes schemes through `mapper`. An empty factory
// means no renderer: skins then keep their blank default snapshot.
using SnapshotRendererFactory = std::function<std::unique_ptr<SnapshotRenderer>(SchemeDiskMapper& mapper)>;
