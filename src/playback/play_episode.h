#pragma once

class Text;

// As a search begins: the player gets ready out of sight for the movies of the player host given, where the
// episodes found will play, while the user types the name and the search runs, so that an episode chosen as soon
// as the list is filled starts sooner. MainWindow looks as before.
void PreparePlayerForSite(const Text& playerHost);

// Once the playlist has been filled: when all its episodes play from one site, the player gets ready for that site
// out of sight, so that the first episode chosen starts sooner. MainWindow looks as before.
void PreparePlayer();
