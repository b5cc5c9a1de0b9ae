// What the rest of the program uses of the web output generator: generation
// and preview (OutputCreator::Generate, OutputCreator::GeneratePreview), quiet
// mode (SetQuietMode), the preview folder (GetPreviewFolder,
// SetPreviewFolderName, ResetPreviewFolderName, GetPreviewPageName), and the
// path and text-file services (JoinPath, ReadTextFile, WriteTextFile).
#pragma once

#include "document/QuietMode.h"
#include "generator/GeneratorUtilities.h"
#include "generator/OutputCreator.h"
