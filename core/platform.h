// Host-specific services the window needs.
#pragma once

// Blocking wait after the save command, on the GUI thread.
// The keypad needs this long to store its configuration.
extern int Save_Wait_Ms;
void Blocking_Wait_Ms(int ms);

// Maps the font families the window names to fonts installed on this host.
void Install_Font_Substitutes();
