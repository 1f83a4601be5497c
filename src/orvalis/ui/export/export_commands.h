// The main window's export and analysis commands over the export code: "Base file for
// drawing" and "Number bibs" (Secretariat → Start times), "XML IOF ResultList", "Zarn start"
// and "Analyse" (Tools → Orienteering). Errors are shown in message boxes.
#pragma once
#include <QString>

namespace orv {

class TfResMain;

// Adds the commands to the main window's menus (missing menus are added).
void AddExportMenus(TfResMain& main);

void RunIofExport(TfResMain& main);
void RunAnalysis(TfResMain& main);
void RunDrawBase(TfResMain& main);
void RunNumberBibs(TfResMain& main);
void RunZarnStart(TfResMain& main);

}  // namespace orv
