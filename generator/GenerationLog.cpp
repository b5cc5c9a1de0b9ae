/*
 * Passes log lines to one process-wide sink, or drops them when none is attached.
 */
#include "generator/GenerationLog.h"

#include <algorithm>

namespace {

std::mutex g_lock;
GenerationLogSink* g_sink = nullptr;

}  // namespace

void WriteGenerationLog(std::string_view text) {
  std::lock_guard<std::mutex> hold(g_lock);
  // Called with g_lock held, so a sink must not log from its own Line: the mutex is not recursive.
  if (g_sink != nullptr) g_sink->Line(text);
}

ScopedGenerationLog::ScopedGenerationLog(GenerationLogSink& sink) {
  std::lock_guard<std::mutex> hold(g_lock);
  previous_ = g_sink;
  g_sink = &sink;
}

ScopedGenerationLog::~ScopedGenerationLog() {
  std::lock_guard<std::mutex> hold(g_lock);
  // Scopes must end in reverse order, or this reattaches a sink already detached.
  g_sink = previous_;
}

void RecordingGenerationLog::Line(std::string_view text) {
  std::lock_guard<std::mutex> hold(lock_);
  lines_.emplace_back(text);
}

std::vector<std::string> RecordingGenerationLog::Lines() const {
  std::lock_guard<std::mutex> hold(lock_);
  return lines_;
}

bool RecordingGenerationLog::Contains(std::string_view line) const {
  std::lock_guard<std::mutex> hold(lock_);
  // Matches a whole line, not part of one.
  return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}
