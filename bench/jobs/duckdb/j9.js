#!/usr/bin/env node
// J9 is J8 (only the program's layout differs: its bottom is read first)
require('./j8');
