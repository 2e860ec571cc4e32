// The model-set page: 16 buttons on the RGB page that tell the connected
// keypad which model it is.
#pragma once

#include <QtGlobal>

struct Model_Set_Entry
{
    const char *text;
    int row, column; // cell in the RGB page's swatch grid
    uchar keys, knobs, variant;
};

// The model of button id 1..16; null for any other id.
const Model_Set_Entry *Model_Set_Entry_Of(int id);

// Blocking wait after the model-set report and after the save that follows
// it, in milliseconds (the tests set it to 0).
extern int Model_Set_Wait_Ms;
