// The one export of the windows' module.
#include "app/DesignerFrontend.h"

extern "C" __attribute__((visibility("default"))) Frontend* VelliardCreateFrontend() {
  // Nothing may cross the C boundary; the loader reports a null result.
  try {
    return new DesignerFrontend();
  } catch (...) {
    return nullptr;
  }
}
