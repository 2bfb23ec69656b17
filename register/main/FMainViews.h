#pragma once

class TMain;

// The view commands of the register window, its tabs' toolbars and the items
// shown permanently disabled; part of the printing group's connection.
void ConnectViews(TMain& main);
