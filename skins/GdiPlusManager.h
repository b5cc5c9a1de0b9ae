// The process-wide start of the picture services. Pictures here are drawn by
// our own code over the platform graphics layer, which needs no start-up, so
// the manager only keeps the token that says the services are started; it
// keeps the program's start and exit order in one place.
#pragma once

#include <cstdint>

#include "skins/SkinsError.h"

namespace gfx {

class GdiPlusManager {
 public:
  class Exception : public skins::Error {
   public:
    explicit Exception(const std::string& text) : Error("GdiPlusManager", text) {}
  };

  using Token = std::uintptr_t;

  // Starts the services on the first call (serialised) and returns the token;
  // later calls return the same token.
  static Token Instance();
  // Marks the services stopped; called once at exit, after every image is gone.
  static void Release();
  static bool IsStarted();
};

}  // namespace gfx
