/*
 * Defines the shared colour state, all zero until set.
 */
#include "driver/device/output_colours.h"

int output_colour_table[256][3] = {};
int palette_is_grey = 0;
int rgb_to_grey = 0;
