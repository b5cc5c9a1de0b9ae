// The settings checks that the file formats run: before a menu is saved
// (validation) and after a menu or scheme is read (normalisation).
#pragma once

class MenuModel;

void ValidateMenuSettings(MenuModel& model);
void NormalizeMenuSettings(MenuModel& model);
