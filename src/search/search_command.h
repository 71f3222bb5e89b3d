#pragma once

// The menu command "搜索电视剧": asks for a series name and fills the playlist with its episodes.
void SearchSeries();
