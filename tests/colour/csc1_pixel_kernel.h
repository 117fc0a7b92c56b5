// The per-pixel csc1 grid kernel of the tests and the csc1 bench (csc1_pixel_kernel.cpp).
#pragma once

#include "colour/csc1_object.h"

// The per-pixel line transform for an object's header, in place of the batch kernel the object
// picked; objects of the special kinds keep their own.
csc1::LineFn csc1_pixel_kernel(const csc1::Header& h);
