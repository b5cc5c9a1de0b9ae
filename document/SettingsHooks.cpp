/*
 * Forwards to MenuModel, so callers need only its forward declaration.
 */
#include "document/SettingsHooks.h"

#include "document/MenuModel.h"

void ValidateMenuSettings(MenuModel& model) { model.ValidateSettings(); }
void NormalizeMenuSettings(MenuModel& model) { model.NormalizeSettings(); }
