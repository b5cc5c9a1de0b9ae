// Puts skins on the menu document: a skin's style settings, the gallery's
// default skin, and the turn of a menu to the other orientation, which
// switches a bitmap skin to its rotated counterpart.
#pragma once

#include <boost/signals2/signal.hpp>
#include <string>

#include "skins/SkinsError.h"

class Skin;
class SkinRepository;
namespace Menu {
class Document;
}

class SkinApplier {
 public:
  class Exception : public skins::Error {
   public:
    explicit Exception(const std::string& text) : Error("SkinApplier", text) {}
  };

  // Asked before a bitmap skin without a rotated counterpart gives way to the
  // default skin; the last slot's answer counts, and without a slot the
  // answer is no.
  boost::signals2::signal<bool()> ConfirmDefault;

  // Holds both by reference.
  SkinApplier(Menu::Document& document, SkinRepository& repository);

  // The skin's .kvs settings replace the document's style settings; the
  // items stay. Exception "invalid skin" before anything changes for a skin
  // without guid, name or components.
  void Apply(const Skin& skin);
  void ApplyDefault();
  // False when the person declined the default skin; true otherwise.
  bool Rotate();

 private:
  Menu::Document& document_;
  SkinRepository& repository_;
};
