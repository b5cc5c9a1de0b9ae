// The entry of velliard-xml.so: the generator's reader and writer of the XML
// structure file.
#include "app/StructureFileModule.h"
#include "generator/SitemapXml.h"

extern "C" __attribute__((visibility("default"))) StructureFileIo* VelliardStructureFileIo() {
  return &SitemapXmlIo();
}
