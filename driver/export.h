// What the plug-in module shows the host. Everything linked into the module is compiled with
// hidden symbols (modules/CMakeLists.txt); ORLW_EXPORT marks the few declarations the host
// reaches by name: the device's creator and the members of the exported classes.
#pragma once

#define ORLW_EXPORT __attribute__((visibility("default")))
