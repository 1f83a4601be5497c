// The main window's entries of event preparation: "&Setup" → "&Courses", and under
// "S&ecretariat" → "Start times": "Planning", "&Draw start list" and "Check start lists".
#pragma once

namespace orv {

class TfResMain;

void AddPreparationMenus(TfResMain& main);

// The actions, also for tests and the screenshot walk.
void ShowCourses(TfResMain& main);
void ShowStartPlanner(TfResMain& main);
void DrawStartLists(TfResMain& main);
void CheckStartLists(TfResMain& main);

}  // namespace orv
