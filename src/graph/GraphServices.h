#pragma once

class Colors;
class Settings;

// Where the graph reaches the application's shared objects. The settings object can be replaced
// while the program runs, so it is asked for at every use and never kept.
Settings *graphSettings();
Colors *graphColors();
