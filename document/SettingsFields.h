// The fields of the two settings records by their offset in the records'
// reference layout, where every integer and string takes 4 bytes and every
// list 28. Those offsets identify fields outside the program (scheme options,
// "Raw" hand-over keys, stored files), so every access by offset goes through
// these tables; the records' own memory layout is never used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/MenuSettings.h"
#include "document/SiteToolsSettings.h"
#include "document/StringPair.h"

enum class FieldKind {
  Int,         // a signed 32-bit integer
  String,      // a string
  StringList,  // a list of strings
  Other,       // a pair list, a search template or the like: not addressable by offset
};

struct FieldInfo {
  std::uint32_t offset;  // offset in the reference layout
  std::uint32_t size;    // bytes it takes there
  FieldKind kind;
  const char* name;  // the member's name ("fontSizes", "field1604")
  // The element of an array member, -1 for a plain one. The per-level colour
  // and style triples count entry * 3 + part.
  int index;
};

template <class Record>
class FieldTable {
 public:
  class Builder;

  // Every field, in ascending offset, covering the record without a gap.
  const std::vector<FieldInfo>& Fields() const { return fields_; }
  std::uint32_t RecordSize() const { return recordSize_; }

  // The field that starts at `offset`, else nullptr.
  const FieldInfo* At(std::uint32_t offset) const;

  // The member of a field of that kind starting at `offset`, else nullptr.
  std::int32_t* Int(Record& record, std::uint32_t offset) const;
  const std::int32_t* Int(const Record& record, std::uint32_t offset) const;
  std::string* String(Record& record, std::uint32_t offset) const;
  const std::string* String(const Record& record, std::uint32_t offset) const;
  StringList* List(Record& record, std::uint32_t offset) const;
  const StringList* List(const Record& record, std::uint32_t offset) const;

 private:
  // How to reach a field's member; only the pair of its kind is set.
  struct Access {
    std::int32_t* (*integer)(Record&, int) = nullptr;
    const std::int32_t* (*constInteger)(const Record&, int) = nullptr;
    std::string* (*string)(Record&, int) = nullptr;
    const std::string* (*constString)(const Record&, int) = nullptr;
    StringList* (*list)(Record&, int) = nullptr;
    const StringList* (*constList)(const Record&, int) = nullptr;
  };

  FieldTable() = default;
  // The position in fields_ of the field starting at `offset` with `kind`, or -1.
  int Find(std::uint32_t offset, FieldKind kind) const;

  std::uint32_t recordSize_ = 0;
  std::vector<FieldInfo> fields_;
  std::vector<Access> access_;  // parallel to fields_
  std::vector<int> byWord_;     // offset / 4 -> position in fields_ of the field starting there, or -1
};

const FieldTable<MenuSettings>& MenuSettingsFields();
const FieldTable<SiteToolsSettings>& SiteToolsSettingsFields();
