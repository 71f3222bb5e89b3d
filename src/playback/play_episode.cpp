#include "playback/play_episode.h"

void PlayEpisode() {}
