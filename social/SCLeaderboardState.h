// One leaderboard request, passed by value.
#pragma once

struct SCLeaderboardState {
    int searchList;    // 0 all time (Global), 1 the last 24 hours (Today), 2 the player's country (Country)
    bool buddiesOnly;  // only the signed-in player's buddies (Friends), or everyone
    unsigned mode;     // the course-pack number 0 to 2
    int rangeStart;    // index of the first entry of the page
    int rangeLength;   // entries per page
};
