/*
 * Builds errors that may hold a shared copy of their cause; the full text is gathered by
 * recursion, from the outermost message down to the first cause.
 */
#include "document/Exception.h"

namespace Document {

Exception::Exception(const std::string& message) : std::runtime_error(message) {}

Exception::Exception(const std::string& message, const Exception& cause)
    : std::runtime_error(message), cause_(std::make_shared<const Exception>(cause)) {}

Exception::~Exception() = default;

std::string Exception::GetFullText() const {
  if (!cause_) return what();
  return what() + std::string(" because of:\n") + cause_->GetFullText();
}

}  // namespace Document
