#pragma once

#include <functional>

struct SiteConfiguration;

// The menu command "搜索电视剧": asks for a series name and fills the playlist with its episodes. begins(sites), when
// given, is called as the command starts, before it asks for the name, with the sites it searches.
void SearchSeries(const std::function<void(const SiteConfiguration& sites)>& begins = nullptr);

// The sites SearchSeries searches are the built-in ones; a test points it at a local site here (null restores
// them). Only tests call this: the program itself reads no configuration.
void UseSearchSitesForTests(const SiteConfiguration* sites);
