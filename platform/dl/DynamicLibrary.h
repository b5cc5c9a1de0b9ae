// A shared library loaded at run time and its functions looked up by name.
#pragma once

#include <stdexcept>
#include <string>

namespace platform::dl {

class DynamicLibrary {
 public:
  class Exception : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // Loads `path` with every symbol bound now and nothing shared with other
  // libraries; throws Exception with the loader's reason.
  explicit DynamicLibrary(const std::string& path);
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // The exported function `name`, or null when the library has none.
  template <class Function>
  Function Find(const char* name) const {
    return reinterpret_cast<Function>(Symbol(name));
  }

 private:
  void* Symbol(const char* name) const;

  void* handle_ = nullptr;
};

}  // namespace platform::dl
