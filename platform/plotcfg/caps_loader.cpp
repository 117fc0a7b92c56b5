/*
 * Standard loader: default destructor, and Load never fills anything.
 */
#include "plotcfg/ht_caps_loader.h"

#include "plotcfg/ht_plotter_definition.h"

HT_Caps_Loader::~HT_Caps_Loader() = default;

bool HT_Caps_Loader::Load(HT_Smart_Pointer<HT_Plotter_Definition>, Load_Policy) { return false; }
