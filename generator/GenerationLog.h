// The generation log: every progress and error line of the generator goes
// through one operation. Nothing is shown or stored unless a sink is
// attached (a log view, a log file, a test).
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class GenerationLogSink {
 public:
  virtual ~GenerationLogSink() = default;
  virtual void Line(std::string_view text) = 0;
};

void WriteGenerationLog(std::string_view text);

// Attaches a sink for the object's lifetime and restores the previous one
// afterwards. The sink must outlive the object.
class ScopedGenerationLog {
 public:
  explicit ScopedGenerationLog(GenerationLogSink& sink);
  ~ScopedGenerationLog();
  ScopedGenerationLog(const ScopedGenerationLog&) = delete;
  ScopedGenerationLog& operator=(const ScopedGenerationLog&) = delete;

 private:
  GenerationLogSink* previous_;
};

// Keeps every line.
class RecordingGenerationLog : public GenerationLogSink {
 public:
  void Line(std::string_view text) override;
  std::vector<std::string> Lines() const;
  bool Contains(std::string_view line) const;

 private:
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
};
