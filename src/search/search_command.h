#pragma once

struct SiteConfiguration;

// The menu command "搜索电视剧": asks for a series name and fills the playlist with its episodes.
void SearchSeries();

// The sites SearchSeries searches are the built-in ones; a test points it at a local site here (null restores
// them). Only tests call this: the program itself reads no configuration.
void UseSearchSitesForTests(const SiteConfiguration* sites);
