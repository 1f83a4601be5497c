// The main window's export and analysis commands over the export code: "XML IOF ResultList"
// (menu "Results"), "Base file for drawing" and "Number bibs" (menu "Start times"),
// "Analyse" and "Zarn start" (menu "Orienteering"). Errors are shown in message boxes.
#pragma once
#include <QString>

namespace orv {

class TfResMain;

// Adds the commands to the main window's menus (a missing menu is added before "Window").
void AddExportMenus(TfResMain& main);

void RunIofExport(TfResMain& main);
void RunAnalysis(TfResMain& main);
void RunDrawBase(TfResMain& main);
void RunNumberBibs(TfResMain& main);
void RunZarnStart(TfResMain& main);

}  // namespace orv
