// What the Main page's list fills leave behind for the page's handlers and the Media Detailed
// Settings dialog: the media list in list order, the state of the priority list, the
// not-found flags and the page's own quality tables.
#pragma once

#include "common/driver_tables.h"

namespace orlw {

inline constexpr int kMediaListCapacity = 200;

struct MediaListEntry {
  int group;       // row of MediaGroupTable, -1: no row holds the media's kind
  char name[256];  // narrow, terminated
};
struct MediaListState {
  MediaListEntry entries[kMediaListCapacity];
  int count;
};
extern MediaListState MediaList;

extern int priority_count;             // entries of the priority list
extern int priority_offers;            // bit 0: "Line Drawing/Text" listed, bit 1: "Image" listed
extern int default_priority_position;  // what a change of media selects in the priority list
extern int line_text_offered;          // the media offers "Line Drawing/Text"

// Set by a caller before a fill; cleared by the fill when the stored choice is still listed.
struct NotFoundFlags {
  bool media, priority, quality, colour_mode;
};
extern NotFoundFlags not_found;

// The page's instance of the quality tables (the device has its own).
extern QualityTables page_quality_tables;
// Clears the method and flag pairs of both quality tables (and of the choices too).
void clear_page_quality_pairs(bool with_choices);

}  // namespace orlw
