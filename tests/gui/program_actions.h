#pragma once

#include <string>

// What GUI scenarios do and read in the running program, as a user's actions would reach it.

// MainWindow's caption and the address PlayerBrowser shows, as UTF-8.
std::string Caption();
std::string PlayerUrl();

// Selects the entry and reports a double-click on it as the list does: the real binding runs PlayEpisode.
void DoubleClickEntry(int index);

// Chooses "搜索电视剧" in PlaylistWindow's menu as a click would; returns when the command has ended.
void ChooseSearchSeries();
