// The texts of the status strip's failure banners, built from what went
// wrong and what it cost, so that each says only what is true.
#pragma once

#include <QString>

#include <vector>

// What went wrong with the keypad still plugged in (its texts follow this order).
enum class Link_Trouble {
    No_Answer,    // a reply, or the quiet after the last one, did not come in time
    Out_Of_Step,  // a reply too many
    Read_Failed,  // the library could not read from the open keypad
    Write_Failed, // the library could not write a report to it
    Busy,         // the keypad was still sending an earlier request's replies
};

// What of the user's request was left undone (its texts follow this order).
enum class Link_Loss {
    Nothing_Read,
    Not_Every_Layer_Read, // some layers' requests did not go out; the others were read
    Led_Not_Read,
    Nothing_Saved,
    Some_Not_Saved, // some of a save's writes went through
};

QString Failure_Text(Link_Trouble trouble, Link_Loss loss, bool english);
// A save that held back the LED colours of layers (0-based) never read from
// the keypad.
QString Led_Unsaved_Text(const std::vector<int> &layers, bool english);
// Why the user's unsaved changes were dropped.
enum class Model_Change {
    Connected,    // a keypad of another model connected
    Chosen,       // another model was picked in the chooser
    Keys_Missing, // a save found changes of keys the keypad shown does not have
};

// The user's changes not saved yet were made for another model than the one
// now shown, and were dropped.
QString Changes_Dropped_Text(Model_Change cause, bool english);

// A keypad is connected and the window does not hold all of it; viewReads:
// View settings would read it.
QString Not_Read_Text(bool viewReads, bool english);
