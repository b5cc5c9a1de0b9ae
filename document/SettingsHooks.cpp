#include "document/SettingsHooks.h"

// Filled when validation lands.
void ValidateMenuSettings(MenuModel& /*model*/) {}
void NormalizeMenuSettings(MenuModel& /*model*/) {}
