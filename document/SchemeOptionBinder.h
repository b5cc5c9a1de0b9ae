// Copies scheme option values between a SchemeOptionSet and the MenuSettings
// of a menu model, in either direction. Fields are reached by their offset
// through MenuSettingsFields(); a binding that names no field of its type is
// skipped.
#pragma once

class MenuModel;
class SchemeOptionSet;

class SchemeOptionBinder {
 public:
  // Holds both by reference; owns neither.
  SchemeOptionBinder(SchemeOptionSet& options, MenuModel& model);

  // Options to settings fields.
  void Store();
  // Settings fields to options. Stored values are taken as they are, so a
  // skin name the options page would refuse is loaded too, and a bad value
  // never leaves the rest of the options stale.
  void Load();

 private:
  SchemeOptionSet& options_;
  MenuModel& model_;
};
