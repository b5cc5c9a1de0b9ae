/*
 * Creates the root up front, so GetRoot and Find work before BuildCatalogue.
 */
#include "document/SchemeOptionSet.h"

SchemeOptionSet::SchemeOptionSet()
    : root_(std::make_shared<Document::SchemeOption>(Document::SchemeOption::kGroup, "Scheme", "")) {}
