/*
 * Turns failed results, false conditions and bad arguments into exceptions that end the running
 * operation.
 */
#include "addin/AddinErrors.h"

namespace addin {

void RaiseIfFailed(HResult result, const char* /*function*/, int /*line*/, const std::string& text) {
  if (result != S_OK) throw FatalAddinException(text);
}

void RaiseIfFalse(bool condition, const char* /*function*/, int /*line*/, const std::string& text) {
  if (!condition) throw FatalAddinException(text);
}

void CheckArgument(bool condition, const char* function, int line) {
  if (!condition) {
    throw FatalAddinException(std::string("Incorrect argument passed. Function ") + function + ", line " +
                              std::to_string(line));
  }
}

void CheckInterfaceResult(HResult result) {
  // E_NOINTERFACE passes, so the caller must still test its pointer.
  if (result != S_OK && result != E_NOINTERFACE) throw FatalAddinException("Incorrect argument (interface).");
}

void CheckWrapped(HResult result) {
  if (Failed(result)) throw HostError(result);
}

}  // namespace addin
