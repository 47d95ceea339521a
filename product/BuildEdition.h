#pragma once
// The edition code compiled into this program (a build-time constant, 0 to 7). Every program
// links exactly one edition object (the CMake targets fb_edition or fb_edition_N).

int buildEditionCode();
