// The error type of the document model's scheme options: a message, and
// optionally the error that led to it.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace Document {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message);
  // `message`, caused by `cause` (kept, with its own causes).
  Exception(const std::string& message, const Exception& cause);
  ~Exception() override;

  // what() is the message alone; this is the message followed by the chain of
  // causes, each after " because of:\n".
  virtual std::string GetFullText() const;

  // Null when nothing was wrapped.
  const Exception* GetCause() const { return cause_.get(); }

 private:
  // Shared so that the exception stays cheap and safe to copy when thrown.
  std::shared_ptr<const Exception> cause_;
};

}  // namespace Document
