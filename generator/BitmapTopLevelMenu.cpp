// The image plug-in is not bound yet: a bitmap bar gets no item HTML, and no
// icon can be measured, so icons are written without a size.
#include "generator/BitmapTopLevelMenu.h"

namespace OutputCreator {

bool WriteBitmapTopLevelMenu(const MenuSettings&, OutputContext&, const OutputMenu&, const std::string&,
                             std::string& html) {
  html.clear();
  return true;
}

bool GetPlugInImageSize(const std::string&, const std::string&, int& width, int& height) {
  width = 0;
  height = 0;
  return false;
}

}  // namespace OutputCreator
