#pragma once
// The saved-game file set in the data folder: loading only marks its start and end; deleting
// removes every file of the set, whatever is present.
#include <string>

class Saving {
public:
    static void LoadGame();
    static void DeleteOldGame();
};
