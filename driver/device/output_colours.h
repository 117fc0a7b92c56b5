// Module-level colour state shared by renderer set-up, job preparation and the row
// converter of page output; one job at a time per process.
#pragma once

// Red, green and blue (0..255) of every palette index of the page.
extern int output_colour_table[256][3];
// 1 when output_colour_table holds grey levels.
extern int palette_is_grey;
// 1 when a 32-bit RGB job prints as grey.
extern int rgb_to_grey;
