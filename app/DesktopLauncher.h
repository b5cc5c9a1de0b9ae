// Opens web and mail addresses with the desktop's default program.
#pragma once

#include <string>

// Starts the desktop's opener for `url` and returns at once; false when it
// could not be started. Only the addresses HtmlHost lets through reach it.
bool OpenWithDesktop(const std::string& url);
