// Reads settings archives made of the fuzzer's bytes; whatever was read must
// be written and read back again.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "document/MenuArchive.h"
#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "platform/archive/Archive.h"

namespace {

// Items a writer stores: those below the root that are no placeholder, with
// no placeholder above them.
std::size_t StoredItems(const MenuModel& model) {
  std::size_t count = 0;
  std::vector<ItemId> pending{kRootId};
  while (!pending.empty()) {
    const MenuItem* item = MenuTree::GetItem(pending.back(), model.items);
    pending.pop_back();
    if (item == nullptr) continue;
    for (ItemId id : item->children) {
      const MenuItem* child = MenuTree::GetItem(id, model.items);
      if (child == nullptr || child->IsPlaceholder()) continue;
      ++count;
      pending.push_back(id);
    }
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using platform::archive::ArchiveReader;
  MenuModel model;
  model.undo.recording = 0;
  model.Reset();
  try {
    ArchiveReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
    MenuArchive::ReadSettings(reader, model, nullptr);
  } catch (const ArchiveReader::Exception&) {
    return 0;
  }
  platform::archive::ArchiveWriter writer;
  MenuArchive::WriteSettings(writer, model);
  MenuModel again;
  again.undo.recording = 0;
  again.Reset();
  try {
    ArchiveReader reader(writer.bytes());
    MenuArchive::ReadSettings(reader, again, nullptr);
    if (!reader.AtEnd() || again.items.size() != StoredItems(model) + 1) std::abort();
  } catch (const ArchiveReader::Exception&) {
    std::abort();
  }
  return 0;
}
